// ChangeScreen, InputLock and the pulsing alpha.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "platform/clock.h"
#include "shell/screen_state.h"

namespace {

class ScreenStateTest : public testsupport::HeadlessSdl {};

// The field on the OTP screen holds text so that this test can also check that entering that
// screen empties it. The lock is set again before each case, so each case starts from the same
// locked state.
TEST_F(ScreenStateTest, InputLockSurvivesOnlyTheTableAndScreensWithFields) {
    auto field = std::make_unique<screens::TextField>();
    field->screen = core::kScreenOtp;
    field->text = "1234";
    // The field list takes ownership of the field; otp is a raw pointer to the same object and is
    // used after the loop to read its text.
    screens::TextField* otp = field.get();
    screens::Fields().TextFields.push_back(std::move(field));

    struct Case {
        std::int32_t target;
        bool lockAfter;
    };
    const Case cases[] = {
        {core::kScreenTable, true},   // the table keeps the lock of a reset in progress
        {core::kScreenOtp, true},     // a screen with a field leaves it unchanged
        {core::kScreenHome, false},   // any other screen clears it
        {core::kScreenConnecting, false},
    };
    // The cases run in order on shared global state, so the OTP case comes after the table case
    // and before the screens that clear the lock.
    for (const Case& c : cases) {
        core::Screen().InputLock = true;
        shell::ChangeScreen(c.target);
        EXPECT_EQ(core::Screen().InputLock, c.lockAfter) << "into " << c.target;
        EXPECT_EQ(core::Screen().CurrentState, c.target);
    }
    EXPECT_EQ(otp->text, "") << "entering the screen empties its first field";
}

// Focus is moved to 1 and text input is stopped beforehand, so the expectations show that
// ChangeScreen itself focuses index 0 and starts text input. Leaving for Home, which has no field
// here, stops it again.
TEST_F(ScreenStateTest, FieldScreenFocusesTheFirstFieldAndStartsTextInput) {
    auto field = std::make_unique<screens::TextField>();
    field->screen = core::kScreenMobile;
    screens::Fields().TextFields.push_back(std::move(field));
    screens::Fields().FocusedFieldId = 1;
    SDL_StopTextInput();
    shell::ChangeScreen(core::kScreenMobile);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 0);
    EXPECT_TRUE(SDL_IsTextInputActive());
    shell::ChangeScreen(core::kScreenHome);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(ScreenStateTest, ChangingToTheSameScreenStillRecordsIt) {
    shell::ChangeScreen(core::kScreenHome);
    shell::ChangeScreen(core::kScreenTablePicker);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenHome);
    // Re-entering the current screen still shifts it into PreviousState, so PreviousState becomes
    // the picker instead of staying Home.
    shell::ChangeScreen(core::kScreenTablePicker);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenTablePicker);
}

// seen[i] holds the alpha after i + 1 steps, so 315 steps cover one full fall and rise plus five
// more. Index 154 is 155 steps down from the reset value of 255, which gives 100.
TEST(PulseTest, FallsTo100ThenRisesTo255AndTurnsExactlyThere) {
    shell::ResetShellState();
    auto& s = shell::Shell();
    std::vector<int> seen;
    for (int i = 0; i < 2 * 155 + 5; ++i) {
        shell::AdvancePulse();
        seen.push_back(s.PulseAlpha);
    }
    EXPECT_EQ(seen[0], 254);
    EXPECT_EQ(seen[154], 100);                // 155 steps down from 255
    EXPECT_EQ(seen[155], 101);
    EXPECT_EQ(seen[309], 255);                // back at the top after 155 steps up
    EXPECT_EQ(seen[310], 254);                // and falls again at once
    for (int v : seen) {
        EXPECT_GE(v, 100);
        EXPECT_LE(v, 255);
    }
}

// The fake clock is installed before the reset so the pulse times itself from it. Ten steps from
// 255 give 245; once kPulseRunMs has passed, the alpha climbs one a step back to 255, reaching it
// at index 9.
TEST(PulseTest, RestsAtFullStrengthAFewSecondsAfterTheLastInputOrScreenAndWakesAgain) {
    platform::FakeClock clock;
    platform::InstallFakeClock(&clock);
    clock.SetMs(1000);
    shell::ResetShellState();
    auto& s = shell::Shell();
    for (int i = 0; i < 10; ++i) shell::AdvancePulse();
    EXPECT_EQ(s.PulseAlpha, 245);
    // Left alone long enough, it turns back up at once, one step a frame, and stays at 255.
    clock.AdvanceMs(shell::kPulseRunMs);
    std::vector<int> seen;
    for (int i = 0; i < 60; ++i) {
        shell::AdvancePulse();
        seen.push_back(s.PulseAlpha);
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(seen[i], 246 + i) << "step " << i;
    for (std::size_t i = 10; i < seen.size(); ++i) EXPECT_EQ(seen[i], 255) << "step " << i;
    // Input (or a new screen) starts it again.
    shell::WakePulse();
    shell::AdvancePulse();
    EXPECT_EQ(s.PulseAlpha, 254);
    platform::InstallFakeClock(nullptr);
}

// Two threads each add 0.25 a thousand times. Every partial sum up to 500 is exact in float, so a
// shortfall can only mean that an addition was lost.
TEST(LoadProgressTest, AdditionsFromBothThreadsAreNotLost) {
    shell::ResetShellState();
    std::thread other([] {
        for (int i = 0; i < 1000; ++i) shell::AddLoadProgress(0.25f);
    });
    for (int i = 0; i < 1000; ++i) shell::AddLoadProgress(0.25f);
    other.join();
    EXPECT_FLOAT_EQ(shell::Shell().LoadProgress.load(), 500.0f);
}

}  // namespace
