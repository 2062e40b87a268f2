// The prize wheel: the server's answer, the swipe through the real event path, the
// turning with its ticks, and the value reported at the stop, checked against the
// pixel the frame drew under the arrow.
#include <gtest/gtest.h>

#include <set>

#include "generated_res.h"
#include "frame_builder.h"
#include "gfx/button.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "account/account.h"
#include "screens/notices.h"
#include "screens/wheel.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"

namespace screenstest {
namespace {

int g_ticks = 0;
void CountTicks(gfx::SoundSlot slot) {
    if (slot == gfx::SoundSlot::Tak) ++g_ticks;
}

class WheelTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        REQUIRE_GENERATED_RES(LoadRealAssets());
        g_ticks = 0;
        gfx::SetSoundObserver(CountTicks);
        shell::ChangeScreen(core::kScreenHome);
    }
    void TearDown() override {
        gfx::SetSoundObserver(nullptr);
        ScreensTest::TearDown();
    }

    // The server's answer to a spin request (F2/0D).
    static void SpinResult(std::uint8_t mode, std::uint8_t offset = 0, std::uint32_t cost = 0) {
        testsupport::FrameBuilder(0xF2, 0x0D, 16).U8(7, offset).U8(8, mode).U32(12, cost).Dispatch();
    }
    // Opens the wheel and draws it once so its Buttons exist.
    void Open(std::uint8_t offset = 0) {
        SpinResult(1, offset);
        ASSERT_EQ(core::Screen().CurrentState, core::kScreenSpinWheel);
        DrawFrames();
        Sent();
    }
    static Point Wheel() { return ButtonCentre(gfx::kSpriteSpinWheel); }
    // A press on the wheel, then `count` motion events 4 pixels apart (dy each).
    void Swipe(int count, int dy = 4) {
        const Point w = Wheel();
        Press(w.x + 100, w.y - 100);
        for (int i = 1; i <= count; ++i) Motion(w.x + 100, w.y - 100 + i * dy);
    }
    // Frames at `fps` frames a second of the client's clock (a slow machine draws fewer).
    void FramesAt(int fps, int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.nowNs += 1000000000ull / static_cast<std::uint64_t>(fps);
            DrawFrames();
        }
    }
    // Frames at `fps` until the wheel stops; how many it took (0 when it never did).
    int FramesUntilStopped(int fps) {
        for (int n = 1; n <= 100000; ++n) {
            FramesAt(fps);
            if (screens::Wheel().WheelSpeed == 0.0f) return n;
        }
        return 0;
    }
    static std::vector<std::string> NoticeTexts() {
        std::vector<std::string> out;
        for (const auto& n : screens::Notices().notices) out.push_back(n.text);
        return out;
    }
};

TEST_F(WheelTest, TheAnswerOpensTheWheelWithItsHints) {
    const std::string hint = "Swipe down the right side of Spin Wheel gently.";
    struct Case {
        std::uint8_t mode;
        std::int32_t screen;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {0, core::kScreenHome, {"You are not eligible for a free spin yet."}},
        {1, core::kScreenSpinWheel, {"You are eligible for a free spin.", hint}},
        {2, core::kScreenSpinWheel, {"Each Spin will cost you 25 eCoins.", hint}},
        {3, core::kScreenSpinWheel, {hint}},
    };
    for (const Case& c : cases) {
        shell::ChangeScreen(core::kScreenHome);
        screens::ResetNotices();
        SpinResult(c.mode, 7, 25);
        EXPECT_EQ(core::Screen().CurrentState, c.screen) << int(c.mode);
        EXPECT_EQ(NoticeTexts(), c.notices) << int(c.mode);
        if (c.mode != 0) {
            EXPECT_EQ(screens::Wheel().WheelValueOffset, 7);
            EXPECT_EQ(screens::Wheel().SpinCost, 25u);
            EXPECT_GE(screens::Wheel().WheelAngle, 0.0f);
            EXPECT_LT(screens::Wheel().WheelAngle, 360.0f);
        }
    }
}

TEST_F(WheelTest, TenDownwardMotionsTurnFiftyDegreesAndLaunch) {
    Open();
    const float start = screens::Wheel().WheelAngle;
    Swipe(10);
    EXPECT_FLOAT_EQ(screens::Wheel().WheelAngle, start + 50.0f);
    const Point w = Wheel();
    Release(w.x + 100, w.y);
    const auto& s = screens::Wheel();
    EXPECT_FLOAT_EQ(s.WheelStartSpeed, 5.0f);
    EXPECT_GT(s.WheelSpeed, 0.0f);
    EXPECT_FLOAT_EQ(s.WheelStopAngle, start + 50.0f + 2500.0f);
    EXPECT_TRUE(s.SwipeReleased);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x07));
    EXPECT_EQ(sent[0][7], 8);

    // One tick for every 5 degrees accumulated, at most one a frame: fast at first, then
    // fewer frames with a tick as the wheel slows.
    FramesAt(60, 10);
    EXPECT_EQ(g_ticks, 10) << "the first frames turn more than 5 degrees each";
    EXPECT_GT(s.WheelAngle, start + 50.0f + 50.0f);
    g_ticks = 0;
    clock.nowNs = s.LaunchNs + static_cast<std::uint64_t>(s.SpinMs * 0.95f) * 1000000ull;
    FramesAt(60, 10);
    EXPECT_GT(g_ticks, 0);
    EXPECT_LT(g_ticks, 10) << "near the end the wheel needs more than a frame for 5 degrees";
}

TEST_F(WheelTest, ASpinLastsAFewSecondsByTheClockAtSixtyAndAtTwentyFramesASecond) {
    // The slowing is measured from the launch and by the time since it, so a machine that
    // draws 20 frames a second sees the same spin as one that draws 60, in a third of the
    // frames, ending on the same absolute angle.
    struct Run {
        int frames = 0;
        float stopAngle = 0.0f;
        float restAngle = 0.0f;
    };
    auto spin = [&](int fps, int swipeSteps) {
        shell::ChangeScreen(core::kScreenHome);
        Open();
        screens::Wheel().WheelAngle = 100.0f;   // the same start for every run
        Swipe(swipeSteps);
        const Point w = Wheel();
        Release(w.x + 100, w.y);
        Sent();
        Run r;
        r.stopAngle = screens::Wheel().WheelStopAngle;
        r.frames = FramesUntilStopped(fps);
        r.restAngle = screens::Wheel().WheelAngle;
        const auto sent = Sent();
        EXPECT_EQ(sent.size(), 1u) << "one stop report";
        if (!sent.empty()) EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x08));
        return r;
    };
    for (int steps : {1, 10, 40}) {
        SCOPED_TRACE(steps);
        const Run fast = spin(60, steps);
        const Run slow = spin(20, steps);
        ASSERT_GT(fast.frames, 0) << "the wheel stopped at 60 frames a second";
        ASSERT_GT(slow.frames, 0) << "the wheel stopped at 20 frames a second";
        const double fastMs = fast.frames * 1000.0 / 60.0;
        const double slowMs = slow.frames * 1000.0 / 20.0;
        EXPECT_GE(fastMs, 2000.0);
        EXPECT_LE(fastMs, 8000.0) << "a few seconds, not the minute a per-frame slowing took";
        EXPECT_NEAR(slowMs, fastMs, 2 * 50.0) << "the same spin whatever the frame rate";
        EXPECT_FLOAT_EQ(fast.restAngle, fast.stopAngle) << "it rests on the stop angle";
        EXPECT_FLOAT_EQ(slow.restAngle, fast.restAngle);
        if (steps == 10) EXPECT_GE(fast.frames, 200) << "several hundred frames at 60 a second";
    }
}

TEST_F(WheelTest, TheHubClickSpinsAtAStrengthWithinTheSwipesRange) {
    Open();
    screens::Wheel().WheelAngle = 0.0f;
    const Point hub = Wheel();   // the wheel's centre is the hub's
    Click(hub.x, hub.y);
    const auto& s = screens::Wheel();
    ASSERT_TRUE(s.SwipeReleased) << "the hub spins the wheel";
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x07));
    EXPECT_EQ(sent[0][7], 8);
    const float swiped = s.WheelStartSpeed * 10.0f;
    EXPECT_GE(swiped, static_cast<float>(screens::kHubMinDegrees));
    EXPECT_LE(swiped, static_cast<float>(screens::kHubMaxDegrees));
    EXPECT_FLOAT_EQ(s.WheelStopAngle, swiped * 50.0f);
    const int frames = FramesUntilStopped(60);
    EXPECT_GT(frames, 0);
    EXPECT_FLOAT_EQ(s.WheelAngle, s.WheelStopAngle);
    const auto stop = Sent();
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_TRUE(IsPacket(stop[0], 0xF2, 0x08));

    // The hub's strength is drawn anew for each click.
    std::set<float> strengths;
    for (int i = 0; i < 20; ++i) {
        SpinResult(1);
        DrawFrames();
        Click(hub.x, hub.y);
        strengths.insert(s.WheelStartSpeed);
        Sent();
    }
    EXPECT_GT(strengths.size(), 1u);
}

TEST_F(WheelTest, AnUpwardMotionOrASlowSwipeCancels) {
    Open();
    const Point w = Wheel();
    Swipe(3);
    Motion(w.x + 100, w.y - 100);   // back up
    EXPECT_FALSE(screens::Wheel().SwipePressed);
    Release(w.x + 100, w.y);
    EXPECT_TRUE(Sent().empty()) << "a cancelled swipe launches nothing";
    EXPECT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f);

    // A new press may start again; one that lasts a second is cancelled at its next motion.
    Swipe(2);
    ASSERT_TRUE(screens::Wheel().SwipePressed);
    clock.AdvanceMs(1000);
    Motion(w.x + 100, w.y);
    EXPECT_FALSE(screens::Wheel().SwipePressed);
}

TEST_F(WheelTest, AClickOffTheHubNeverLocksTheWheel) {
    // A click on the wheel used to count as a swipe of no length: it asked for the spin,
    // turned nothing, and every later swipe was ignored until the wheel was reopened.
    Open();
    const Point w = Wheel();
    for (int i = 0; i < 3; ++i) Click(w.x + 100, w.y - 100);
    EXPECT_TRUE(Sent().empty()) << "a click off the hub sends nothing";
    EXPECT_FALSE(screens::Wheel().SwipeReleased);
    // A press on the hub that ends elsewhere is no click on it either.
    Press(w.x, w.y);
    Release(w.x + 100, w.y - 100);
    EXPECT_TRUE(Sent().empty());

    Swipe(10);
    EXPECT_TRUE(screens::Wheel().SwipePressed) << "the next swipe is taken";
    Release(w.x + 100, w.y);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x07));
    EXPECT_GT(screens::Wheel().WheelSpeed, 0.0f);

    // Once launched, nothing more until the server's next answer.
    Click(w.x, w.y);
    Swipe(10);
    EXPECT_FALSE(screens::Wheel().SwipePressed);
    Release(w.x + 100, w.y);
    EXPECT_TRUE(Sent().empty());
    SpinResult(1);
    Swipe(10);
    EXPECT_TRUE(screens::Wheel().SwipePressed);
}

TEST_F(WheelTest, CloseIsHiddenAndDeadWhileTurningAndWorksAfterTheStop) {
    Open();
    const Point close = ButtonCentre(gfx::kSpriteCloseSpinWheel);
    Swipe(10);
    const Point w = Wheel();
    Release(w.x + 100, w.y);
    DrawFrames();
    Click(close.x, close.y);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenSpinWheel);

    // Past the spin's time: one frame places it on the stop angle, the next reports.
    clock.AdvanceMs(10000);
    DrawFrames(2);
    ASSERT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f);
    DrawFrames();
    Click(close.x, close.y);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_FALSE(gfx::FindSprite(gfx::kSpriteSpinWheel)->visible);
}

TEST_F(WheelTest, EscapeWhileTurningStopsTheWheelAndLeavesEveryCloseButtonAlive) {
    // Leaving by Escape while the wheel turns used to keep its speed, and every close
    // button tested that speed, so none of them worked again.
    struct Screen {
        std::int32_t state;
        std::int32_t close;
    };
    net::Account().nickname = "Mara";   // the nickname screen shows its close button only then
    const Screen screens[] = {{core::kScreenNickname, gfx::kSpriteCloseNickname},
                              {core::kScreenReferral, gfx::kSpriteCloseReferral},
                              {core::kScreenCashIn, gfx::kSpriteCloseCashIn},
                              {core::kScreenJoinMenu, gfx::kSpriteCloseJoinMenu},
                              {core::kScreenTablePicker, gfx::kSpriteClosePicker},
                              {core::kScreenFriendCode, gfx::kSpriteCloseFriendCode},
                              {core::kScreenCashOut, gfx::kSpriteCloseCashOut}};
    for (const Screen& sc : screens) {
        shell::ChangeScreen(core::kScreenHome);
        Open();
        Swipe(10);
        const Point w = Wheel();
        Release(w.x + 100, w.y);
        DrawFrames();
        ASSERT_GT(screens::Wheel().WheelSpeed, 0.0f);
        Key(SDLK_ESCAPE);
        ASSERT_EQ(core::Screen().CurrentState, core::kScreenHome);
        EXPECT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f) << "the wheel stops when its screen is left";

        shell::ChangeScreen(sc.state);
        DrawFrames();
        ClickSprite(sc.close);
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "close of screen " << sc.state;
    }
}

// The wheel's hints (eligible, how to swipe) once stayed on the home screen after the
// wheel was left; a notice of the server's (the prize) is news wherever it shows.
TEST_F(WheelTest, LeavingTheWheelDropsItsHintsButNotTheServersNotices) {
    enum class Way { Escape, CloseButton };
    for (const Way way : {Way::Escape, Way::CloseButton}) {
        SCOPED_TRACE(way == Way::Escape ? "Escape" : "close button");
        shell::ChangeScreen(core::kScreenHome);
        screens::ResetNotices();
        screens::PushNotice(1, screens::kOwnNoticeStyle, "Before the wheel.");
        Open();
        ASSERT_EQ(NoticeTexts().size(), 3u);
        screens::PushNotice(1, screens::kOwnNoticeStyle, "You won 50 eCoins.");
        if (way == Way::Escape) {
            Key(SDLK_ESCAPE);
        } else {
            ClickSprite(gfx::kSpriteCloseSpinWheel);
        }
        ASSERT_EQ(core::Screen().CurrentState, core::kScreenHome);
        EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"Before the wheel.", "You won 50 eCoins."}));
        DrawFrames();
        testsupport::SaveScreenshot("home_after_the_wheel");
    }
}

TEST_F(WheelTest, CloseButtonsElsewhereWorkEvenWithASpeedLeftOver) {
    // However the speed was left above 0 (a screen change from the server while the
    // wheel turned), only the wheel's own screen holds its close button back.
    screens::Wheel().WheelSpeed = 3.0f;
    shell::ChangeScreen(core::kScreenReferral);
    DrawFrames();
    ClickSprite(gfx::kSpriteCloseReferral);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
}

TEST_F(WheelTest, TheStopReportsThePixelDrawnUnderTheArrowLessTheOffset) {
    for (std::uint8_t offset : {std::uint8_t{0}, std::uint8_t{200}}) {
        shell::ChangeScreen(core::kScreenHome);
        Open(offset);
        Swipe(10);
        const Point w = Wheel();
        Release(w.x + 100, w.y);
        Sent();
        screens::ResetNotices();   // nothing over the wheel
        FramesAt(60, 20);
        clock.AdvanceMs(10000);
        DrawFrames(2);
        ASSERT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f);
        EXPECT_FLOAT_EQ(screens::Wheel().WheelAngle, screens::Wheel().WheelStopAngle) << "drawn at rest";

        const gfx::Sprite* arrow = gfx::FindSprite(gfx::kSpriteSpinArrow);
        const int x = static_cast<int>(arrow->centerX);
        const int y = static_cast<int>(arrow->centerY + arrow->height * arrow->scaleY * 0.5f + 3.0f);
        const SDL_Color c = testsupport::ReadPixel(x, y);
        const std::uint32_t argb = (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) |
                                   (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x08));
        EXPECT_EQ(static_cast<std::uint32_t>(I32At(sent[0], 8)), argb - offset) << "offset " << int(offset);
        EXPECT_NE(argb & 0xFFFFFFu, 0u) << "the arrow points at the wheel, not at black";
    }
}

TEST_F(WheelTest, TheCaptionNamesTheCostOrTheFreeSpin) {
    // The caption sits at the bottom, centred under the wheel: light pixels there.
    auto lightAtTheBottom = [] {
        int light = 0;
        for (int y = 722; y < 752; y += 2) {
            for (int x = 540; x < 740; ++x) {
                const SDL_Color c = testsupport::ReadPixel(x, y);
                if (c.r > 150 && c.g > 150 && c.b > 150) ++light;
            }
        }
        return light;
    };
    net::Account().freeSpin = false;
    SpinResult(2, 0, 30);
    DrawFrames();
    testsupport::SaveScreenshot("wheel");
    const int costCaption = lightAtTheBottom();
    EXPECT_GT(costCaption, 20);
    net::Account().freeSpin = true;
    DrawFrames();
    const int freeCaption = lightAtTheBottom();
    EXPECT_GT(freeCaption, 20);
    EXPECT_NE(freeCaption, costCaption) << "two different captions";
}

}  // namespace
}  // namespace screenstest
