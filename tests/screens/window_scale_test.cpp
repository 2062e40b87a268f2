// The client at three window sizes: clicks and the wheel's swipe, given where a
// player sees the pictures in the scaled window, do what they do at 1x, and the
// wheel reports the same pixel value at every size.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "frame_builder.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "account/account.h"
#include "screens/notices.h"
#include "screens/wheel.h"
#include "screens_fixture.h"
#include "shell/reset.h"
#include "shell/screen_state.h"
#include "window_size.h"

namespace screenstest {
namespace {

class WindowScaleTest : public ScreensTest {
protected:
    // A fresh client in a window of the case's size, on the home screen.
    bool StartAt(const testsupport::WindowCase& c) {
        capture.reset();
        shell::ResetClientState();
        testsupport::UseWindowOfSize(c.w, c.h);
        capture = std::make_unique<testsupport::SendCapture>();
        if (!LoadRealAssets()) return false;
        net::Account().nickname = "Mara";
        shell::ChangeScreen(core::kScreenHome);
        DrawFrames();
        return true;
    }
    // Input at the window point over a canvas point, as the player gives it.
    void ClickAt(Point p) {
        const SDL_Point w = testsupport::OnWindow(p.x, p.y);
        Click(w.x, w.y);
    }
    void PressAt(int x, int y) {
        const SDL_Point w = testsupport::OnWindow(x, y);
        Press(w.x, w.y);
    }
    void MotionAt(int x, int y) {
        const SDL_Point w = testsupport::OnWindow(x, y);
        Motion(w.x, w.y);
    }
    void ReleaseAt(int x, int y) {
        const SDL_Point w = testsupport::OnWindow(x, y);
        Release(w.x, w.y);
    }
};

TEST_F(WindowScaleTest, AButtonClickedWhereItIsSeenDoesWhatItDoesAt1x) {
    std::map<std::string, std::int32_t> reached;
    for (const testsupport::WindowCase& c : testsupport::kWindowCases) {
        if (!StartAt(c)) GTEST_SKIP() << "the build made no assets";
        ClickAt(ButtonCentre(gfx::kSpriteJoinGame));
        reached[c.name] = core::Screen().CurrentState;
        // A click on the black bar left of the canvas hits nothing.
        if (c.w * 760 > c.h * 1280 + 1280) {
            shell::ChangeScreen(core::kScreenHome);
            DrawFrames();
            Click(1, c.h / 2);
            EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << c.name;
        }
    }
    EXPECT_NE(reached["equal_1280x760"], core::kScreenHome) << "the button did something at 1x";
    for (const auto& [name, state] : reached) EXPECT_EQ(state, reached["equal_1280x760"]) << name;
}

TEST_F(WindowScaleTest, TheWheelSwipesAndReportsTheSameValueAtEverySize) {
    std::map<std::string, std::uint32_t> reported;
    std::map<std::string, float> turned;
    for (const testsupport::WindowCase& c : testsupport::kWindowCases) {
        if (!StartAt(c)) GTEST_SKIP() << "the build made no assets";
        testsupport::FrameBuilder(0xF2, 0x0D, 16).U8(7, 0).U8(8, 1).U32(12, 0).Dispatch();   // may spin
        ASSERT_EQ(core::Screen().CurrentState, core::kScreenSpinWheel);
        screens::ResetNotices();   // nothing over the wheel
        screens::Wheel().WheelAngle = 17.0f;   // the same start at every size
        DrawFrames();
        Sent();
        const Point w = ButtonCentre(gfx::kSpriteSpinWheel);
        PressAt(w.x + 100, w.y - 100);
        for (int i = 1; i <= 10; ++i) MotionAt(w.x + 100, w.y - 100 + i * 4);
        turned[c.name] = screens::Wheel().WheelAngle - 17.0f;
        ReleaseAt(w.x + 100, w.y);
        const auto launch = Sent();
        ASSERT_EQ(launch.size(), 1u) << c.name;
        EXPECT_TRUE(IsPacket(launch[0], 0xF2, 0x07)) << c.name;
        DrawFrames(3);
        // Past the spin's time: one frame puts the wheel on its stop angle, the next reports.
        clock.AdvanceMs(10000);
        DrawFrames(2);
        ASSERT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f) << c.name;
        const auto stop = Sent();
        ASSERT_EQ(stop.size(), 1u) << c.name;
        ASSERT_TRUE(IsPacket(stop[0], 0xF2, 0x08)) << c.name;
        reported[c.name] = static_cast<std::uint32_t>(I32At(stop[0], 8));
        testsupport::SaveWindowScreenshot(std::string("window_wheel_") + c.name);
    }
    EXPECT_FLOAT_EQ(turned["equal_1280x760"], 50.0f);
    EXPECT_NE(reported["equal_1280x760"] & 0xFFFFFFu, 0u) << "the arrow points at the wheel, not at black";
    for (const auto& [name, value] : reported) {
        EXPECT_EQ(value, reported["equal_1280x760"]) << name;
        EXPECT_FLOAT_EQ(turned[name], 50.0f) << name;
    }
}

TEST_F(WindowScaleTest, TheHomeScreenIsLetterboxedAtEverySize) {
    for (const testsupport::WindowCase& c : testsupport::kWindowCases) {
        if (!StartAt(c)) GTEST_SKIP() << "the build made no assets";
        DrawFrames();
        const SDL_Rect box = gfx::LetterboxRect(c.w, c.h);
        gfx::CompositeCanvas();
        // The bars are black, the canvas inside them is not.
        if (box.y > 0) {
            const SDL_Color bar = testsupport::ReadPixel(c.w / 2, box.y / 2);
            EXPECT_EQ(bar.r + bar.g + bar.b, 0) << c.name;
        }
        const SDL_Color inside = testsupport::ReadPixel(c.w / 2, box.y + box.h / 2);
        EXPECT_GT(inside.r + inside.g + inside.b, 0) << c.name;
        gfx::DrawOnCanvas();
        testsupport::SaveWindowScreenshot(std::string("window_home_") + c.name);
    }
}

}  // namespace
}  // namespace screenstest
