// The main loop at rest: once its frames stop changing it stops drawing at 60 a second
// and waits for an event, a wake from another thread or the moment the picture changes
// by itself. The clock is fake: a wait passes on it at once unless an event is queued,
// so how far it moved says how long the loop would have waited.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/screen.h"
#include "core/wake.h"
#include "frame_builder.h"
#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "net/inbox.h"
#include "net/link_lock.h"
#include "screens/notices.h"
#include "sdl_fixture.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"
#include "shell/settings_panel.h"

namespace {

constexpr int kEnoughFrames = 200;            // far more than the quiet frames before a rest
constexpr std::uint64_t kLongestRestMs = 1000;
constexpr std::uint64_t kFrameMs = 17;        // a 60th of a second, rounded up

class RestTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        clock.SetMs(50000);
        testsupport::MakeSolidSprite(gfx::kSpriteBackground, gfx::kWindowWidth, gfx::kWindowHeight,
                                     SDL_Color{30, 90, 60, 255});
        shell::Shell().SplashReady = true;
        shell::Shell().LoadProgress = 1.0f;
        shell::Shell().SecondStart = Ms();
        core::Screen().CurrentState = core::kScreenHome;
        core::Screen().PreviousState = 0;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    std::uint64_t Ms() const { return clock.nowNs / 1000000u; }

    // Runs iterations until the loop rests; how many it took, or -1 when it never did.
    int RunUntilResting() {
        for (int i = 1; i <= kEnoughFrames; ++i) {
            EXPECT_TRUE(shell::RunIteration());
            if (shell::Shell().Resting) return i;
        }
        return -1;
    }

    // The player leaves the window alone for a while (the loop is waiting meanwhile).
    void Idle() { clock.AdvanceMs(300); }

    // One iteration; how far the clock moved during it.
    std::uint64_t Iterate() {
        const std::uint64_t before = Ms();
        EXPECT_TRUE(shell::RunIteration());
        return Ms() - before;
    }
};

TEST_F(RestTest, FramesThatChangeNothingLetTheLoopRestInsteadOfTickingAt60) {
    const int frames = RunUntilResting();
    ASSERT_GT(frames, 0) << "the loop never rested";
    // Half a second of unchanged frames at the loop's pace, and the first frames whole.
    EXPECT_LE(frames, 40);
    // At rest nothing is due: each iteration waits the longest rest, draws a frame that
    // changes nothing, and shows nothing.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Iterate(), kLongestRestMs);
        EXPECT_FALSE(gfx::LastFrameLaid().changed);
        EXPECT_TRUE(shell::Shell().Resting);
    }
}

TEST_F(RestTest, AKeyEndsTheRestAndItsEffectIsShownInTheFrameDrawnAtOnce) {
    ASSERT_GT(RunUntilResting(), 0);
    Idle();
    // Escape on a screen with nowhere to go back to opens the settings panel.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    const std::uint64_t pressed = Ms();
    Iterate();
    EXPECT_EQ(shell::Shell().LastFrameNs / 1000000u, pressed) << "the frame waited for the end of the rest";
    EXPECT_TRUE(shell::SettingsPanel().open);
    EXPECT_TRUE(gfx::LastFrameLaid().changed) << "the panel was not put on the window in that frame";
    EXPECT_FALSE(shell::Shell().Resting) << "a frame that changed keeps the loop at its pace";
}

TEST_F(RestTest, EventsStreamingInNeverDriveFramesFasterThanSixtyASecond) {
    ASSERT_GT(RunUntilResting(), 0);
    for (int i = 0; i < 5; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 100 + i;
        motion.motion.y = 100;
        SDL_PushEvent(&motion);
        const std::uint64_t waited = Iterate();
        if (i > 0) {
            EXPECT_GE(waited, 16u) << "iteration " << i;
        }
        EXPECT_LT(waited, kFrameMs + 1) << "iteration " << i;
    }
}

TEST_F(RestTest, AWakeFromAnotherThreadEndsTheRest) {
    ASSERT_GT(RunUntilResting(), 0);
    Idle();
    std::thread([] { core::WakeMainLoop(); }).join();
    EXPECT_LT(Iterate(), kFrameMs);
    // The wake was taken: the next one is queued again, and without one the loop rests.
    EXPECT_EQ(Iterate(), kLongestRestMs);
}

// A frame the network thread queues wakes the resting loop, and the iteration that
// wakes handles it (on this thread) before it draws.
TEST_F(RestTest, AFrameQueuedByTheNetworkThreadWakesTheLoopAndIsHandledThere) {
    ASSERT_GT(RunUntilResting(), 0);
    Idle();
    testsupport::FrameBuilder notice(0xF2, 0x00, 16);
    notice.U8(7, 1).U8(8, 0).Raw(9, "hello");
    std::thread([&notice] {
        std::lock_guard<std::recursive_mutex> lock(net::LinkLock());
        net::PostFrame(notice.Bytes().data(), notice.Length());
    }).join();
    EXPECT_TRUE(screens::Notices().notices.empty()) << "handled before the main thread drained";
    EXPECT_EQ(SDL_HasEvent(core::WakeEventType()), SDL_TRUE);
    const std::uint64_t queued = Ms();
    EXPECT_LT(Iterate(), kFrameMs);
    EXPECT_EQ(screens::Notices().notices.size(), 1u);
    EXPECT_EQ(shell::Shell().LastFrameNs / 1000000u, queued) << "the frame waited for the end of the rest";
}

TEST_F(RestTest, ARestingLoopDrawsTheMomentANoticesLifeEnds) {
    screens::PushNotice(0, 0, "Please enter a valid mobile number");
    const std::uint64_t created = Ms();
    const std::uint32_t life = screens::NoticeStyleOf(0)->lifetimeMs;
    ASSERT_GT(life, kLongestRestMs) << "the notice must outlive one rest for this to test anything";
    ASSERT_GT(RunUntilResting(), 0);
    // Rests of at most a second each, the last one ending exactly when the notice goes.
    std::vector<std::uint64_t> ends;
    while (Ms() < created + life + 1 && ends.size() < 100) {
        Iterate();
        ends.push_back(Ms());
    }
    EXPECT_EQ(ends.back(), created + life + 1);
    EXPECT_TRUE(screens::Notices().notices.empty() || screens::Notices().notices[0].removed);
}

}  // namespace
