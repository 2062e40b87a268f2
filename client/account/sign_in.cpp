// The session token (memory and file), the token login and the sign-in packets.
#include "account/sign_in.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "account/account.h"
#include "net/connection.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "files/atomic_file.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "core/screen.h"
#include "table/model.h"
#include "files/paths.h"
#include "table/leaving.h"
#include "wire/frame.h"

namespace net {
namespace {

// Replaces the token file with exactly these bytes; the token stays in memory
// for this run whatever happens to the file.
void WriteTokenFile(const char* bytes, std::size_t size) {
    std::string error;
    if (!files::EnsureDir(files::DataDir(), error) ||
        !files::ReplaceFileAtomically(files::DataPath(kTokenFileName), bytes, size, error)) {
        platform::Log(platform::kLogInfo, "SDL_RWwrite failed, %s", error.c_str());
    }
}

constexpr char kRoundLost[] = "The round you were playing was lost: the server restarted or closed your table.";

void ClearToken() {
    std::memset(SignIn().SessionToken, 0, sizeof SignIn().SessionToken);
    // No token login is pending any more: an armed deadline would make every later
    // tick take the no-token path and throw the player back to the mobile screen.
    Net().LoginDeadline = 0;
    // The file stays, empty: the next start-up finds no token.
    WriteTokenFile(nullptr, 0);
    core::ChangeScreen(core::kScreenMobile);
}

void StoreToken(const wire::FrameReader& f) {
    using namespace rx::token_assignment;
    char text[kTokenWidth + 1] = {};
    if (!f.Text(kToken, kTokenWidth, text, sizeof text) || std::strlen(text) != kTokenLength) return;
    std::memcpy(SignIn().SessionToken, text, kTokenLength + 1);
    WriteTokenFile(SignIn().SessionToken, kTokenLength);
    // The token is the account's key: it never goes into a log.
    platform::Log(platform::kLogInfo, "settokeninfo, a new token is kept");
}

}  // namespace

SignInState& SignIn() {
    static SignInState state;
    return state;
}

bool HasUsableToken() { return strnlen(SignIn().SessionToken, sizeof SignIn().SessionToken) == kTokenLength; }

void LoadToken() {
    SDL_RWops* file = SDL_RWFromFile(files::DataPath(kTokenFileName).c_str(), "r");
    if (file == nullptr) {
        platform::Log(platform::kLogInfo, "SDL_RWFromFile %s failed, %s.", kTokenFileName, SDL_GetError());
        return;
    }
    // Only the first 32 bytes can form the token: the rest is never read.
    char bytes[kTokenLength] = {};
    const std::size_t got = SDL_RWread(file, bytes, 1, sizeof bytes);
    SDL_RWclose(file);
    if (got < kTokenLength) return;
    std::memcpy(SignIn().SessionToken, bytes, kTokenLength);
    SignIn().SessionToken[kTokenLength] = '\0';
}

void SendTokenLogin() {
    if (!HasUsableToken()) {
        core::AddLoadProgress(kNoTokenProgress);
        core::ChangeScreen(core::kScreenMobile);
        return;
    }
    // Without a connection the frame goes nowhere; the deadline is armed either way.
    SendPacket(BuildTokenLogin(std::string_view(SignIn().SessionToken, kTokenLength)));
    Net().LoginDeadline = platform::Ticks64() + kLoginResendMs;
}

void ResetSignIn() { SignIn() = SignInState{}; }

void OnTokenAssignment(const wire::FrameReader& f) {
    std::uint8_t mode = 0;
    if (!f.U8(rx::token_assignment::kMode, mode)) return;
    if (mode == rx::token_assignment::kModeClear) {
        ClearToken();
    } else {
        StoreToken(f);
    }
}

void OnLoginResult(const wire::FrameReader& f) {
    using namespace rx::login_result;
    std::uint8_t result = 0;
    if (!f.U8(kResult, result)) return;
    NetState& net = Net();
    switch (result) {
        case kHome:
            // A balance that is no number keeps the one shown.
            FiniteF32(f.Data(), f.Length(), kECoins, Account().eCoins);
            FiniteF32(f.Data(), f.Length(), kJewels, Account().jewels);
            // Still holding the cards of a round that never ended, and sent home: the
            // server lost that round (a restart); say so, and clear the table it left.
            if (table::RoundInPlay()) {
                PushOwnNotice(kRoundLost);
                table::ResetTable();
            }
            core::ChangeScreen(core::kScreenHome);
            net.LoginDeadline = 0;
            break;
        case kTable:
            core::ChangeScreen(core::kScreenTable);
            net.LoginDeadline = 0;
            break;
        case kWaiting:
        case kWaitingAgain:
            // The deadline stays armed: the login goes out again until a result clears it.
            core::ChangeScreen(core::kScreenWaiting);
            break;
        case kDrop:
            net.LoginDeadline = 0;
            DropConnection();
            break;
        case kBlank5:
            core::ChangeScreen(core::kScreenBlank5);
            net.LoginDeadline = 0;
            break;
        case kBlank0:
            core::ChangeScreen(core::kScreenBlank0);
            net.LoginDeadline = 0;
            break;
        case kReplaced:
            // Signed in from another window or device: this one steps aside and stays
            // aside until the player takes the session back. Reconnecting by itself
            // would take the account from the other one, which would do the same.
            net.LoginDeadline = 0;
            ConnectionReplaced();
            core::ChangeScreen(core::kScreenSignedInElsewhere);
            break;
        default:
            break;
    }
    core::AddLoadProgress(kLoginResultProgress);
}

void OnCodePrompt(const wire::FrameReader& f) {
    std::uint8_t show = 0;
    if (f.U8(rx::code_prompt::kShow, show) && show == rx::code_prompt::kShowValue) {
        core::ChangeScreen(core::kScreenOtp);
    }
}

void OnGoHome(const wire::FrameReader& f) {
    std::uint8_t show = 0;
    if (!f.U8(rx::go_home::kShow, show) || show != rx::go_home::kShowValue) return;
    // A round left in the middle ends with its result: the table shows it before home.
    if (table::HoldHomeForRoundEnd()) return;
    core::ChangeScreen(core::kScreenHome);
}

}  // namespace net
