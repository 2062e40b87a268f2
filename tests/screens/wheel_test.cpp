// The prize wheel: the server's answer, the swipe through the real event path, the
// turning with its ticks, and the value reported at the stop, checked against the
// pixel the frame drew under the arrow.
#include <gtest/gtest.h>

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
    EXPECT_FLOAT_EQ(s.WheelSpeed, 5.0f);
    EXPECT_FLOAT_EQ(s.WheelStopAngle, start + 50.0f + 2500.0f);
    EXPECT_TRUE(s.SwipeReleased);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x07));
    EXPECT_EQ(sent[0][7], 8);

    // One tick for every 5 degrees accumulated: the launch frame turns exactly 5.
    DrawFrames();
    EXPECT_EQ(g_ticks, 1);
    DrawFrames(2);
    EXPECT_EQ(g_ticks, 2) << "the decelerated frames need two to pass 5 degrees again";
    EXPECT_GT(s.WheelAngle, start + 50.0f + 10.0f);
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

TEST_F(WheelTest, APlainClickAsksForTheSpinAndBlocksUntilTheNextAnswer) {
    Open();
    const Point w = Wheel();
    Click(w.x + 100, w.y - 100);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF2, 0x07));
    EXPECT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f);
    Swipe(10);
    EXPECT_FALSE(screens::Wheel().SwipePressed) << "no swipe before the next F2/0D";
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

    // Fast-forward to the frame of the stop.
    screens::Wheel().WheelAngle = screens::Wheel().WheelStopAngle - 1.0f;
    DrawFrames();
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
        DrawFrames(20);
        screens::Wheel().WheelAngle = screens::Wheel().WheelStopAngle - 0.5f;
        DrawFrames();
        ASSERT_FLOAT_EQ(screens::Wheel().WheelSpeed, 0.0f);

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
