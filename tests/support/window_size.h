// A client window of any size with the canvas the real client draws on, for tests
// that click and read pixels at several window sizes.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "gfx/canvas.h"
#include "gfx/video.h"
#include "sdl_fixture.h"

namespace testsupport {

struct WindowCase {
    const char* name;   // for messages and screenshot names
    int w;
    int h;
};

// Smaller than the canvas (letterboxed top and bottom), the canvas itself, and twice it.
inline constexpr WindowCase kWindowCases[] = {
    {"small_800x600", 800, 600},
    {"equal_1280x760", 1280, 760},
    {"double_2560x1520", 2560, 1520},
};

// Replaces the fixture's window and renderer by a w x h pair drawing on a canvas.
// Call before anything makes textures (they belong to the renderer).
inline void UseWindowOfSize(int w, int h) {
    gfx::Video& v = gfx::TheVideo();
    gfx::DestroyCanvas();
    if (v.renderer) SDL_DestroyRenderer(v.renderer);
    if (v.window) SDL_DestroyWindow(v.window);
    v.window = SDL_CreateWindow("scaled", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    ASSERT_NE(v.window, nullptr) << SDL_GetError();
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(v.renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_BLEND);
    ASSERT_TRUE(gfx::CreateCanvas());
}

// The window point over a canvas point (where a player would click), worked out here
// from the letterbox rather than with the client's own mapping, so a wrong mapping
// cannot cancel itself out.
inline SDL_Point OnWindow(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(gfx::TheVideo().window, &w, &h);
    const SDL_Rect box = gfx::LetterboxRect(w, h);
    SDL_Point p;
    p.x = box.x + static_cast<int>((x + 0.5) * box.w / gfx::kWindowWidth);
    p.y = box.y + static_cast<int>((y + 0.5) * box.h / gfx::kWindowHeight);
    return p;
}

// The whole window as the player sees it (canvas scaled, bars black), saved as a PNG.
inline std::string SaveWindowScreenshot(const std::string& name) {
    gfx::CompositeCanvas();
    const std::string path = SaveScreenshot(name);
    gfx::DrawOnCanvas();
    return path;
}

}  // namespace testsupport
