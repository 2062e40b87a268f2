// What the X window system offers the drawing: whether its OpenGL is a software
// rasteriser (then the client draws with SDL's software renderer), and copying parts of
// the back buffer to the window. The X cases run under Xvfb (the CTest entry
// gfx.window_parts_on_a_real_x_server); with the dummy video driver they skip.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "gfx/window_parts.h"

namespace {

class WindowPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("parts", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    bool OnX() const { return std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0; }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(WindowPartsTest, MesasSoftwareOpenGlIsToldApartFromTheXServersExtensions) {
    // Asked for by the environment, on any display.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_TRUE(gfx::OpenGlDrawsInSoftware(window));
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    if (!OnX()) {
        // Without X there is nothing to tell it from: the default renderer stays.
        EXPECT_FALSE(gfx::OpenGlDrawsInSoftware(window));
        GTEST_SKIP() << "video driver " << SDL_GetCurrentVideoDriver() << ": the X case runs under Xvfb";
    }
    // Xvfb offers GLX but no direct rendering: Mesa draws in software there.
    EXPECT_TRUE(gfx::OpenGlDrawsInSoftware(window));
}

TEST_F(WindowPartsTest, OpenGlOnXCopiesPartsOfTheBackBufferAndOtherRenderersDoNot) {
    if (!OnX()) GTEST_SKIP() << "video driver " << SDL_GetCurrentVideoDriver() << ": runs under Xvfb";
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(gfx::CanShowParts(renderer));
    SDL_DestroyRenderer(renderer);
    gfx::ForgetShowParts();
    int opengl = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) opengl = i;
    }
    renderer = opengl >= 0 ? SDL_CreateRenderer(window, opengl, 0) : nullptr;
    if (renderer == nullptr) GTEST_SKIP() << "no OpenGL renderer here: " << SDL_GetError();
    EXPECT_TRUE(gfx::CanShowParts(renderer)) << "Mesa's GLX offers GLX_MESA_copy_sub_buffer";
    SDL_SetRenderDrawColor(renderer, 200, 40, 40, 255);
    SDL_RenderClear(renderer);
    EXPECT_TRUE(gfx::ShowParts(renderer, {SDL_Rect{10, 10, 50, 20}}));
    gfx::ForgetShowParts();
}

}  // namespace
