// Backdrops: the pictures a screen lays first on a freshly cleared window (the dimmed
// background, the table with its seats), composed once into one opaque picture and
// then copied without blending while they stay the same.
//
// On the software renderer a full-window picture blended at alpha 250 costs about
// four opaque copies. What a backdrop holds is fixed by the clear colour and its
// draws alone, so the composed picture is read back from the window the second time
// the same draws are laid and copied in their place from then on: the same pixels,
// byte for byte. DrawSprite still runs all of its bookkeeping (centres, Buttons,
// tints) inside a backdrop; only its copy is taken into the backdrop. The frame's
// draw list (gfx/draw.h) lays the backdrop as the base of the frame.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

// The switch for every cache and fast path of the drawing code (on by default).
// Off, every picture is drawn exactly as it would be without them; the pixel-identity
// test draws the same frames both ways.
void SetFastPaths(bool on);
bool FastPaths();

// Frees every composed picture (a texture was reloaded, shutdown, client reset).
void ForgetBackdrops();

// Client reset: forgets every composed picture and puts the switch back to its value
// at start (on, unless KORVANE_FAST_PATHS=0).
void ResetBackdrops();

// How many composed pictures are held now (at most kMaxBackdrops), for tests.
inline constexpr std::size_t kMaxBackdrops = 3;   // loading, menus, table: one 3.9 MB picture each
std::size_t BackdropCount();

// ---- for the draw list ----------------------------------------------------------------

// One copy of a whole texture, a backdrop's or a kept draw's (gfx/draw.h): everything
// that decides the pixels it leaves.
struct BackdropDraw {
    SDL_Texture* texture = nullptr;
    SDL_Rect dst{};
    double angle = 0.0;
    Uint8 alpha = 255;
    Uint8 r = 255, g = 255, b = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The same destination, angle, modulation and blend mode, whatever the texture.
    bool SameLook(const BackdropDraw& o) const;
    bool operator==(const BackdropDraw& o) const { return texture == o.texture && SameLook(o); }
};

// What a backdrop is made of: the renderer, its target and output size, the clear
// colour and its draws in order.
struct BackdropKey {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;    // the canvas, or nullptr for the window itself
    int width = 0;
    int height = 0;
    Uint8 clear[3] = {0, 0, 0};
    std::vector<BackdropDraw> draws;
    bool operator==(const BackdropKey& o) const;
};

// The composed picture of key, now the most recently used one; nullptr when none.
SDL_Texture* FindBackdrop(const BackdropKey& key);

// Called once key has been laid draw by draw on a freshly cleared window with nothing
// else over it: the second time in a row, the window is read back into its picture.
void NoteBackdropLaid(const BackdropKey& key);

// Whether backdrops may be composed on this renderer as it is set now: the software
// renderer drawing on the whole window or the whole canvas (no other target texture,
// viewport, clip or scale).
bool ComposesOn(SDL_Renderer* r);

}  // namespace gfx
