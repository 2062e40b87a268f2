// Backdrops: the pictures a screen lays first on a freshly cleared window (the dimmed
// background, the table with its seats), composed once into one opaque picture and
// then copied without blending while they stay the same.
//
// On the software renderer a full-window picture blended at alpha 250 costs about
// four opaque copies. What a backdrop holds is fixed by the clear colour and its
// draws alone, so the composed picture is read back from the window the second time
// the same draws arrive and copied in their place from then on: the same pixels,
// byte for byte. DrawSprite still runs all of its bookkeeping (centres, Buttons,
// tints) inside a backdrop; only its copy is taken into the backdrop.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Texture;
struct SDL_Rect;

namespace gfx {

// The switch for every cache and fast path of the drawing code (on by default).
// Off, every picture is drawn exactly as it would be without them; the pixel-identity
// test draws the same frames both ways.
void SetFastPaths(bool on);
bool FastPaths();

// Clears the whole window to an opaque colour; a backdrop may begin only right after.
void ClearWindow(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Brackets a run of DrawSprite calls made right after ClearWindow; nothing else may
// draw between the two. Outside that case (fast paths off, something drawn since the
// clear, a renderer that blends in hardware) the draws go straight to the window.
void BeginBackdrop();
void EndBackdrop();

// Called by DrawSprite for its copy: true when the open backdrop took it.
bool TakeIntoBackdrop(SDL_Texture* texture, const SDL_Rect& dst, double angle);

// Called by every other gfx drawing call: the window is no longer freshly cleared,
// and an open backdrop draws what it holds first so the order stays.
void NoteDrawn();

// Frees every composed picture (a texture was reloaded, shutdown, client reset).
void ForgetBackdrops();

// Client reset: forgets every composed picture and puts the switch back to its value
// at start (on, unless KORVANE_FAST_PATHS=0).
void ResetBackdrops();

// How many composed pictures are held now (at most kMaxBackdrops), for tests.
inline constexpr std::size_t kMaxBackdrops = 3;   // loading, menus, table: one 3.9 MB picture each
std::size_t BackdropCount();

}  // namespace gfx
