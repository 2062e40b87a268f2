// The click dispatcher through the real event path: the search order with its
// occlusion and 254 / 255 rules, press against release, the input lock, and the
// release actions of the menus' codes with what they send.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "account/account.h"
#include "files/paths.h"
#include "net/connection.h"
#include "screens/actions.h"
#include "screens/notices.h"
#include "screens/panels.h"
#include "screens/wheel.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"
#include "table/model.h"

namespace screenstest {
namespace {

// Opaque grey fill for every test sprite; no test here depends on the colour itself, only on the
// sprite existing at a size.
constexpr SDL_Color kGrey{128, 128, 128, 255};
// Default centre for Put, so each Click(640, 380) below lands on a sprite placed without explicit
// coordinates.
constexpr float kCx = 640.0f;
constexpr float kCy = 380.0f;

class ClickTest : public ScreensTest {
protected:
    // Each test starts on the home screen with an empty draw order, so the order of Put calls
    // alone decides which sprite counts as drawn later.
    void SetUp() override {
        ScreensTest::SetUp();
        core::Screen().CurrentState = core::kScreenHome;
        gfx::ResetDrawOrder();
    }

    // Draws a solid sprite as a Button of the current screen, in this frame's order.
    gfx::Sprite* Put(std::int32_t id, std::uint8_t action, float x = kCx, float y = kCy, int w = 100, int h = 60) {
        // The sprite is made only once per id: a second Put of the same id keeps the first size,
        // and the new w and h are ignored.
        if (gfx::FindSprite(id) == nullptr) testsupport::MakeSolidSprite(id, w, h, kGrey);
        // The Button is bound to the screen that is current at this call, so changing CurrentState
        // afterwards leaves it attached to the old screen.
        gfx::Sprite* s = gfx::DrawSprite(id, x, y, core::Screen().CurrentState, gfx::kCursorHand, action, 255);
        // Recording the draw is what lets a later Put cover an earlier one at the same place.
        gfx::MarkDrawnOnTop(s);
        return s;
    }

    // The default action empties this selection, so a test can select first and then tell from an
    // empty selection that the default ran.
    static void Select() { table::Model().selection = {core::Card{1, 1}}; }
};

TEST_F(ClickTest, ReleaseRunsTheActionAndPressDoesNot) {
    Put(gfx::kSpriteCreateGame, screens::kActCreateGame);
    // The same point is pressed, then released, to separate the two halves of one click.
    Press(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "a press never runs an action";
    Release(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTablePicker);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenHome);
}

TEST_F(ClickTest, APanelDrawnLaterSwallowsTheClickOnTheButtonItCovers) {
    Put(gfx::kSpriteCreateGame, screens::kActCreateGame);
    // Action 254 (kActionSwallow) on a larger panel drawn after the button covers it completely.
    Put(gfx::kSpriteProfilePanel, gfx::kActionSwallow, kCx, kCy, 400, 400);
    // Selecting first makes the swallowed click observable through the default emptying the
    // selection.
    Select();
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "the click went through the panel";
    EXPECT_TRUE(table::Model().selection.empty()) << "254 runs the default";
}

TEST_F(ClickTest, ButtonsWithoutActionNeitherWinNorHide) {
    // A decoration drawn over the button (action 255) lets the click through.
    Put(gfx::kSpriteCreateGame, screens::kActCreateGame);
    // Action 255 is drawn last and covers the button, yet the expectation below is still the
    // button's screen.
    Put(gfx::kSpriteLogo, gfx::kActionNone, kCx, kCy, 400, 400);
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTablePicker);
}

TEST_F(ClickTest, TheLowerSpriteIdWinsUnlessDrawnEarlier) {
    // 84 ('J') and 85 ('K') at the same place: drawn in ID order, 85 covers 84.
    Put(gfx::kSpriteCreateGame, screens::kActCreateGame);
    Put(gfx::kSpriteJoinGame, screens::kActJoinGame);
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenJoinMenu);

    // The same Buttons with equal draw order (none drawn this frame): 84 wins.
    core::Screen().CurrentState = core::kScreenHome;
    gfx::ResetDrawOrder();
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTablePicker);
}

TEST_F(ClickTest, AButtonReactsOnlyInItsOwnScreenAndWhileVisible) {
    Put(gfx::kSpriteCreateGame, screens::kActCreateGame);
    // The button was registered for the home screen; on another screen the click must leave the
    // state unchanged.
    core::Screen().CurrentState = core::kScreenJoinMenu;
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenJoinMenu);

    core::Screen().CurrentState = core::kScreenHome;
    // Back on its own screen, a hidden sprite still must not react.
    gfx::FindSprite(gfx::kSpriteCreateGame)->visible = false;
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
}

TEST_F(ClickTest, InputLockDropsEveryClickIncludingCloseButtons) {
    // The screen is set before Put so that the close button is bound to the referral screen.
    core::Screen().CurrentState = core::kScreenReferral;
    Put(gfx::kSpriteCloseReferral, screens::kActClose);
    core::Screen().InputLock = true;
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenReferral);
    core::Screen().InputLock = false;
    Click(640, 380);
    // Once the lock is off, the identical click runs kActClose and lands on home.
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
}

TEST_F(ClickTest, CloseIsIgnoredWhileTheWheelTurnsAndHidesTheWheelAfter) {
    core::Screen().CurrentState = core::kScreenSpinWheel;
    // The wheel sprite exists only so its visibility can be checked after the close.
    testsupport::MakeSolidSprite(gfx::kSpriteSpinWheel, 50, 50, kGrey);
    Put(gfx::kSpriteCloseSpinWheel, screens::kActClose);
    // A nonzero WheelSpeed counts as turning: the close is skipped, and the default runs instead,
    // emptying the selection.
    screens::Wheel().WheelSpeed = 3.0f;
    Select();
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenSpinWheel);
    EXPECT_TRUE(table::Model().selection.empty()) << "a turning wheel makes 'Z' the default";
    EXPECT_TRUE(gfx::FindSprite(gfx::kSpriteSpinWheel)->visible);

    screens::Wheel().WheelSpeed = 0.0f;
    Click(640, 380);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_FALSE(gfx::FindSprite(gfx::kSpriteSpinWheel)->visible);
}

TEST_F(ClickTest, PanelTogglesNeverLeaveBothOpen) {
    testsupport::MakeSolidSprite(gfx::kSpriteProfilePanel, 10, 10, kGrey);
    testsupport::MakeSolidSprite(gfx::kSpriteAgentPanel, 10, 10, kGrey);
    // Both panels start closed, so the first step of the table below begins from a known state.
    screens::CloseProfilePanel();
    screens::CloseAgentPanel();
    Put(gfx::kSpriteUserProfile, screens::kActProfile, 100, 50);
    Put(gfx::kSpriteAgentProfile, screens::kActAgent, 300, 50);
    const auto& p = screens::Panels();
    struct Step {
        int x;
        bool profile;
        bool agent;
    };
    // x 100 is the profile button and x 300 the agent button; for example, step four opens the
    // agent panel, and step five switches back to profile, never leaving both true.
    const Step steps[] = {{100, true, false}, {100, false, false}, {100, true, false},
                          {300, false, true}, {100, true, false},  {300, false, true}, {300, false, false}};
    for (const Step& s : steps) {
        // A fresh selection each step lets the final check show that every toggle also runs the
        // default.
        Select();
        Click(s.x, 50);
        EXPECT_EQ(p.ProfilePanelOpen, s.profile);
        EXPECT_EQ(p.AgentPanelOpen, s.agent);
        EXPECT_EQ(gfx::FindSprite(gfx::kSpriteProfilePanel)->visible, s.profile);
        EXPECT_EQ(gfx::FindSprite(gfx::kSpriteAgentPanel)->visible, s.agent);
        EXPECT_TRUE(table::Model().selection.empty());
    }
}

TEST_F(ClickTest, AddECoinsNeedsTheMasterFlagButAlwaysClosesThePanel) {
    testsupport::MakeSolidSprite(gfx::kSpriteAgentPanel, 10, 10, kGrey);
    for (bool master : {false, true}) {
        core::Screen().CurrentState = core::kScreenHome;
        net::Account().masterAgentFlag = master;
        // The panel is reopened on each pass so that both the false and the true flag start from
        // an open panel.
        screens::OpenAgentPanel();
        Put(gfx::kSpriteAgentLoad, screens::kActAddECoins);
        Click(640, 380);
        EXPECT_FALSE(screens::Panels().AgentPanelOpen);
        EXPECT_EQ(core::Screen().CurrentState, master ? core::kScreenAddECoins : core::kScreenHome);
    }
}

TEST_F(ClickTest, PickerSlotsRequestTheirTableTypeByCode) {
    core::Screen().CurrentState = core::kScreenTablePicker;
    struct Case {
        std::uint8_t code;
        std::uint8_t mode, key, flag;
    };
    const Case cases[] = {{'P', 1, 0, 1}, {'R', 1, 2, 1}, {'T', 1, 4, 1}, {'U', 0, 0, 0}, {'V', 0, 1, 0}, {'Y', 0, 4, 0}};
    // One sprite id serves every case; only the action code registered with it changes.
    std::int32_t id = gfx::kSpriteECoinSlots + 5;
    for (const Case& c : cases) {
        // Clearing the Buttons stops an earlier case's code at the same place from answering the
        // click.
        gfx::Buttons().clear();
        // currencyMode is set to 1 before each click, and the check at the end shows that the
        // click returns it to 0.
        table::Model().currencyMode = 1;
        Put(id, c.code);
        Click(640, 380);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << c.code;
        const Frame& f = sent[0];
        ASSERT_EQ(f.size(), 16u);
        EXPECT_TRUE(IsPacket(f, 0xF1, 0x03));
        // Bytes 7, 8 and 9 of the 16-byte frame carry mode, key and flag; for example, 'R' sends
        // 1, 2, 1 and 'V' sends 0, 1, 0.
        EXPECT_EQ(f[7], c.mode) << c.code;
        EXPECT_EQ(f[8], c.key) << c.code;
        EXPECT_EQ(f[9], c.flag) << c.code;
        // The 32-bit value at offset 12 is zero in every case.
        EXPECT_EQ(I32At(f, 12), 0);
        EXPECT_EQ(table::Model().currencyMode, 0);
    }
}

TEST_F(ClickTest, RequestsAndScreensOfTheOtherMenuCodes) {
    struct Case {
        std::int32_t state;
        std::int32_t sprite;
        std::uint8_t code;
        std::int32_t after;                // screen afterwards
        std::vector<std::uint8_t> sent;    // opcode, sub-code, byte 7 of the one frame sent; empty = none
    };
    const Case cases[] = {
        {core::kScreenHome, gfx::kSpriteJoinGame, screens::kActJoinGame, core::kScreenJoinMenu, {}},
        {core::kScreenHome, gfx::kSpriteCashOut, screens::kActCashOut, core::kScreenCashOut, {}},
        {core::kScreenHome, gfx::kSpriteFreeSpin, screens::kActFreeSpin, core::kScreenHome, {0xF2, 0x07, 4}},
        {core::kScreenWaiting, gfx::kSpriteLeaveWaiting, screens::kActLeaveWaiting, core::kScreenWaiting,
         {0xF1, 0x05, 0}},
        {core::kScreenJoinMenu, gfx::kSpriteJoinFriend, screens::kActFriendCode, core::kScreenFriendCode, {}},
    };
    for (const Case& c : cases) {
        // Each case starts with only its own Button registered, on the screen given in the case.
        gfx::Buttons().clear();
        core::Screen().CurrentState = c.state;
        Put(c.sprite, c.code);
        Click(640, 380);
        EXPECT_EQ(core::Screen().CurrentState, c.after) << c.code;
        const auto sent = Sent();
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty()) << c.code;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.code;
            EXPECT_TRUE(IsPacket(sent[0], c.sent[0], c.sent[1])) << c.code;
            // Only byte 7 is compared beyond the opcode and the sub-code.
            EXPECT_EQ(sent[0][7], c.sent[2]);
        }
    }
    // 'O' also starts the waiting bar afresh at a third of the window.
    EXPECT_EQ(shell::Shell().WaitingBarTarget, 426);
    EXPECT_EQ(shell::Shell().WaitingBarWidth, 0.0f);
}

// The help button opens the rules page that comes with the client (it once opened a
// placeholder web address): here the copy the build made beside build/korvane.
TEST_F(ClickTest, HelpOpensTheRulesPageThatCameWithTheClient) {
    const std::string exe = std::string(KORVANE_BUILD_DIR) + "/korvane";
    // The lookup answers null for every name, so the document folder is derived from the
    // executable path alone.
    files::SetLocations(files::ResolveLocations(exe, "", [](const char*) -> const char* { return nullptr; }));
    Put(gfx::kSpriteHelp, screens::kActHelp);
    Click(640, 380);
    ASSERT_EQ(OpenedUrls().size(), 1u);
    const std::string& url = OpenedUrls()[0];
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    // Stripping the scheme leaves a plain path that can be compared and then opened with an
    // ifstream.
    const std::string path = url.substr(std::string("file://").size());
    EXPECT_EQ(path, std::string(KORVANE_BUILD_DIR) + "/doc/rules.html");
    std::ifstream page(path);
    ASSERT_TRUE(page) << "the build made no rules page at " << path;
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Korvane: the rules of the practice server</h1>"), std::string::npos);
    EXPECT_NE(html.find("<table>"), std::string::npos) << "the tables of the rules are tables";
    // Locations are reset so that later tests do not inherit this folder.
    files::ResetLocations();
}

// An opener that records the URL and reports success to the help action.
bool OpensUrls(const char* url) {
    OpenedUrls().push_back(url);
    return true;
}
// Records the URL but reports failure, as a system with no browser would.
bool NothingOpensUrls(const char* url) {
    OpenedUrls().push_back(url);
    return false;
}

// Where no browser opener exists (or the page's folder is unknown), Help still answers:
// a notice says where the rules are.
TEST_F(ClickTest, HelpSaysWhereTheRulesAreWhenNothingOpensThem) {
    const std::string exe = std::string(KORVANE_BUILD_DIR) + "/korvane";
    const std::string page = std::string(KORVANE_BUILD_DIR) + "/doc/rules.html";
    struct Case {
        const char* name;
        bool pageKnown;
        bool opens;
        std::size_t tries;     // calls of the opener
        const char* notice;    // "" = none
    };
    const Case cases[] = {
        {"a browser opens it", true, true, 1, ""},
        {"no opener on this system", true, false, 1, "No browser could open the rules: they are in "},
        {"the documents' folder unknown", false, true, 0,
         "No browser could open the rules: they are rules.html among Korvane's documents."},
    };
    for (const Case& c : cases) {
        OpenedUrls().clear();
        // Notices and URLs are cleared per case, since the expected counts are absolute.
        screens::ResetNotices();
        if (c.pageKnown) {
            files::SetLocations(files::ResolveLocations(exe, "", [](const char*) -> const char* { return nullptr; }));
        } else {
            // Default-constructed locations leave the documents' folder unknown, and the case
            // expects the opener never to be called.
            files::FileLocations l;
            files::SetLocations(l);
        }
        screens::SetUrlOpener(c.opens ? OpensUrls : NothingOpensUrls);
        Put(gfx::kSpriteHelp, screens::kActHelp);
        Click(640, 380);
        EXPECT_EQ(OpenedUrls().size(), c.tries) << c.name;
        const auto& notices = screens::Notices().notices;
        // An empty expected notice means the help must stay silent.
        if (std::string(c.notice).empty()) {
            EXPECT_TRUE(notices.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(notices.size(), 1u) << c.name;
        // The start of the text is checked in every case; when the folder is known, the next check
        // requires exactly the page's path after it.
        EXPECT_EQ(notices[0].text.rfind(c.notice, 0), 0u) << c.name << ": " << notices[0].text;
        if (c.pageKnown) {
            EXPECT_EQ(notices[0].text, c.notice + page) << c.name;
        }
    }
    files::ResetLocations();
}

TEST_F(ClickTest, AReleaseOnAButtonEndsTheDragAndOneOverNothingKeepsIt) {
    // A swallowing button at the centre gives the release something to land on, while (5, 5) stays
    // empty.
    Put(gfx::kSpriteLogo, gfx::kActionSwallow);
    table::DragState drag;
    drag.dragCard = core::Card{2, 5};
    drag.armAt = 77;
    drag.dragX = 10.0f;
    table::Model().drag = drag;
    Click(5, 5);
    // DragState is compared whole, so dragCard, armAt and dragX must all survive the click on
    // empty space.
    EXPECT_EQ(table::Model().drag, drag) << "a release over empty space leaves the drag";
    Click(640, 380);
    // A release on any Button, even one that only swallows, resets the drag to its default state.
    EXPECT_EQ(table::Model().drag, table::DragState{});
}

}  // namespace
}  // namespace screenstest
