// The real client's network code against the real server process: the client's own
// network thread, dispatcher, handlers, token file and packet builders. A player
// signs in from nothing, reaches home, opens the wheel, cashes out, and after both
// sides restart is signed in by the token the client stored.
//
// The forms are typed as a player types them: SDL text events through
// shell::HandleEvent into the screen's text fields, then Return, so the fields'
// limits and the submit's checks and builders are on the path.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "account_store.h"
#include "core/screen.h"
#include "account/account.h"
#include "net/connection.h"
#include "platform/log.h"
#include "shell/dispatch.h"
#include "main_thread.h"
#include "wire/packets.h"
#include "wire/frame.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "net/receive.h"
#include "account/sign_in.h"
#include "proto_client.h"
#include "screens/money_ask.h"
#include "screens/notices.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "server_fixture.h"
#include "shell/main_loop.h"
#include "shell/money_ask_box.h"
#include "shell/reset.h"
#include "shell/screen_state.h"

namespace servertest {
namespace {

constexpr std::uint32_t kTickMs = 50;             // the client's network timer, quick for the test
constexpr auto kClientWait = std::chrono::seconds(30);   // polled
constexpr char kMobile[] = "09175550123";
constexpr char kNickname[] = "Tester";

// ---- What the client received, beside its real handlers -----------------------------------
struct Seen {
    std::vector<std::vector<std::uint8_t>> spinResults;   // F2/0D frames (the wheel screen is not built yet)
};
Seen& Received() {
    static Seen seen;
    return seen;
}

void RecordAndDispatch(std::uint8_t opcode, const std::uint8_t* frame, std::size_t length) {
    if (opcode == net::op::kSignal && length > wire::kShortSubCodeOffset &&
        frame[wire::kShortSubCodeOffset] == net::rx::spin_result::kSub) {
        Received().spinResults.emplace_back(frame, frame + length);
    }
    net::DispatchPacket(opcode, frame, length);
}

// The test thread is the client's main thread: it drains the inbox before it reads.
template <typename F>
auto Locked(F f) {
    return testsupport::Drained(f);
}

bool WaitUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + kClientWait;
    while (!Locked(pred)) {
        if (std::chrono::steady_clock::now() > deadline) return Locked(pred);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::int32_t Screen() { return core::Screen().CurrentState; }

// Cash-out requests (F4/02) the client sent while counted.
std::atomic<std::size_t> g_cashOuts{0};
void CountCashOuts(const std::uint8_t* f, std::size_t length) {
    const bool isShort = length > 6 && f[0] == wire::kShortMarker && f[4] == 0xF4 && f[6] == 0x02;
    const bool isLong = length > 4 && f[0] == wire::kLongMarker && f[3] == 0xF4 && f[4] == 0x02;
    if (isShort || isLong) ++g_cashOuts;
}

bool HasNotice(const std::string& needle) {
    for (const screens::Notice& n : screens::Notices().notices)
        if (n.text.find(needle) != std::string::npos) return true;
    return false;
}

std::string NoticeWith(const std::string& needle) {
    for (const screens::Notice& n : screens::Notices().notices)
        if (n.text.find(needle) != std::string::npos) return n.text;
    return "";
}

// Typing a form: each character as its own text event, Tab between a screen's two
// inputs, Return to submit. A submit that sent its request clears the fields, so an
// untouched field after Return means nothing went out.
enum class Form { Mobile, Code, Nickname, CashOut };

void TypeText(const std::string& text) {
    for (char c : text) {
        const char one[2] = {c, '\0'};
        shell::HandleEvent(testsupport::TextEvent(one));
    }
}

std::int32_t ScreenOf(Form form) {
    switch (form) {
        case Form::Mobile: return core::kScreenMobile;
        case Form::Code: return core::kScreenOtp;
        case Form::Nickname: return core::kScreenNickname;
        case Form::CashOut: return core::kScreenCashOut;
    }
    return 0;
}

// A left click at the centre of r, as the window sends it.
void ClickAt(const SDL_Rect& r) {
    const int x = r.x + r.w / 2, y = r.y + r.h / 2;
    shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, x, y));
    shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, x, y));
}

// The answer to the cash-out form's question.
enum class Answer { Yes, No };

void Submit(Form form, const std::string& text, std::int32_t amount = 0, Answer answer = Answer::Yes) {
    const std::int32_t screen = ScreenOf(form);
    // The cash-out screen is opened from home; the sign-in screens come by themselves.
    if (form == Form::CashOut) Locked([] { shell::ChangeScreen(core::kScreenCashOut); return 0; });
    ASSERT_EQ(Locked([] { return core::Screen().CurrentState; }), screen) << "not on the form's screen";
    TypeText(text);
    if (form == Form::CashOut) {
        shell::HandleEvent(testsupport::KeyEvent(SDLK_TAB));
        TypeText(std::to_string(amount));
    }
    ASSERT_EQ(Locked([screen] { return screens::FirstFieldOf(screen)->text; }), text) << "the field took other text";
    shell::HandleEvent(testsupport::KeyEvent(SDLK_RETURN));
    // A submit the client refuses says why beside the field; the sign-in forms keep their
    // text after sending, so the reason is what tells a refusal.
    EXPECT_TRUE(Locked([screen] { return screens::FirstFieldOf(screen)->hint; }).empty()) << "Return sent nothing";
    if (form != Form::CashOut) return;
    // Money asks first; the form keeps its text until the answer.
    ASSERT_TRUE(Locked([] { return screens::MoneyAskShown(); })) << "no question before the cash-out";
    ClickAt(shell::MoneyAskButton(answer == Answer::Yes ? shell::MoneyAskControl::Confirm
                                                        : shell::MoneyAskControl::Cancel));
    EXPECT_FALSE(Locked([] { return screens::MoneyAskShown(); }));
    EXPECT_EQ(Locked([screen] { return screens::FirstFieldOf(screen)->text.empty(); }), answer == Answer::Yes)
        << "the form is emptied only when the money went";
}

class ClientAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveDatabase(kDbFile);
        std::filesystem::remove(net::kTokenFileName);
        Received() = Seen{};
        shell::ResetClientState();
    }
    void TearDown() override {
        StopClient();
        shell::ResetClientState();
        EXPECT_EQ(server.Stop(), 0);
    }

    void StartServer() { ASSERT_TRUE(server.Start(ServerBinary(), kDbFile, {"--show-codes"})) << "the server did not start"; }

    // A fresh client process, as far as the network goes: clean state, the token
    // file read as at start-up, the network thread connecting to the server.
    void StartClient() {
        shell::ResetClientState();
        Locked([] {
            screens::Notices().notices.clear();
            return 0;
        });
        screens::CreateTextFields();   // as at start-up, before the first screen change
        net::LoadToken();
        net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", server.Port()};
        net::SetTickPeriodMs(kTickMs);
        net::SetDispatchHook(&RecordAndDispatch);
        ASSERT_TRUE(net::StartNetworkThreadJoinable());
    }
    void StopClient() {
        EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
        net::SetDispatchHook(nullptr);
    }

    loadtest::ServerProcess server;
};

TEST_F(ClientAgainstServer, SignsInFromNothingReachesHomeUsesTheWalletAndIsSignedInByItsTokenAfterARestart) {
    // Every log line of the client, at every level.
    std::mutex logMutex;
    std::vector<std::string> logLines;
    platform::SetLogHook([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.emplace_back(text);
    });
    StartServer();
    StartClient();
    // Without a token the client shows the mobile number screen once connected.
    ASSERT_TRUE(WaitUntil([] { return Screen() == core::kScreenMobile && net::LinkNow().phase == net::LinkPhase::Connected; }));

    Submit(Form::Mobile, kMobile);
    ASSERT_TRUE(WaitUntil([] { return Screen() == core::kScreenOtp; })) << "no code screen";
    ASSERT_TRUE(WaitUntil([] { return HasNotice("one-time code is "); })) << "no code notice";
    const std::string notice = Locked([] { return NoticeWith("one-time code is "); });
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(notice);
    ASSERT_TRUE(code.has_value()) << notice;

    char shown[8];   // typed as the notice shows it: six digits, leading zeros included
    std::snprintf(shown, sizeof shown, "%06d", static_cast<int>(*code));
    Submit(Form::Code, shown);
    // The token is kept; a new player is asked for a nickname.
    ASSERT_TRUE(WaitUntil([] { return net::HasUsableToken(); })) << "no token";
    ASSERT_TRUE(WaitUntil([] { return Screen() == core::kScreenNickname; })) << "no nickname screen";
    const std::string token = Locked([] { return std::string(net::SignIn().SessionToken); });
    {
        std::ifstream file(net::kTokenFileName, std::ios::binary);
        const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, token) << "the token file does not hold the token";
    }
    EXPECT_EQ(Locked([] { return net::Account().mobile; }), kMobile);
    EXPECT_EQ(Locked([] { return net::Account().eCoins; }), 1000.0f);

    Submit(Form::Nickname, kNickname);
    ASSERT_TRUE(WaitUntil([] { return Screen() == core::kScreenHome; })) << "not home";
    EXPECT_EQ(Locked([] { return net::Account().nickname; }), kNickname);

    // The wheel: the home screen's button sends F2/07 kind 4; the answer offers the free spin.
    ASSERT_TRUE(net::SendPacket(net::BuildWheelRequest(net::tx::wheel_request::kOpen)));
    ASSERT_TRUE(WaitUntil([] { return !Received().spinResults.empty(); })) << "no wheel answer";
    const std::vector<std::uint8_t> spin = Locked([] { return Received().spinResults.front(); });
    ASSERT_EQ(spin.size(), net::rx::spin_result::kRule.fixed);
    EXPECT_EQ(spin[net::rx::spin_result::kSecond], 1) << "the free spin";

    // Cash-out asks first. Cancelled, nothing goes: the server's wallet keeps its 1000
    // (the next cash-out's reply and the balance after the restart count from it).
    net::SetSendObserver(&CountCashOuts);
    Submit(Form::CashOut, "09181234567", 500, Answer::No);
    EXPECT_EQ(g_cashOuts.load(), 0u) << "a cancelled cash-out went out";
    // Cash-out: the reply becomes the client's own notice.
    Submit(Form::CashOut, "09181234567", 300);
    EXPECT_EQ(g_cashOuts.load(), 1u) << "the confirmed one, once";
    net::SetSendObserver(nullptr);
    ASSERT_TRUE(WaitUntil([] { return HasNotice("Cashed-Out 300 ecoins"); })) << "no cash-out notice";
    EXPECT_EQ(Locked([] { return NoticeWith("Cashed-Out"); }),
              "Cashed-Out 300 ecoins, your balance ecoins is now 700.000.");

    // Both restart: the server on the same file, the client from its token file.
    StopClient();
    ASSERT_EQ(server.Stop(), 0);
    StartServer();
    StartClient();
    ASSERT_TRUE(net::HasUsableToken()) << "the token file was not read back";
    ASSERT_TRUE(WaitUntil([] { return Screen() == core::kScreenHome && net::Account().nickname == kNickname; }))
        << "not signed in by the token";
    EXPECT_EQ(Locked([] { return std::string(net::SignIn().SessionToken); }), token) << "the token changed";
    EXPECT_EQ(Locked([] { return net::Account().eCoins; }), 700.0f);
    EXPECT_EQ(Locked([] { return net::Account().mobile; }), kMobile);

    // No log line at any level holds the session token or the one-time code.
    StopClient();
    platform::SetLogHook(nullptr);
    const std::regex codeWord(std::string("\\b") + shown + "\\b");
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_FALSE(logLines.empty());
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find(token), std::string::npos) << "the token in: " << line;
        EXPECT_FALSE(std::regex_search(line, codeWord)) << "the one-time code in: " << line;
    }
}

}  // namespace
}  // namespace servertest
