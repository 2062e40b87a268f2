// What the player sees of the connection, drawn from the build's pictures: the
// practice room starting, the trouble box after a few failed attempts (address,
// reason, next attempt, a button to change the address), and the screen of an
// account that signed in elsewhere with its button to take the session back; a TLS
// server seen for the first time, and one refused, with their fingerprints.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/screen.h"
#include "generated_res.h"
#include "net/connection.h"
#include "platform/clock.h"
#include "screens_fixture.h"
#include "shell/connection_screens.h"
#include "shell/main_loop.h"
#include "shell/practice_room.h"
#include "shell/screen_state.h"
#include "shell/settings.h"
#include "shell/settings_panel.h"
#include "shell/startup.h"
#include "wire/fingerprint.h"

namespace screenstest {
namespace {

constexpr SDL_Color kGold{248, 211, 25, 255};   // the panels' rim

bool Near(SDL_Color a, SDL_Color b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Whether the row y between x0 and x1 holds a pixel of colour c (a line of text or a rim).
bool RowHas(int y, int x0, int x1, SDL_Color c) {
    for (int x = x0; x < x1; ++x) {
        if (Near(testsupport::ReadPixel(x, y), c)) return true;
    }
    return false;
}

class ConnectionScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        REQUIRE_GENERATED_RES(LoadRealAssets());
        net::Net().NetworkStarted = true;
        net::ConfiguredServer() = net::ServerAddress{"cards.example.org", 34300};
    }
    void TearDown() override {
        net::ConfiguredServer() = net::ServerAddress{};
        ScreensTest::TearDown();
    }

    // The loading screen, waiting for the server, as the start-up draws it.
    void DrawLoading() {
        shell::Shell().LoadProgress = 0.95f;
        ASSERT_EQ(shell::LoadStep(), 0);
    }

    // Attempts failing for `sinceMs` already; the next one due in `nextInMs`.
    void Failing(net::Failure why, std::uint64_t sinceMs, std::uint64_t nextInMs) {
        const std::uint64_t now = platform::Ticks64();
        net::LinkStatus& l = net::Net().Link;
        l.phase = net::LinkPhase::Idle;
        l.failedAttempts = 6;
        l.attempts = 6;
        l.lastFailure = why;
        l.outageSince = now - sinceMs;
        l.nextAttemptAt = now + nextInMs;
    }
};

TEST_F(ConnectionScreensTest, ThePracticeRoomStartingIsSaidOnTheLoadingScreen) {
    shell::PracticeRoom().phase = shell::RoomPhase::Starting;
    Failing(net::Failure::Refused, 100, 150);
    const shell::ConnectionNotice n = shell::DescribeConnection(platform::Ticks64());
    EXPECT_EQ(n.title, "Starting a practice room on this computer...");
    EXPECT_FALSE(n.changeButton);
    DrawLoading();
    testsupport::SaveScreenshot("practice_room_starting");
    // The box's rim and its title sit above the connecting picture.
    EXPECT_TRUE(RowHas(170, 300, 980, kGold)) << "no box";
    EXPECT_TRUE(RowHas(208, 400, 880, kGold)) << "no title";
    shell::PracticeRoom() = shell::PracticeRoomState{};
}

// The trouble box says nothing in the first seconds (a server being restarted is
// back by then), and everything after.
TEST_F(ConnectionScreensTest, AfterAFewFailedAttemptsTheReasonTheAddressAndTheNextAttemptShow) {
    Failing(net::Failure::Refused, shell::kTroubleAfterMs - 1, 200);
    EXPECT_TRUE(shell::DescribeConnection(platform::Ticks64()).title.empty()) << "too early to say";

    struct Case {
        net::Failure failure;
        const char* words;
    };
    const Case cases[] = {
        {net::Failure::Refused, "Refused: nothing is listening at that address."},
        {net::Failure::TimedOut, "Timed out: no answer from that address."},
        {net::Failure::NoSuchHost, "No such host: that name is not known."},
        {net::Failure::Unreachable, "Network unreachable: no way to that address from here."},
    };
    for (const Case& c : cases) {
        Failing(c.failure, 5000, 600);
        const shell::ConnectionNotice n = shell::DescribeConnection(platform::Ticks64());
        EXPECT_EQ(n.title, "Cannot reach the game server");
        ASSERT_EQ(n.lines.size(), 3u);
        EXPECT_EQ(n.lines[0], "Address: cards.example.org:34300");
        EXPECT_EQ(n.lines[1], c.words);
        EXPECT_EQ(n.lines[2], "Trying again in 1 s (attempt 7)");
        EXPECT_TRUE(n.changeButton);
    }
    Failing(net::Failure::NoSuchHost, 5000, 600);
    core::Screen().CurrentState = core::kScreenConnecting;
    shell::Shell().LoadProgress = 1.0f;
    DrawFrames();
    testsupport::SaveScreenshot("connection_trouble");
    EXPECT_TRUE(RowHas(36, 260, 1020, kGold)) << "no box";
    const SDL_Rect b = shell::ChangeServerButton();
    const SDL_Color button = testsupport::ReadPixel(b.x + 12, b.y + b.h / 2);
    EXPECT_GT(button.g, button.r + 30) << "the button is green";

    // The button opens the settings with the address to change; a new one is used at once.
    Click(b.x + b.w / 2, b.y + b.h / 2);
    ASSERT_TRUE(shell::SettingsPanel().open);
    EXPECT_TRUE(shell::SettingsPanel().editingServer);
    EXPECT_EQ(shell::SettingsPanel().serverText, "cards.example.org:34300");
    // Each failed attempt enters the connecting screen again from the network thread,
    // whose request to stop text input must not take the typing from the address.
    std::thread([] { core::ChangeScreen(core::kScreenConnecting); }).join();
    ASSERT_TRUE(shell::RunIteration());
    EXPECT_TRUE(SDL_IsTextInputActive()) << "typing stays with the address";
    for (int i = 0; i < 40; ++i) Key(SDLK_BACKSPACE);
    Type("[::1]:4100");
    Key(SDLK_RETURN);
    EXPECT_EQ(net::ConfiguredServer(), (net::ServerAddress{"::1", 4100})) << "not connected: used now";
    EXPECT_EQ(shell::SavedSettings().server, (net::ServerAddress{"::1", 4100})) << "and kept";
    EXPECT_EQ(shell::SettingsPanel().message, "Saved: connecting to [::1]:4100");
}

TEST_F(ConnectionScreensTest, SignedInElsewhereSaysSoAndTakesTheSessionBackOnAClick) {
    shell::Shell().LoadProgress = 1.0f;
    net::Net().Link.phase = net::LinkPhase::Replaced;
    core::ChangeScreen(core::kScreenSignedInElsewhere);
    DrawFrames();
    testsupport::SaveScreenshot("signed_in_elsewhere");
    EXPECT_TRUE(RowHas(220, 220, 1060, kGold)) << "no box";
    EXPECT_TRUE(RowHas(258, 300, 980, kGold)) << "no title";
    const SDL_Rect b = shell::TakeBackButton();
    Click(b.x + b.w / 2, b.y + b.h / 2);
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::Idle) << "attempts may start again";
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenConnecting);
}

wire::Fingerprint Fp(std::uint8_t first) {
    wire::Fingerprint fp;
    for (std::size_t i = 0; i < fp.size(); ++i) fp[i] = static_cast<std::uint8_t>(first + i);
    return fp;
}

// The fingerprint in the box: two lines one after the other that together are its
// written form, each line no longer than the box can show.
bool ShowsFingerprint(const std::vector<shell::TrustLine>& lines, const wire::Fingerprint& fp) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].fingerprint && lines[i + 1].fingerprint && lines[i].text.size() <= 48 &&
            lines[i].text + lines[i + 1].text == wire::FormatFingerprint(fp)) {
            return true;
        }
    }
    return false;
}

class TrustScreensTest : public ConnectionScreensTest {
protected:
    void SetUp() override {
        ConnectionScreensTest::SetUp();
        net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", 34301, platform::Transport::Tls};
    }
    void Trust(net::LinkPhase phase, net::TrustProblem problem) {
        net::LinkStatus& l = net::Net().Link;
        l.phase = phase;
        l.trust.address = "tls://127.0.0.1:34301";
        l.trust.problem = problem;
        l.trust.presented = Fp(0xB0);
        if (problem == net::TrustProblem::KeyChanged) l.trust.pinned = Fp(0x10);
    }
};

// Seen for the first time: the box shows the fingerprint to compare (on the loading
// screen, where a first start meets it), and its "Change server" opens the address.
TEST_F(TrustScreensTest, ANewServerShowsItsFingerprintToCompare) {
    Trust(net::LinkPhase::AwaitingTrust, net::TrustProblem::None);
    const shell::TrustNotice n = shell::DescribeTrust();
    EXPECT_EQ(n.kind, shell::TrustBoxKind::FirstSight);
    EXPECT_EQ(n.title, "A new server: compare its fingerprint");
    EXPECT_TRUE(ShowsFingerprint(n.lines, Fp(0xB0)));
    EXPECT_NE(n.lines[0].text.find("tls://127.0.0.1:34301"), std::string::npos);
    DrawLoading();
    testsupport::SaveScreenshot("tls_first_sight");
    const SDL_Rect trust = shell::TrustButton(shell::TrustControl::Accept);
    const SDL_Color button = testsupport::ReadPixel(trust.x + 12, trust.y + trust.h / 2);
    EXPECT_GT(button.g, button.r + 30) << "the trust button is green";
    EXPECT_TRUE(RowHas(trust.y - 42, 200, 1080, SDL_Color{245, 245, 245, 255})) << "the last line above it";

    // A click anywhere else on the box does nothing; "Change server" opens the address.
    Click(640, 20);
    EXPECT_FALSE(shell::SettingsPanel().open);
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::AwaitingTrust);
    const SDL_Rect change = shell::TrustButton(shell::TrustControl::Change);
    Click(change.x + change.w / 2, change.y + change.h / 2);
    ASSERT_TRUE(shell::SettingsPanel().open);
    EXPECT_EQ(shell::SettingsPanel().serverText, "tls://127.0.0.1:34301");
    for (int i = 0; i < 40; ++i) Key(SDLK_BACKSPACE);
    Type("tls://[::1]:4100");
    Key(SDLK_RETURN);
    EXPECT_EQ(net::ConfiguredServer(), (net::ServerAddress{"::1", 4100, platform::Transport::Tls}));
    EXPECT_EQ(shell::SavedSettings().server, net::ConfiguredServer()) << "kept with its scheme";
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::Idle) << "the new address is tried afresh";
}

// A changed key: the box says so plainly, names both fingerprints and that nothing
// was sent; "Try again" asks the server once more.
TEST_F(TrustScreensTest, AChangedKeyIsRefusedWithBothFingerprints) {
    Trust(net::LinkPhase::Untrusted, net::TrustProblem::KeyChanged);
    const shell::TrustNotice n = shell::DescribeTrust();
    EXPECT_EQ(n.kind, shell::TrustBoxKind::Refused);
    EXPECT_EQ(n.title, "Refused: this server's key has changed");
    EXPECT_TRUE(ShowsFingerprint(n.lines, Fp(0x10))) << "the pinned one";
    EXPECT_TRUE(ShowsFingerprint(n.lines, Fp(0xB0))) << "the one shown now";
    bool nothingSent = false;
    for (const shell::TrustLine& l : n.lines) nothingSent = nothingSent || l.text.find("Nothing was sent") == 0;
    EXPECT_TRUE(nothingSent);
    core::Screen().CurrentState = core::kScreenConnecting;
    shell::Shell().LoadProgress = 1.0f;
    DrawFrames();
    testsupport::SaveScreenshot("tls_key_changed");
    const SDL_Rect retry = shell::TrustButton(shell::TrustControl::Accept);
    EXPECT_TRUE(RowHas(retry.y + retry.h + 21, 200, 1080, SDL_Color{235, 80, 70, 255})) << "a red rim";
    Click(retry.x + retry.w / 2, retry.y + retry.h / 2);
    EXPECT_EQ(net::Net().Link.phase, net::LinkPhase::Idle) << "Try again";
    EXPECT_EQ(net::Net().Link.trust.problem, net::TrustProblem::None);
}

TEST_F(TrustScreensTest, ACertificateTheCaRefusesSaysWhy) {
    Trust(net::LinkPhase::Untrusted, net::TrustProblem::CertificateRefused);
    net::Net().Link.trust.detail = "hostname mismatch";
    const shell::TrustNotice n = shell::DescribeTrust();
    EXPECT_EQ(n.title, "Refused: the server's certificate is not valid");
    ASSERT_FALSE(n.lines.empty());
    EXPECT_EQ(n.lines[0].text, "tls://127.0.0.1:34301: hostname mismatch.");
}

}  // namespace
}  // namespace screenstest
