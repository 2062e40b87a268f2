// The drawing fast paths keep every pixel: each reference frame is drawn with every
// cache and fast path on and again with them off, in the same run, and the two
// pictures must match byte for byte. Every case runs on each renderer this SDL has
// (Renderers/.../software, .../opengl, .../opengles2, ...): under the dummy video
// driver only the software one starts and the others skip saying why; the CTest entry
// screens.fast_paths_on_every_renderer_of_a_real_x_server runs them all under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/random.h"
#include "busy_table.h"
#include "frame_builder.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "account/account.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "screens/panels.h"
#include "screens/text_field.h"
#include "screens/wheel.h"
#include "screens_fixture.h"
#include "shell/frame.h"
#include "shell/screen_state.h"
#include "shell/settings_panel.h"
#include "shell/startup.h"
#include "table/model.h"

namespace screenstest {
namespace {

constexpr int kFramesPerPicture = 3;        // drawn, then composed, then copied from the composed picture
constexpr float kConnectingShown = 0.85f;   // the loading screen with the pulsing connecting picture

using Pixels = std::vector<std::uint8_t>;

Pixels ReadWindow() {
    Pixels p(static_cast<std::size_t>(gfx::kWindowWidth) * gfx::kWindowHeight * 4);
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, p.data(), gfx::kWindowWidth * 4);
    return p;
}

std::size_t DifferentPixels(const Pixels& a, const Pixels& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3]) ++n;
    }
    return n;
}

// What a frame changes as it is drawn: put back before every frame, so each of the
// frames draws exactly the same picture.
struct Snapshot {
    std::uint8_t pulse = 0;
    bool rising = false;
    table::TableModel model;
    std::vector<screens::Notice> notices;

    void Take() {
        pulse = shell::Shell().PulseAlpha;
        rising = shell::Shell().PulseRising;
        model = table::Model();
        notices = screens::Notices().notices;
    }
    void Restore() const {
        shell::Shell().PulseAlpha = pulse;
        shell::Shell().PulseRising = rising;
        table::Model() = model;
        screens::Notices().notices = notices;
    }
};

struct Scene {
    const char* name;
    std::function<void()> setUp;   // from the home screen with no notices and an empty table
    bool loading;                  // drawn by LoadStep instead of DrawFrame
};

void Announce(std::uint8_t key, const char* name) {
    testsupport::FrameBuilder b(0xF1, 0x0A, 19);
    b.U8(7, 1).U8(8, key).Raw(9, name);
    b.Dispatch();
}

void SeatWithNames() {
    busytable::Packet(busytable::kSignal, 0x06, 11).U8(7, 1).U8(8, 0).Send();
    core::Screen().CurrentState = core::kScreenTable;
    busytable::Name(0, "Ana");
    busytable::Name(1, "Ben");
    busytable::Name(2, "Cy");
}

const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes = {
        {"loading", [] { shell::Shell().LoadProgress = kConnectingShown; }, true},
        {"connecting", [] { shell::ChangeScreen(core::kScreenConnecting); }, false},
        {"sign_in_with_notice",
         [] {
             shell::ChangeScreen(core::kScreenMobile);
             screens::PushNotice(0, 0, "Please enter a valid mobile number");
         },
         false},
        {"home_with_profile",
         [] {
             shell::ChangeScreen(core::kScreenHome);
             screens::OpenProfilePanel();
         },
         false},
        {"picker",
         [] {
             Announce(0, "Bronze");
             shell::ChangeScreen(core::kScreenTablePicker);
         },
         false},
        {"wheel", [] { testsupport::FrameBuilder(0xF2, 0x0D, 16).U8(7, 3).U8(8, 1).Dispatch(); }, false},
        {"busiest_table", [] { busytable::Build(); }, false},
        {"result_panel",
         [] {
             SeatWithNames();
             busytable::Packet result(busytable::kSignal, 0x08, 72);
             result.U8(7, 1).U32(8, 2);
             for (int s = 0; s < 3; ++s) result.U8(12 + 20 * s, static_cast<std::uint8_t>(2 + s));
             result.Send();
         },
         false},
        {"revealed_hands",
         [] {
             SeatWithNames();
             table::TableModel& m = table::Model();
             m.revealActive = true;
             m.seats[1].revealedCards = {{1, 2}, {2, 5}, {3, 9}, {4, 13}};
             m.seats[1].revealedGroups = {{{1, 4}, {1, 5}, {1, 6}}};
             m.seats[2].revealedCards = {{2, 1}, {2, 2}, {0, 0}};
             m.seats[2].revealedGroups = {{{3, 10}, {3, 11}, {3, 12}}, {{4, 7}, {1, 7}, {2, 7}}};
         },
         false},
    };
    return scenes;
}

class FastPathsTest : public ScreensTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        if (!testsupport::UseRenderer(GetParam(), error)) GTEST_SKIP() << error;
        if (!LoadRealAssets()) GTEST_SKIP() << "the build made no assets";
        SignInAsMara().eCoins = 12.5f;
    }
    void TearDown() override {
        gfx::SetFastPaths(true);
        ScreensTest::TearDown();
    }

    static Pixels Draw(const Scene& scene, const Snapshot& start, bool fast) {
        gfx::SetFastPaths(fast);
        for (int i = 0; i < kFramesPerPicture; ++i) {
            start.Restore();
            gfx::ResetDrawOrder();
            if (scene.loading) shell::LoadStep();
            else shell::DrawFrame();
        }
        return ReadWindow();
    }
};

TEST_P(FastPathsTest, EveryReferenceFrameIsTheSameWithAndWithoutThem) {
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.name);
        shell::ChangeScreen(core::kScreenHome);
        screens::ResetNotices();
        screens::ResetPanels();
        table::ResetTableModel();
        shell::Shell().LoadProgress = 1.0f;
        scene.setUp();
        Snapshot start;
        start.Take();

        const Pixels slow = Draw(scene, start, false);
        EXPECT_EQ(gfx::BackdropCount(), 0u) << "fast paths off compose nothing";
        const Pixels fast = Draw(scene, start, true);
        // The software renderer composes its backdrops; a hardware one lays their draws again.
        if (GetParam() == "software") {
            EXPECT_GE(gfx::BackdropCount(), 1u) << "the backdrop was not composed";
        }
        testsupport::SaveScreenshot(std::string("fast_paths_") + GetParam() + "_" + scene.name);

        ASSERT_EQ(slow.size(), fast.size());
        const std::size_t differ = DifferentPixels(slow, fast);
        EXPECT_EQ(differ, 0u);
        std::printf("renderer %s, reference frame %s: %zu pixels differ\n", GetParam().c_str(), scene.name, differ);
    }
}

// A played stretch of the client, frame after frame: the fast paths lay most frames
// only where they changed from the one before, and each must still be the frame the
// whole drawing makes. The stretch is played twice from the same start, with the fast
// paths off and on, and compared frame by frame.
struct Step {
    const char* name;
    std::function<void(platform::FakeClock&)> change;   // made before the step's frames
    int frames;
};

constexpr std::uint64_t kFrameMs = 16;
constexpr std::uint32_t kTurnMs = 30000;
constexpr unsigned kSeed = 17;

constexpr int kSettleFrames = 240;   // four seconds: the melds turn, the piles and the fight label come to rest

void Tick(platform::FakeClock& c) { c.AdvanceMs(kFrameMs); }

// FNV-1a over a frame's bytes: long stretches are compared without keeping every frame.
std::uint64_t Hash(const Pixels& p) {
    constexpr std::uint64_t kOffset = 14695981039346656037ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t h = kOffset;
    for (std::uint8_t b : p) h = (h ^ b) * kPrime;
    return h;
}

const std::vector<Step>& Stretch() {
    static const std::vector<Step> steps = {
        {"the busy table with a turn running",
         [](platform::FakeClock& c) {
             busytable::Build();
             table::Model().turnSeat = 0;
             table::Model().turnStart = static_cast<std::uint32_t>(c.nowNs / 1000000u);
             table::Model().turnDuration = kTurnMs;
         },
         1},
        {"the cards come to rest while the clock runs", Tick, kSettleFrames},
        {"the clock runs: the pulse and the turn bar", Tick, 6},
        {"a card selected", [](platform::FakeClock&) { table::Model().selection.push_back(table::Model().hand[2]); }, 2},
        {"a card drawn into the hand", [](platform::FakeClock&) { table::Model().hand.push_back(core::Card{1, 9}); }, 2},
        {"a notice", [](platform::FakeClock&) { screens::PushNotice(1, 0, "Ana drew a card"); }, 2},
        {"the emoji panel opens", [](platform::FakeClock&) { screens::Emojis().panelOpen = true; }, 2},
        {"the emoji panel closes", [](platform::FakeClock&) { screens::Emojis().panelOpen = false; }, 1},
        {"an emoji floats at the right seat", [](platform::FakeClock&) { screens::AddEmojiFloater(1, 2); }, 1},
        {"it wobbles", Tick, 4},
        {"the hand card goes again", [](platform::FakeClock&) { table::Model().hand.pop_back(); }, 2},
        {"the settings panel opens", [](platform::FakeClock&) { shell::OpenSettingsPanel(); }, 2},
        {"the settings panel closes", [](platform::FakeClock&) { shell::CloseSettingsPanel(); }, 1},
        {"seconds later: notices and floaters gone, the turn over",
         [](platform::FakeClock& c) { c.AdvanceMs(kTurnMs + 1); }, 2},
        {"home with the profile",
         [](platform::FakeClock&) {
             shell::ChangeScreen(core::kScreenHome);
             screens::OpenProfilePanel();
         },
         2},
        {"the profile closes", [](platform::FakeClock&) { screens::CloseProfilePanel(); }, 2},
        {"back at the table", [](platform::FakeClock&) { shell::ChangeScreen(core::kScreenTable); }, 3},
        {"connecting, pulsing", [](platform::FakeClock&) { shell::ChangeScreen(core::kScreenConnecting); }, 4},
        {"sign-in with a notice",
         [](platform::FakeClock&) {
             shell::ChangeScreen(core::kScreenMobile);
             screens::PushNotice(0, 0, "Please enter a valid mobile number");
         },
         3},
        {"the wheel turns",
         [](platform::FakeClock&) { testsupport::FrameBuilder(0xF2, 0x0D, 16).U8(7, 3).U8(8, 1).Dispatch(); }, 4},
    };
    return steps;
}

TEST_P(FastPathsTest, EveryFrameOfAPlayedStretchIsTheSameWithAndWithoutThem) {
    struct Played {
        std::vector<std::uint64_t> frames;   // a hash of each frame's pixels
        std::vector<gfx::FrameLaid> laid;
    };
    const std::uint64_t start = clock.nowNs / 1000000u;
    auto play = [&](bool fast) {
        gfx::SetFastPaths(fast);
        clock.SetMs(start);
        shell::ChangeScreen(core::kScreenHome);
        screens::ResetNotices();
        screens::ResetPanels();
        screens::ResetEmojis();
        shell::CloseSettingsPanel();
        table::ResetTableModel();
        screens::CreateTextFields();   // the carets blink from now
        shell::Shell().LoadProgress = 1.0f;
        shell::Shell().PulseAlpha = 255;
        shell::Shell().PulseRising = false;
        shell::WakePulse();
        // The wobble and the jitter draw from the table's generator, the wheel's start from rand().
        core::TableRandom().Seed(kSeed);
        std::srand(kSeed);
        Played p;
        for (const Step& step : Stretch()) {
            step.change(clock);
            for (int i = 0; i < step.frames; ++i) {
                if (i > 0) Tick(clock);
                gfx::ResetDrawOrder();
                shell::DrawFrame();
                p.frames.push_back(Hash(ReadWindow()));
                p.laid.push_back(gfx::LastFrameLaid().laid);
            }
        }
        return p;
    };
    const Played slow = play(false);
    const Played fast = play(true);
    ASSERT_EQ(slow.frames.size(), fast.frames.size());

    std::size_t at = 0, changesOnly = 0;
    for (const Step& step : Stretch()) {
        for (int i = 0; i < step.frames; ++i, ++at) {
            SCOPED_TRACE(std::string(step.name) + ", frame " + std::to_string(i + 1));
            EXPECT_EQ(slow.laid[at], gfx::FrameLaid::Direct);
            EXPECT_EQ(slow.frames[at], fast.frames[at]) << "the frame's pixels differ";
            if (fast.laid[at] == gfx::FrameLaid::Changes) ++changesOnly;
        }
    }
    // Most of the stretch must have taken the short way, or it tested nothing.
    EXPECT_GE(changesOnly * 2, at) << changesOnly << " of " << at << " frames were laid only where they changed";
}

// A picture reloaded under the same ID must not be hidden by a composed backdrop
// that still holds the old one.
TEST_P(FastPathsTest, AReloadedPictureIsDrawnAnew) {
    shell::ChangeScreen(core::kScreenConnecting);
    for (int i = 0; i < kFramesPerPicture; ++i) shell::DrawFrame();
    if (GetParam() == "software") {
        ASSERT_GE(gfx::BackdropCount(), 1u);
    }
    testsupport::MakeSolidSprite(gfx::kSpriteBackground, gfx::kWindowWidth, gfx::kWindowHeight, SDL_Color{200, 0, 0, 255});
    EXPECT_EQ(gfx::BackdropCount(), 0u);
    shell::DrawFrame();
    // Red at alpha 50 over black, away from the connecting picture.
    const SDL_Color c = testsupport::ReadPixel(2, 2);
    EXPECT_GT(c.r, 0);
    EXPECT_EQ(c.g, 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, FastPathsTest, ::testing::ValuesIn(testsupport::RenderDriverNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace screenstest
