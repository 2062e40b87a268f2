// A headless window with a software renderer for tests that draw, and helpers to
// make sprites, read pixels and save what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "platform/clock.h"

namespace testsupport {

// Sets up SDL video (dummy driver), a 1280x760 window and a software renderer in
// gfx::TheVideo(), a fake clock, and clean client state; tears all of it down after.
class HeadlessSdl : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::FakeClock clock;
};

// The names of every render driver this SDL was built with ("software", "opengl", ...),
// for suites that run on each renderer the machine offers.
std::vector<std::string> RenderDriverNames();

// Replaces the fixture's renderer with one of the named driver on the same window (before
// anything makes a texture); a hardware renderer draws its frames on the canvas, since its
// window does not keep its pixels. False, with why in error, when that renderer cannot
// start here (no OpenGL under the dummy video driver, say).
bool UseRenderer(const std::string& name, std::string& error);

// Registers a sprite of w x h pixels filled with one colour.
gfx::Sprite* MakeSolidSprite(std::int32_t id, int w, int h, SDL_Color colour);

// The colour of one pixel of what the renderer holds now.
SDL_Color ReadPixel(int x, int y);
// The colours of a rectangle of it, row by row.
std::vector<SDL_Color> ReadRect(const SDL_Rect& r);
// How many pixels of a rectangle of it pick takes.
int CountPixels(const SDL_Rect& r, const std::function<bool(SDL_Color)>& pick);

// Writes the renderer's current picture to a PNG under the build tree's screenshots
// folder; returns the path.
std::string SaveScreenshot(const std::string& name);

// An SDL event of the given kind at a point, for feeding HandleEvent.
SDL_Event MouseEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT);
SDL_Event KeyEvent(SDL_Keycode key);
SDL_Event TextEvent(const char* text);

}  // namespace testsupport
