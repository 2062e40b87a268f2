// The session token (file and memory), the token login and the sign-in packets.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "frame_builder.h"
#include "handler_fixture.h"
#include "account/account.h"
#include "net/connection.h"
#include "wire/packets.h"
#include "account/sign_in.h"
#include "screens/notices.h"
#include "shell/screen_state.h"
#include "table/model.h"

namespace {

using handlertest::HandlerTest;
using testsupport::FrameBuilder;
namespace rx = net::rx;
namespace tx = net::tx;

const std::string kToken = "0123456789abcdefghijklmnopqrstuv";   // 32 characters

// Built from the C string, so it stops at the first zero byte and an emptied token reads as an
// empty string.
std::string TokenInMemory() { return std::string(net::SignIn().SessionToken); }

FrameBuilder TokenAssignment(std::uint8_t mode, const std::string& text) {
    // The frame length comes from the rule's fixed size, so every text is sent in a frame of the
    // same size and only the text and mode byte vary.
    FrameBuilder f(net::op::kSignal, rx::token_assignment::kSub, rx::token_assignment::kRule.fixed);
    f.U8(rx::token_assignment::kMode, mode).Raw(rx::token_assignment::kToken, text);
    return f;
}

class TokenTest : public HandlerTest {};

// ---- Reading the token file ------------------------------------------------------------------

struct FileCase {
    const char* name;
    std::string bytes;
    std::string token;   // what the session token holds after the read
    bool usable;
};

class TokenFileTest : public TokenTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(TokenFileTest, StartUpReadGivesTheExpectedToken) {
    // The file is written before LoadToken reads it, so the memory token comes only from these
    // bytes.
    handlertest::WriteTokenFile(GetParam().bytes);
    net::LoadToken();
    EXPECT_EQ(TokenInMemory(), GetParam().token);
    EXPECT_EQ(net::HasUsableToken(), GetParam().usable);
}

// Of these files, the two whose first 32 bytes hold no zero give a usable token: 31 bytes gives
// nothing, 40 keeps the first 32, and a zero at index 10 leaves just the 10 characters before it,
// which is not usable.
INSTANTIATE_TEST_SUITE_P(
    Files, TokenFileTest,
    ::testing::Values(FileCase{"exactly32", kToken, kToken, true},
                      FileCase{"only31", kToken.substr(0, 31), "", false},
                      FileCase{"forty", kToken + "XYZWXYZW", kToken, true},
                      FileCase{"empty", "", "", false},
                      FileCase{"nulInside", kToken.substr(0, 10) + std::string(1, '\0') + kToken.substr(11),
                               kToken.substr(0, 10), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenTest, NoTokenFileLeavesNoTokenAndLogsTheOpenFailure) {
    // SetUp removed all token files, so LoadToken's open fails and the log must hold a line
    // starting with that failure text.
    net::LoadToken();
    EXPECT_FALSE(net::HasUsableToken());
    const auto& lines = LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("SDL_RWFromFile token failed, ", 0) == 0;
    }));
}

// ---- Token login ------------------------------------------------------------------------------

TEST_F(TokenTest, TokenLoginCarriesTheTokenItsTerminatorAndTheMarker) {
    handlertest::WriteTokenFile(kToken);
    net::LoadToken();
    net::SendTokenLogin();
    const auto frames = TakeSentFrames();
    ASSERT_EQ(frames.size(), 1u);
    const auto& f = frames[0];
    ASSERT_EQ(f.size(), tx::token_login::kLength);
    EXPECT_EQ(f[0], 0xC1);
    EXPECT_EQ(f[4], net::op::kLobby);
    EXPECT_EQ(f[6], tx::token_login::kSub);
    EXPECT_EQ(std::string(f.begin() + tx::token_login::kToken, f.begin() + tx::token_login::kTerminator), kToken);
    EXPECT_EQ(f[tx::token_login::kTerminator], 0);
    EXPECT_EQ(f[tx::token_login::kMarker], 36);
    EXPECT_EQ(f[41], 0);
    // The deadline is the fixture clock's 1,000,000 plus 30,000, and the screen stays on start-up
    // while the login is pending.
    EXPECT_EQ(net::Net().LoginDeadline.load(), 1000000u + 30000u);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenStartup);
}

TEST_F(TokenTest, TokenLoginWithoutAConnectionStillArmsTheDeadline) {
    handlertest::WriteTokenFile(kToken);
    net::LoadToken();
    bufferevent* connection = net::Net().ServerConnection;
    // Without a connection nothing is written, yet the deadline is armed the same as when the
    // frame is sent.
    net::Net().ServerConnection = nullptr;
    net::SendTokenLogin();
    net::Net().ServerConnection = connection;   // given back for the fixture to free
    EXPECT_EQ(net::Net().LoginDeadline.load(), 1000000u + 30000u);
    EXPECT_TRUE(TakeSentFrames().empty());
}

TEST_F(TokenTest, WithoutAUsableTokenTheMobileScreenShowsAndNothingIsSent) {
    // A zero at index 5 makes the loaded token unusable, so SendTokenLogin falls back to the
    // mobile screen, adds 0.1 to load progress and leaves the deadline at 0.
    handlertest::WriteTokenFile(kToken.substr(0, 5) + std::string(1, '\0') + kToken.substr(6));
    net::LoadToken();
    const float before = shell::Shell().LoadProgress.load();
    net::SendTokenLogin();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenMobile);
    EXPECT_FLOAT_EQ(shell::Shell().LoadProgress.load(), before + 0.1f);
    EXPECT_TRUE(TakeSentFrames().empty());
    EXPECT_EQ(net::Net().LoginDeadline.load(), 0u);
}

// ---- Token assignment -------------------------------------------------------------------------

TEST_F(TokenTest, NewTokenIsKeptInMemoryAndWrittenOwnerOnlyWithNothingLeftBeside) {
    // Mode 1 with a 32-character token keeps it in memory and writes it to the file with mode
    // 0600, owner read and write only.
    TokenAssignment(1, kToken).Dispatch();
    EXPECT_EQ(TokenInMemory(), kToken);
    bool exists = false;
    EXPECT_EQ(handlertest::ReadTokenFile(exists), kToken);
    ASSERT_TRUE(exists);
    struct stat st {};
    ASSERT_EQ(stat(net::kTokenFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The temporary file was renamed, not left behind.
    std::size_t entries = 0;
    // Counting every entry with the token-file prefix catches a temporary file that shares the
    // start of the name.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path())) {
        if (e.path().filename().string().rfind(net::kTokenFileName, 0) == 0) ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenStartup);
    EXPECT_TRUE(TakeSentFrames().empty());
    // The assignment is logged, the token never: a log is no place for the account's key.
    const auto& lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "settokeninfo, a new token is kept"), lines.end());
    // Every captured line is scanned, not just the assignment line.
    for (const std::string& line : lines) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(TokenTest, NewTokenReplacesAnOlderFileWhole) {
    // The old 40-byte file with mode 0644 must end as exactly the 32-character token with mode
    // 0600, so neither its extra bytes nor its permissions survive.
    handlertest::WriteTokenFile(std::string(40, 'Q'));
    chmod(net::kTokenFileName, 0644);
    TokenAssignment(1, kToken).Dispatch();
    bool exists = false;
    EXPECT_EQ(handlertest::ReadTokenFile(exists), kToken);
    struct stat st {};
    ASSERT_EQ(stat(net::kTokenFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TokenTest, TokenOfAnyOtherLengthIsIgnored) {
    // A token is loaded first so a refused assignment shows as the earlier token surviving in both
    // memory and file.
    handlertest::WriteTokenFile(kToken);
    net::LoadToken();
    // 31 characters, and 33 characters with no terminator inside the field.
    for (const std::string& text : {kToken.substr(0, 31), kToken + "Z"}) {
        TokenAssignment(1, text).Dispatch();
        EXPECT_EQ(TokenInMemory(), kToken) << text;
        bool exists = false;
        EXPECT_EQ(handlertest::ReadTokenFile(exists), kToken) << text;
    }
}

TEST_F(TokenTest, ModeZeroEmptiesTheTokenAndTheFileAndShowsTheMobileScreen) {
    TokenAssignment(1, kToken).Dispatch();
    // Mode 0 after mode 1 zeroes all kTokenLength + 1 bytes of the memory token, leaves the file
    // present but empty, and switches to the mobile screen.
    TokenAssignment(0, kToken).Dispatch();
    EXPECT_EQ(TokenInMemory(), "");
    const char zeros[net::kTokenLength + 1] = {};
    EXPECT_EQ(std::memcmp(net::SignIn().SessionToken, zeros, sizeof zeros), 0);
    bool exists = false;
    EXPECT_EQ(handlertest::ReadTokenFile(exists), "");
    EXPECT_TRUE(exists);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenMobile);
    // The next start-up finds no token and asks for the mobile number.
    net::ResetSignIn();
    net::LoadToken();
    net::SendTokenLogin();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenMobile);
    EXPECT_TRUE(TakeSentFrames().empty());
}

// ---- Login result -----------------------------------------------------------------------------

struct LoginCase {
    std::uint8_t result;
    std::int32_t screen;    // screen after the result; kScreenStartup = unchanged
    bool deadlineCleared;
};

class LoginResultTest : public HandlerTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginResultTest, ResultSetsScreenDeadlineAndProgress) {
    const LoginCase& c = GetParam();
    // The deadline starts at 1234 so a cleared one shows as 0; every listed result, even the
    // unknown 0 and 9, adds 0.3 to load progress, and balances are read only for kHome.
    net::Net().LoginDeadline = 1234;
    const float before = shell::Shell().LoadProgress.load();
    FrameBuilder f(net::op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed);
    f.U8(rx::login_result::kResult, c.result).F32(rx::login_result::kECoins, 12.5f).F32(rx::login_result::kJewels, 3.25f);
    f.Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, c.screen);
    EXPECT_EQ(net::Net().LoginDeadline.load(), c.deadlineCleared ? 0u : 1234u);
    EXPECT_FLOAT_EQ(shell::Shell().LoadProgress.load(), before + 0.3f);
    const bool balancesRead = c.result == rx::login_result::kHome;
    EXPECT_FLOAT_EQ(net::Account().eCoins, balancesRead ? 12.5f : 0.0f);
    EXPECT_FLOAT_EQ(net::Account().jewels, balancesRead ? 3.25f : 0.0f);
    // Of the listed results, only kDrop and kReplaced drop the fixture's connection.
    EXPECT_EQ(StillConnected(), c.result != rx::login_result::kDrop && c.result != rx::login_result::kReplaced);
}

// Results 3 and 6 go to the waiting screen and keep the deadline; 0 and 9 leave start-up and the
// deadline of 1234 untouched; 4 leaves the screen at start-up but clears the deadline.
INSTANTIATE_TEST_SUITE_P(Results, LoginResultTest,
                         ::testing::Values(LoginCase{1, core::kScreenHome, true},
                                           LoginCase{2, core::kScreenTable, true},
                                           LoginCase{3, core::kScreenWaiting, false},
                                           LoginCase{4, core::kScreenStartup, true},
                                           LoginCase{5, core::kScreenBlank5, true},
                                           LoginCase{6, core::kScreenWaiting, false},
                                           LoginCase{7, core::kScreenBlank0, true},
                                           LoginCase{8, core::kScreenSignedInElsewhere, true},
                                           LoginCase{0, core::kScreenStartup, false},
                                           LoginCase{9, core::kScreenStartup, false}),
                         [](const auto& info) { return "result" + std::to_string(info.param.result); });

TEST_F(HandlerTest, LoginResultTwoKeepsTheInputLockOfATableReset) {
    core::Screen().InputLock = true;
    FrameBuilder f(net::op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed);
    // kTable moves to the table screen without releasing an input lock that is already on.
    f.U8(rx::login_result::kResult, rx::login_result::kTable).Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable);
    EXPECT_TRUE(core::Screen().InputLock);
}

// Replaced by a sign-in elsewhere, the connection stays down: no attempt is made
// until the player takes the session back.
TEST_F(HandlerTest, LoginResultEightDropsTheConnectionUntilTheSessionIsTakenBack) {
    FrameBuilder f(net::op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed);
    f.U8(rx::login_result::kResult, rx::login_result::kReplaced).Dispatch();
    EXPECT_FALSE(StillConnected());
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::Replaced);
    // Called on purpose, to show an attempt request cannot leave the Replaced phase.
    net::RequestAttempt();
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::Replaced) << "nothing asks for an attempt meanwhile";
    // TakeSessionBack is the one step here that ends the Replaced phase.
    net::TakeSessionBack();
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::Idle);
}

// A connection lost mid-round, and the login that follows finds no table: the round
// was lost (a server restart). The client says so and clears the table it held; a
// login with no round in hand says nothing.
TEST_F(HandlerTest, ALoginHomeWithARoundStillInHandTellsTheRoundWasLost) {
    struct Case {
        const char* name;
        bool inHand;
        bool revealed;
        bool told;
    };
    const Case cases[] = {
        {"round in play", true, false, true},
        {"round ended (hands revealed)", true, true, false},
        {"no round", false, false, false},
    };
    for (const Case& c : cases) {
        // Notices and the table model are reset on each pass so one case's notice or hand cannot
        // leak into the next.
        screens::ResetNotices();
        table::ResetTableModel();
        table::Model().localSeat = 1;
        if (c.inHand) table::Model().hand = {{1, 5}, {2, 9}};
        // The notice and the clearing come only with a non-empty hand and no reveal active: once
        // hands were revealed the round had ended, so its cards are not reported lost.
        table::Model().revealActive = c.revealed;
        FrameBuilder f(net::op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed);
        f.U8(rx::login_result::kResult, rx::login_result::kHome).Dispatch();
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << c.name;
        const auto& notices = screens::Notices().notices;
        ASSERT_EQ(notices.size(), c.told ? 1u : 0u) << c.name;
        if (!c.told) continue;
        EXPECT_EQ(notices[0].text, "The round you were playing was lost: the server restarted or closed your table.");
        EXPECT_TRUE(table::Model().hand.empty()) << "the lost round's cards are cleared";
    }
}

// ---- Code prompt and go home ------------------------------------------------------------------

TEST_F(HandlerTest, CodePromptAndGoHomeActOnlyOnOne) {
    struct Case {
        std::uint8_t sub;
        std::uint8_t value;
        std::int32_t screen;
    };
    // Cases run in order on one client, so the screen carries over: code prompt values 2 and 0
    // leave start-up, 1 moves to the code screen, go home 2 leaves it there and 1 goes home.
    const Case cases[] = {
        {rx::code_prompt::kSub, 2, core::kScreenStartup}, {rx::code_prompt::kSub, 0, core::kScreenStartup},
        {rx::code_prompt::kSub, 1, core::kScreenOtp},     {rx::go_home::kSub, 2, core::kScreenOtp},
        {rx::go_home::kSub, 1, core::kScreenHome},
    };
    for (const Case& c : cases) {
        FrameBuilder(net::op::kLobby, c.sub, 8).U8(7, c.value).Dispatch();
        EXPECT_EQ(core::Screen().CurrentState, c.screen) << int(c.sub) << "/" << int(c.value);
    }
}

}  // namespace
