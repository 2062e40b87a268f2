// The client's window: the first start's size, the remembered size and position,
// full screen from F11 and the settings, and the mapping of pointer positions.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <filesystem>

#include "gfx/canvas.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "files/paths.h"
#include "sdl_fixture.h"
#include "shell/main_loop.h"
#include "shell/reset.h"
#include "shell/settings.h"
#include "shell/window.h"

namespace {

TEST(FitWindowTest, TheLargestScaleThatFitsAtMost1xUnlessHighDensity) {
    struct Case {
        const char* screen;
        int usableW, usableH;
        float dpi;
        int w, h;
    };
    // The numbers imply a 1280 x 760 canvas. For 1366 x 740 the scale is min(1366/1280, 740/760) ≈
    // 0.974, giving 1246 x 740. At 288 dpi a scale of 3 would need 2280 rows, so 2120/760 ≈ 2.79
    // gives 3571 wide. Too small or unknown sizes give the minimum or 1x.
    const Case cases[] = {
        {"1366 x 768 laptop with a panel", 1366, 740, 96.0f, 1246, 740},
        {"1280 x 800", 1280, 800, 0.0f, 1280, 760},
        {"1024 x 600 netbook", 1024, 576, 96.0f, 970, 576},
        {"1920 x 1080 ordinary", 1920, 1040, 96.0f, 1280, 760},
        {"3840 x 2160 at 96 dpi", 3840, 2120, 96.0f, 1280, 760},
        {"3840 x 2160 at 192 dpi", 3840, 2120, 192.0f, 2560, 1520},
        {"3840 x 2160 at 288 dpi", 3840, 2120, 288.0f, 3571, 2120},
        {"2560 x 1440 at 140 dpi", 2560, 1400, 140.0f, 1280, 760},
        {"tiny", 200, 100, 96.0f, shell::kMinWindowWidth, shell::kMinWindowHeight},
        {"unknown", 0, 0, 0.0f, 1280, 760},
    };
    for (const Case& c : cases) {
        const shell::WindowSize s = shell::FitWindow(c.usableW, c.usableH, c.dpi);
        EXPECT_EQ(s.w, c.w) << c.screen;
        EXPECT_EQ(s.h, c.h) << c.screen;
    }
}

TEST(LetterboxTest, TheCanvasKeepsItsAspectCentredInTheOutput) {
    struct Case {
        int outW, outH;
        SDL_Rect r;
    };
    // For 800 x 600 the scale is min(800/1280, 600/760) = 0.625, so the canvas is 475 high and
    // (600 − 475) / 2 = 62 after truncation. At 1920 x 760 the scale is 1, which leaves (1920 −
    // 1280) / 2 = 320 on each side.
    const Case cases[] = {
        {1280, 760, {0, 0, 1280, 760}},
        {2560, 1520, {0, 0, 2560, 1520}},
        {800, 600, {0, 62, 800, 475}},      // bars above and below
        {1920, 760, {320, 0, 1280, 760}},   // bars left and right
        {640, 380, {0, 0, 640, 380}},
    };
    for (const Case& c : cases) {
        const SDL_Rect r = gfx::LetterboxRect(c.outW, c.outH);
        EXPECT_EQ(r.x, c.r.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.y, c.r.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.w, c.r.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.h, c.r.h) << c.outW << "x" << c.outH;
    }
}

class WindowTest : public ::testing::Test {
protected:
    // The config folder is removed so each test starts without a settings file, and the file
    // locations point there so saves land in it.
    void SetUp() override {
        platform::InstallFakeClock(&clock);
        shell::ResetClientState();
        config = std::filesystem::absolute("window_config");
        std::filesystem::remove_all(config);
        files::FileLocations l;
        l.configDir = config.string();
        files::SetLocations(l);
    }
    // The video, TTF and SDL are released so that the next test's StartVideo starts fresh. The
    // fake clock is uninstalled last.
    void TearDown() override {
        shell::ReleaseAll();
        TTF_Quit();
        SDL_Quit();
        shell::ResetClientState();
        platform::InstallFakeClock(nullptr);
    }
    platform::FakeClock clock;
    std::filesystem::path config;
};

TEST_F(WindowTest, ARememberedSizeAndPositionAreReused) {
    // StartVideo reads the size and position from CurrentSettings, so they are set before it is
    // called.
    shell::Settings& s = shell::CurrentSettings();
    s.windowW = 900;
    s.windowH = 500;
    s.windowX = 30;
    s.windowY = 20;
    s.windowPlaced = true;
    ASSERT_TRUE(shell::StartVideo());
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(gfx::TheVideo().window, &w, &h);
    SDL_GetWindowPosition(gfx::TheVideo().window, &x, &y);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);

    // A resize is followed, and what the settings keep at the end.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.windowID = SDL_GetWindowID(gfx::TheVideo().window);
    resized.window.data1 = 1000;
    resized.window.data2 = 640;
    // Only a size event is sent, so RememberWindow keeps the new size and the x position stays at
    // the original 30.
    shell::HandleEvent(resized);
    shell::Settings saved;
    shell::RememberWindow(saved);
    EXPECT_EQ(saved.windowW, 1000);
    EXPECT_EQ(saved.windowH, 640);
    EXPECT_EQ(saved.windowX, 30);
}

TEST_F(WindowTest, APositionOffEveryDisplayIsNotUsed) {
    shell::Settings& s = shell::CurrentSettings();
    s.windowW = 900;
    s.windowH = 500;
    s.windowX = 20000;
    s.windowY = 20000;
    s.windowPlaced = true;
    ASSERT_TRUE(shell::StartVideo());
    int x = 0, y = 0;
    SDL_GetWindowPosition(gfx::TheVideo().window, &x, &y);
    // The exact fallback position depends on the display, so only a bound is checked.
    EXPECT_LT(x, 2000);
    EXPECT_LT(y, 2000);
}

TEST_F(WindowTest, F11TogglesFullScreenAndTheSettingIsSaved) {
    ASSERT_TRUE(shell::StartVideo());
    ASSERT_FALSE(shell::IsFullscreen());
    shell::HandleEvent(testsupport::KeyEvent(SDLK_F11));
    EXPECT_TRUE(shell::IsFullscreen());
    EXPECT_TRUE(shell::SavedSettings().fullscreen);
    // The fixture removed the folder, so this file exists only because toggling saved it.
    EXPECT_TRUE(std::filesystem::exists(config / "settings.conf"));
    shell::HandleEvent(testsupport::KeyEvent(SDLK_F11));
    EXPECT_FALSE(shell::IsFullscreen());
    EXPECT_FALSE(shell::SavedSettings().fullscreen);
}

TEST_F(WindowTest, PointerPositionsAreMappedOntoTheCanvas) {
    shell::Settings& s = shell::CurrentSettings();
    s.windowW = 800;
    s.windowH = 600;
    ASSERT_TRUE(shell::StartVideo());
    ASSERT_TRUE(gfx::HasCanvas());
    int w = 0, h = 0;
    SDL_GetWindowSize(gfx::TheVideo().window, &w, &h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    // 800 x 600 shows the canvas at 0.625, 62 pixels of bar above it.
    struct Case {
        int wx, wy;
        int cx, cy;
    };
    // Window 0,62 is the canvas's top-left corner. 400,10 lies in the bar above the picture and
    // maps to a negative y that is not clamped.
    const Case cases[] = {{0, 62, 0, 0}, {400, 300, 640, 381}, {799, 536, 1279, 759}, {400, 10, 640, -83}};
    for (const Case& c : cases) {
        const SDL_Point p = gfx::WindowToCanvas(c.wx, c.wy);
        EXPECT_EQ(p.x, c.cx) << c.wx << "," << c.wy;
        EXPECT_EQ(p.y, c.cy) << c.wx << "," << c.wy;
    }
}

}  // namespace
