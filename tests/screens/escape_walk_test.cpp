// The Escape walk: from every screen, Escape leads to a screen with a way on (a
// button, a field, or the settings panel it opens), never to loading, connecting, a
// blank screen or a table the player has left; and from there the way back works.
// Walked twice: after a start that signed in with the saved token, and after leaving
// a table (the two histories that once stranded a player).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/account.h"
#include "core/screen.h"
#include "frame_builder.h"
#include "generated_res.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "replay/list.h"
#include "screens/text_field.h"
#include "screens_fixture.h"
#include "send_capture.h"
#include "shell/escape.h"
#include "shell/screen_state.h"
#include "shell/settings_panel.h"
#include "wire/packets.h"

namespace screenstest {
namespace {

namespace rx = net::rx;
using testsupport::FrameBuilder;

void LoginResult(std::uint8_t result) {
    FrameBuilder(net::op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed)
        .U8(rx::login_result::kResult, result)
        .Dispatch();
}

void Profile(const std::string& nickname) {
    FrameBuilder(net::op::kSignal, rx::account_profile::kSub, rx::account_profile::kRule.fixed)
        .Raw(rx::account_profile::kMobile, "09171234567")
        .Raw(rx::account_profile::kNickname, nickname)
        .Dispatch();
}

// Whether a person on this screen has a way on: the settings panel is open, or the
// frame just drawn registered a field or a button that does something.
bool HasWayOn(std::int32_t state) {
    if (shell::SettingsPanel().open) return true;
    if (screens::FirstFieldOf(state) != nullptr) return true;
    for (const auto& [id, b] : gfx::Buttons()) {
        const gfx::Sprite* s = gfx::FindSprite(id);
        if (b.state == state && s && s->visible && b.action != gfx::kActionNone && b.action != gfx::kActionSwallow) {
            return true;
        }
    }
    return false;
}

// Screens a player must never be sent to by Escape.
bool DeadEnd(std::int32_t state) {
    return state == core::kScreenBlank0 || state == core::kScreenConnecting || state == core::kScreenStartup ||
           state == core::kScreenBlank5;
}

class EscapeWalkTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        REQUIRE_GENERATED_RES(LoadRealAssets());
    }

    // The history of a start signed in with the saved token: the loading screen
    // (state 2), then the login result and the profile bring the player home.
    void AfterATokenStart() {
        Fresh();
        core::Screen().CurrentState = core::kScreenStartup;
        core::Screen().PreviousState = 0;
        LoginResult(rx::login_result::kHome);
        Profile("Mara");
    }

    // The history of a player who sat at a table, played, and left it: the server
    // sends the player home from the table.
    void AfterLeavingATable() {
        AfterATokenStart();
        DrawFrames();
        ClickSprite(gfx::kSpriteCreateGame);
        LoginResult(rx::login_result::kWaiting);
        LoginResult(rx::login_result::kTable);
        FrameBuilder(net::op::kLobby, rx::go_home::kSub, rx::go_home::kRule.fixed).U8(rx::go_home::kShow, rx::go_home::kShowValue).Dispatch();
        ASSERT_EQ(core::Screen().CurrentState, core::kScreenHome);
        ASSERT_EQ(core::Screen().PreviousState, core::kScreenTable);
    }

    void Fresh() {
        shell::CloseSettingsPanel();
        capture.reset();   // before the new one takes the client's connection, so the old one frees its own
        capture = std::make_unique<testsupport::SendCapture>();
        net::Account() = net::AccountProfile{};
        DrawFrames();
    }

    struct Walk {
        const char* name;
        std::function<void()> reach;   // from home, the way a player gets there
        std::int32_t screen;           // where that is
        std::int32_t escapeTo;         // where Escape leads; shell::kNoBackScreen: the panel opens
        std::function<void()> back;    // from there, the way back to screen (or on)
        std::int32_t backTo;           // where that leads
    };

    std::vector<Walk> Walks() {
        const auto click = [this](std::int32_t id) {
            return [this, id] {
                DrawFrames();
                ClickSprite(id);
            };
        };
        const auto then = [](std::function<void()> a, std::function<void()> b) {
            return [a, b] {
                a();
                b();
            };
        };
        const auto change = [](std::int32_t s) { return [s] { core::ChangeScreen(s); }; };
        const auto login = [](std::uint8_t r) { return [r] { LoginResult(r); }; };
        const auto typeNumber = [this] {
            DrawFrames();
            Sent();
            TypeEachChar("09171234567");
            Key(SDLK_RETURN);
            const std::vector<Frame> sent = Sent();
            ASSERT_EQ(sent.size(), 1u) << "the number form works again";
            EXPECT_TRUE(IsPacket(sent[0], net::op::kLobby, net::tx::mobile_sign_in::kSub));
        };
        const std::int32_t none = shell::kNoBackScreen;
        return {
            {"join menu", click(gfx::kSpriteJoinGame), core::kScreenJoinMenu, core::kScreenHome,
             click(gfx::kSpriteJoinGame), core::kScreenJoinMenu},
            {"picker", click(gfx::kSpriteCreateGame), core::kScreenTablePicker, core::kScreenHome,
             click(gfx::kSpriteCreateGame), core::kScreenTablePicker},
            {"public tables picker", then(click(gfx::kSpriteJoinGame), click(gfx::kSpriteJoinRandom)),
             core::kScreenTablePicker, core::kScreenJoinMenu, click(gfx::kSpriteJoinRandom), core::kScreenTablePicker},
            {"friend code", then(click(gfx::kSpriteJoinGame), click(gfx::kSpriteJoinFriend)), core::kScreenFriendCode,
             core::kScreenJoinMenu, click(gfx::kSpriteJoinFriend), core::kScreenFriendCode},
            {"cash-out", click(gfx::kSpriteCashOut), core::kScreenCashOut, core::kScreenHome,
             click(gfx::kSpriteCashOut), core::kScreenCashOut},
            {"referral", then(click(gfx::kSpriteUserProfile), click(gfx::kSpriteProfileEdit)), core::kScreenReferral,
             core::kScreenHome, click(gfx::kSpriteJoinGame), core::kScreenJoinMenu},
            {"cash-in", change(core::kScreenCashIn), core::kScreenCashIn, core::kScreenHome,
             click(gfx::kSpriteCreateGame), core::kScreenTablePicker},
            {"wheel", change(core::kScreenSpinWheel), core::kScreenSpinWheel, core::kScreenHome,
             click(gfx::kSpriteCreateGame), core::kScreenTablePicker},
            {"replays", change(replay::kScreenReplays), replay::kScreenReplays, core::kScreenHome,
             click(gfx::kSpriteCreateGame), core::kScreenTablePicker},
            {"add eCoins", [this] {
                 net::Account().masterAgentFlag = true;
                 Key(SDLK_F8);
             },
             core::kScreenAddECoins, core::kScreenHome, [this] { Key(SDLK_F8); }, core::kScreenAddECoins},
            {"nickname, none yet", [] { Profile("M"); }, core::kScreenNickname, none, nullptr, 0},
            {"nickname, kept", [] {
                 Profile("Mara");
                 core::ChangeScreen(core::kScreenNickname);
             },
             core::kScreenNickname, core::kScreenHome, click(gfx::kSpriteJoinGame), core::kScreenJoinMenu},
            {"home", [] {}, core::kScreenHome, none, nullptr, 0},
            {"waiting", login(rx::login_result::kWaiting), core::kScreenWaiting, none, nullptr, 0},
            {"table", login(rx::login_result::kTable), core::kScreenTable, none, nullptr, 0},
            {"connecting", change(core::kScreenConnecting), core::kScreenConnecting, none, nullptr, 0},
            {"signed in elsewhere", login(rx::login_result::kReplaced), core::kScreenSignedInElsewhere, none, nullptr,
             0},
            {"blank 5", login(rx::login_result::kBlank5), core::kScreenBlank5, none, nullptr, 0},
            {"blank 0", login(rx::login_result::kBlank0), core::kScreenBlank0, none, nullptr, 0},
            {"mobile number", [] {
                 FrameBuilder(net::op::kSignal, rx::token_assignment::kSub, rx::token_assignment::kRule.fixed)
                     .U8(rx::token_assignment::kMode, rx::token_assignment::kModeClear)
                     .Dispatch();
             },
             core::kScreenMobile, none, nullptr, 0},
            {"one-time code", [] {
                 FrameBuilder(net::op::kLobby, rx::code_prompt::kSub, rx::code_prompt::kRule.fixed)
                     .U8(rx::code_prompt::kShow, rx::code_prompt::kShowValue)
                     .Dispatch();
             },
             core::kScreenOtp, core::kScreenMobile, typeNumber, core::kScreenMobile},
        };
    }

    void TypeEachChar(const char* text) {
        for (const char* c = text; *c; ++c) {
            const char one[2] = {*c, 0};
            Type(one);
        }
    }

    // Walks every screen from the history of a token start, or of a player who left a table.
    void WalkEverything(bool leftATable) {
        for (const Walk& w : Walks()) {
            SCOPED_TRACE(w.name);
            if (leftATable) {
                AfterLeavingATable();
            } else {
                AfterATokenStart();
            }
            if (HasFatalFailure()) return;
            w.reach();
            DrawFrames();
            ASSERT_EQ(core::Screen().CurrentState, w.screen) << "the walk did not reach its screen";
            Key(SDLK_ESCAPE);
            DrawFrames();
            const std::int32_t reached = core::Screen().CurrentState;
            if (w.escapeTo == shell::kNoBackScreen) {
                EXPECT_EQ(reached, w.screen) << "no screen to go back to: Escape stays";
                EXPECT_TRUE(shell::SettingsPanel().open) << "and opens the settings panel";
                // And back: Escape closes it, on the same screen.
                Key(SDLK_ESCAPE);
                EXPECT_FALSE(shell::SettingsPanel().open);
                EXPECT_EQ(core::Screen().CurrentState, w.screen);
                continue;
            }
            EXPECT_EQ(reached, w.escapeTo);
            EXPECT_FALSE(DeadEnd(reached)) << "Escape led to screen " << reached;
            EXPECT_FALSE(shell::SettingsPanel().open);
            EXPECT_TRUE(HasWayOn(reached)) << "screen " << reached << " has no way on";
            // And back (or on) by the screen's own controls.
            w.back();
            DrawFrames();
            EXPECT_EQ(core::Screen().CurrentState, w.backTo) << "the way on from screen " << reached;
        }
    }
};

// Escape on home after a token start once led to the start-up screen: the
// background and the logo, where nothing answered any more.
TEST_F(EscapeWalkTest, AfterATokenStartEscapeOnHomeOpensTheSettings) {
    AfterATokenStart();
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenHome);
    ASSERT_EQ(core::Screen().PreviousState, core::kScreenStartup);
    Key(SDLK_ESCAPE);
    DrawFrames();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_TRUE(shell::SettingsPanel().open);
}

// After leaving a table, Escape on home once went back to the empty table.
TEST_F(EscapeWalkTest, AfterLeavingATableEscapeOnHomeNeverGoesBackToIt) {
    AfterLeavingATable();
    Key(SDLK_ESCAPE);
    DrawFrames();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_TRUE(shell::SettingsPanel().open);
}

TEST_F(EscapeWalkTest, EveryScreenAfterATokenStart) { WalkEverything(false); }

TEST_F(EscapeWalkTest, EveryScreenAfterLeavingATable) { WalkEverything(true); }

}  // namespace
}  // namespace screenstest
