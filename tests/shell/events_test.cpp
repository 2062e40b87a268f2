// The main loop's event table and text-field routing, driven with synthetic events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/button.h"
#include "account/account.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "shell/main_loop.h"
#include "shell/settings_panel.h"
#include "shell/screen_state.h"
#include "table/model.h"

namespace {

using testsupport::KeyEvent;
using testsupport::MouseEvent;
using testsupport::TextEvent;

// Everything the loop dispatched, in order.
std::vector<std::string> g_calls;

// Each click is recorded with its coordinates and the pressed flag, so the expected strings read
// as "click x,y 1" for a press and "click x,y 0" for a release.
void RecordClick(std::int32_t x, std::int32_t y, std::int32_t pressed) {
    g_calls.push_back("click " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(pressed));
}
// The swipe recorders drop the coordinates because the tests check only where swipe calls fall
// among the clicks.
void RecordSwipePress(std::int32_t, std::int32_t) { g_calls.push_back("swipe press"); }
void RecordSwipeMotion(std::int32_t, std::int32_t) { g_calls.push_back("swipe motion"); }
void RecordSwipeRelease(std::int32_t, std::int32_t) { g_calls.push_back("swipe release"); }
// A null text is recorded as "delete"; Backspace reaches this callout that way, while typed text
// arrives as a non-null string.
void RecordEdit(const char* text) { g_calls.push_back(text ? std::string("edit ") + text : "delete"); }
void RecordSubmit() { g_calls.push_back("submit"); }

// Each test starts with an empty call log and every callout pointing at a recorder. TearDown
// restores the shell's callouts, so later suites do not record into g_calls.
class EventsTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        g_calls.clear();
        // The values are assigned by position: click, swipe press, swipe motion, swipe release,
        // edit, submit.
        shell::Callouts() = {RecordClick, RecordSwipePress, RecordSwipeMotion, RecordSwipeRelease, RecordEdit,
                             RecordSubmit};
    }
    void TearDown() override {
        shell::ResetCallouts();
        HeadlessSdl::TearDown();
    }

    // Adds a field to the global field list. The field belongs to one screen and has one focus
    // number; key routing looks only at the fields of the current screen.
    static void AddField(std::int32_t screen, std::uint8_t focusId) {
        auto f = std::make_unique<screens::TextField>();
        f->screen = screen;
        f->focusId = focusId;
        screens::Fields().TextFields.push_back(std::move(f));
    }

    // Calls the handler directly instead of going through the SDL queue, so events are handled in
    // exactly the order sent.
    static void Send(const SDL_Event& e) { shell::HandleEvent(e); }
};

// The first press sets the latch, and any press after it is dropped until a left release. That
// release is dispatched with pressed 0 and clears the latch.
TEST_F(EventsTest, PressIsDispatchedOnceUntilTheLeftRelease) {
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 10, 20));
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 11, 21));  // second press before the release: not dispatched
    Send(MouseEvent(SDL_MOUSEBUTTONUP, 12, 22));
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 13, 23));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"click 10,20 1", "click 12,22 0", "click 13,23 1"}));
}

// Trace: the right press is dispatched as "click 5,5 1". The right release is not dispatched and
// leaves the latch set, so the left press at 6,6 is dropped. Only the left release at 7,7 is
// dispatched, and it clears the latch.
TEST_F(EventsTest, RightReleaseKeepsTheLatchSoTheNextPressIsIgnored) {
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    Send(MouseEvent(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(shell::Shell().PressLatch);
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 6, 6));
    Send(MouseEvent(SDL_MOUSEBUTTONUP, 7, 7));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"click 5,5 1", "click 7,7 0"}));
    EXPECT_FALSE(shell::Shell().PressLatch);
}

// On the wheel screen each press and release goes to the click callout first and then to the swipe
// callout; motion goes only to the swipe callout. On the home screen only the click is dispatched.
TEST_F(EventsTest, SwipeGestureOnlyOnTheWheelScreen) {
    core::Screen().CurrentState = core::kScreenSpinWheel;
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 1, 1));
    Send(MouseEvent(SDL_MOUSEMOTION, 2, 2));
    Send(MouseEvent(SDL_MOUSEBUTTONUP, 3, 3));
    core::Screen().CurrentState = core::kScreenHome;
    Send(MouseEvent(SDL_MOUSEBUTTONDOWN, 1, 1));
    Send(MouseEvent(SDL_MOUSEMOTION, 2, 2));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"click 1,1 1", "swipe press", "swipe motion", "click 3,3 0",
                                                 "swipe release", "click 1,1 1"}));
}

// With PreviousState 0, Escape toggles the settings panel instead of changing screen. After F8,
// Escape returns to the recorded screen, and PreviousState is left as it was.
TEST_F(EventsTest, EscapeReturnsToThePreviousScreenOnce) {
    auto& s = core::Screen();
    s.CurrentState = core::kScreenHome;
    s.PreviousState = 0;
    Send(KeyEvent(SDLK_ESCAPE));
    EXPECT_EQ(s.CurrentState, core::kScreenHome) << "Escape with no previous screen changes no screen";
    EXPECT_TRUE(shell::SettingsPanel().open) << "it opens the settings instead";
    Send(KeyEvent(SDLK_ESCAPE));
    EXPECT_FALSE(shell::SettingsPanel().open);

    net::Account().masterAgentFlag = true;
    Send(KeyEvent(SDLK_F8));
    EXPECT_EQ(s.CurrentState, core::kScreenAddECoins);
    EXPECT_EQ(s.PreviousState, core::kScreenHome);
    Send(KeyEvent(SDLK_ESCAPE));
    EXPECT_EQ(s.CurrentState, core::kScreenHome);
    EXPECT_EQ(s.PreviousState, core::kScreenHome) << "Escape leaves PreviousState as it was";
    Send(KeyEvent(SDLK_ESCAPE));
    EXPECT_EQ(s.CurrentState, core::kScreenHome);
}

// Without the flag, F8 does nothing.
TEST_F(EventsTest, F8NeedsTheMasterAgentFlag) {
    auto& s = core::Screen();
    s.CurrentState = core::kScreenHome;
    Send(KeyEvent(SDLK_F8));
    EXPECT_EQ(s.CurrentState, core::kScreenHome);

    net::Account().masterAgentFlag = true;
    Send(KeyEvent(SDLK_F8));
    EXPECT_EQ(s.CurrentState, core::kScreenAddECoins);
    EXPECT_EQ(s.PreviousState, core::kScreenHome);
    // Again on the add-eCoins screen: nothing, so the way back stays.
    Send(KeyEvent(SDLK_F8));
    EXPECT_EQ(s.CurrentState, core::kScreenAddECoins);
    EXPECT_EQ(s.PreviousState, core::kScreenHome);
}

// Trace for two inputs: from focus 2, which is the button, Tab goes to 0. Shift+Tab from 0 wraps
// to 1.
TEST_F(EventsTest, TabMovesToTheNextInputOfTheScreenRoundTheEnd) {
    // Inputs only: a submit box takes no typing. A focus on none of them goes to the first.
    struct Case {
        int inputs;                 // focus numbers 0 .. inputs - 1, then a button
        std::uint8_t start;
        bool back;                  // Shift+Tab
        std::uint8_t after;
    };
    const Case cases[] = {
        {2, 0, false, 1}, {2, 1, false, 0}, {2, 2, false, 0},   // two inputs and a button (cash-in)
        {2, 0, true, 1},  {2, 1, true, 0},
        {1, 0, false, 0}, {1, 1, false, 0}, {1, 0, true, 0},    // one input and a button
    };
    for (const Case& c : cases) {
        // The fields are cleared between cases so that the previous case's fields do not add to
        // the cycle.
        screens::FreeTextFields();
        for (int i = 0; i < c.inputs; ++i) AddField(core::kScreenCashIn, static_cast<std::uint8_t>(i));
        AddField(core::kScreenCashIn, static_cast<std::uint8_t>(c.inputs));
        // The last field, with focus number equal to inputs, is marked as a button so that Tab
        // skips it.
        screens::Fields().TextFields.back()->isButton = true;
        core::Screen().CurrentState = core::kScreenCashIn;
        screens::Fields().FocusedFieldId = c.start;
        SDL_Event tab = KeyEvent(SDLK_TAB);
        // Shift is set on the key's modifiers, which makes this event a backward Tab.
        if (c.back) tab.key.keysym.mod = KMOD_LSHIFT;
        Send(tab);
        EXPECT_EQ(screens::Fields().FocusedFieldId, c.after)
            << c.inputs << " inputs, from " << int(c.start) << (c.back ? " back" : "");
    }
}

// Text goes to the edit callout, Backspace is sent as a null edit, and Return submits. Any other
// key dispatches nothing.
TEST_F(EventsTest, KeysAndTextGoToTheCurrentScreensFields) {
    AddField(core::kScreenOtp, 0);
    core::Screen().CurrentState = core::kScreenOtp;
    Send(TextEvent("7"));
    Send(KeyEvent(SDLK_BACKSPACE));
    Send(KeyEvent(SDLK_RETURN));
    Send(KeyEvent(SDLK_a));  // any other key: nothing
    EXPECT_EQ(g_calls, (std::vector<std::string>{"edit 7", "delete", "submit"}));
}

// The only field belongs to the OTP screen while Home is current, so none of these events reach a
// callout. Tab also leaves the focus unchanged.
TEST_F(EventsTest, ScreenWithoutFieldsTakesNoKeysOrText) {
    AddField(core::kScreenOtp, 0);
    core::Screen().CurrentState = core::kScreenHome;
    screens::Fields().FocusedFieldId = 1;
    Send(TextEvent("7"));
    Send(KeyEvent(SDLK_BACKSPACE));
    Send(KeyEvent(SDLK_RETURN));
    Send(KeyEvent(SDLK_TAB));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(screens::Fields().FocusedFieldId, 1);
}

// While a card is dragged, motion copies the pointer position into the drag coordinates. InputLock
// freezes them.
TEST_F(EventsTest, MotionMovesADraggedCardUnlessInputIsLocked) {
    auto& drag = table::Model().drag;
    drag.dragCard = {core::kSuitHearts, 5};
    Send(MouseEvent(SDL_MOUSEMOTION, 300, 400));
    EXPECT_FLOAT_EQ(drag.dragX, 300.0f);
    EXPECT_FLOAT_EQ(drag.dragY, 400.0f);

    core::Screen().InputLock = true;
    Send(MouseEvent(SDL_MOUSEMOTION, 10, 20));
    EXPECT_FLOAT_EQ(drag.dragX, 300.0f);
    EXPECT_FLOAT_EQ(drag.dragY, 400.0f);
}

TEST_F(EventsTest, QuitEventSetsTheFlag) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Send(e);
    EXPECT_TRUE(shell::Shell().QuitRequested);
}

// ---- hover cursor ----

class HoverTest : public testsupport::HeadlessSdl {
protected:
    // A sprite drawn at (x, y) in the current screen with a cursor and action, on top of
    // what was drawn before it this frame.
    static gfx::Sprite* Place(std::int32_t id, float x, float y, std::int32_t cursor, std::uint8_t action) {
        // Worked numbers: a 100 x 50 sprite drawn at (200, 200) covers x 150..250 and y 175..225,
        // edges included. So (250, 225) is inside and (251, 200) is outside.
        testsupport::MakeSolidSprite(id, 100, 50, {200, 0, 0, 255});
        gfx::Sprite* s = gfx::DrawSprite(id, x, y, core::Screen().CurrentState, cursor, action, 255);
        // Marking each placement as drawn on top makes a later Place cover the earlier ones.
        gfx::MarkDrawnOnTop(s);
        return s;
    }
};

TEST_F(HoverTest, CursorOfTheFirstUncoveredButtonUnderThePointer) {
    core::Screen().CurrentState = core::kScreenHome;
    Place(10, 200, 200, gfx::kCursorHand, 'J');
    EXPECT_EQ(shell::HoverCursorKind(200, 200), gfx::kCursorHand);
    EXPECT_EQ(shell::HoverCursorKind(250, 225), gfx::kCursorHand) << "the corner is inside";
    EXPECT_EQ(shell::HoverCursorKind(251, 200), gfx::kCursorArrow);

    // A later sprite with an action over it covers it; its own cursor shows.
    Place(20, 220, 200, gfx::kCursorIBeam, 'K');
    // The second sprite spans x 170..270, so at 230 it covers the first. At 155 only the first
    // sprite lies under the pointer.
    EXPECT_EQ(shell::HoverCursorKind(230, 200), gfx::kCursorIBeam);
    // Where only the first lies, the first still shows.
    EXPECT_EQ(shell::HoverCursorKind(155, 200), gfx::kCursorHand);
}

// The sprite without an action does not cover the button. Once the button is hidden, the plate's
// own cursor is reported. On another screen, neither sprite counts.
TEST_F(HoverTest, DecorationsNeverCoverAndHiddenOrOtherScreenButtonsDoNotCount) {
    core::Screen().CurrentState = core::kScreenHome;
    Place(10, 200, 200, gfx::kCursorHand, 'J');
    Place(30, 200, 200, gfx::kCursorNo, gfx::kActionNone);  // a plate drawn later, no action
    EXPECT_EQ(shell::HoverCursorKind(200, 200), gfx::kCursorHand);

    gfx::FindSprite(10)->visible = false;
    EXPECT_EQ(shell::HoverCursorKind(200, 200), gfx::kCursorNo);

    core::Screen().CurrentState = core::kScreenTable;
    EXPECT_EQ(shell::HoverCursorKind(200, 200), gfx::kCursorArrow);
}

}  // namespace
