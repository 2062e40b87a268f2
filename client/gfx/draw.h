// Every drawing call of the client: copies of textures, filled rectangles and shapes,
// the frame they belong to, and what the window needs to be told at the present.
//
// Most of a frame is what the frame before it drew: the same cards, plates and texts
// in the same places. So a frame's draws are kept in a list from ClearWindow to the
// present and laid only then. When the list starts on the same base (clear colour and
// backdrop) as the frame the target holds, only the places where the two lists differ
// are drawn again: each such place is put back to the base, and every draw that
// touches it is laid again whole, in order, so every pixel comes out as a whole frame
// would make it, byte for byte. Draws whose pixels cannot be known the same next frame
// (a texture without a content tag, a shape without a key) count as changed every
// frame. A frame that changed nothing is not presented at all, and one that changed a
// few places puts only those on the window where the renderer allows it.
//
// The frame's target keeps its pixels from frame to frame: the canvas (gfx/canvas.h),
// or on the software renderer the window itself. A draw made with the renderer set to
// another target, or with a clip, a viewport or a scale, is drawn at once (after the
// draws kept so far); one that lands on the frame's target that way makes the frame
// whole on the window and the next one whole. With the fast paths off, or with no
// target that keeps its pixels, every call draws at once, as it always did.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gfx {

// ---- The switch -----------------------------------------------------------------------

// The switch for every cache and fast path of the drawing code (on by default, off when
// the client starts with KORVANE_FAST_PATHS=0). Off, every picture is drawn exactly as it
// would be without them and every frame is presented whole; the pixel-identity test draws
// the same frames both ways.
void SetFastPaths(bool on);
bool FastPaths();

// ---- A frame --------------------------------------------------------------------------

// Starts a frame: clears the whole target to an opaque colour (at once, or when the
// frame is laid).
void ClearWindow(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Brackets a run of DrawSprite calls made right after ClearWindow, the backdrop of the
// frame: the pictures a screen lays first (the dimmed background, the table with its
// seats), which depend only on the clear colour and on those draws. On the software
// renderer the second frame in a row with the same backdrop reads it back into one
// opaque picture (at most kMaxBackdrops are kept), copied without blending from then
// on; elsewhere blending is cheap and the backdrop's draws are laid again where a place
// is put back. Nothing else may draw between the two; outside that case the draws are
// kept or drawn like any other.
void BeginBackdrop();
void EndBackdrop();
inline constexpr std::size_t kMaxBackdrops = 3;   // loading, menus, table: one 3.9 MB picture each

// Copies texture (all of it, or src) into dst turned by angle degrees about dst's
// centre, with the texture's alpha and colour modulation and blend mode as they are now.
void DrawTexture(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, double angle = 0.0);

// The same for a texture made for this one draw: it is destroyed once drawn.
void DrawOwnedTexture(SDL_Texture* texture, const SDL_Rect& dst);

// Fills rect with colour in the renderer's current draw blend mode.
void FillRect(const SDL_Rect& rect, SDL_Color colour);

// A shape drawn by draw (SDL2_gfx primitives) that stays inside bounds. The same
// non-empty key promises the same pixels; an empty key redraws it every frame. The
// renderer's draw colour and blend mode are put back after it.
void DrawShape(const SDL_Rect& bounds, std::string key, const std::function<void()>& draw);

// Reads pixels of what the frame has drawn so far (the draws kept until now are laid
// first); SDL_RenderReadPixels's arguments and result.
int ReadPixels(const SDL_Rect* rect, std::uint32_t format, void* pixels, int pitch);

// Lays the draws kept so far now, before a texture one of them uses is destroyed;
// later draws of the frame are kept again.
void FlushDraws();

// Lays the kept draws of the frame on its target (PresentFrame calls it).
void FinishFrame();

// The picture of the frame being drawn changes by itself at this tick (TicksMs), with
// no event to say so: a notice's lifetime ends, a caret blinks. The main loop, when
// nothing moves, rests until the earliest such tick of the last frame or an event.
void RedrawAt(std::uint32_t tickMs);

// ---- What the target holds ------------------------------------------------------------

// The next frame is drawn and presented whole (the window's pixels may have changed
// behind us: a window event, a picture reloaded, a client reset, another loop drawing).
void ForgetDrawnFrame();

// Frees every composed backdrop picture (a texture was reloaded, shutdown) and forgets
// the drawn frame; how many are held now.
void ForgetBackdrops();
std::size_t BackdropCount();

// Client reset: drops a frame's kept draws without laying them, forgets the target and
// every backdrop, and puts the switch back to its value at start.
void ResetDrawList();

// ---- Content tags ---------------------------------------------------------------------

// Tags a texture whose pixels never change with an identity of its own, so draws of
// it can be recognised from frame to frame; a tag is never given twice.
void TagTexture(SDL_Texture* texture);

// Tags a texture with the identity of its content (the same content, the same tag).
void TagTextureAs(SDL_Texture* texture, std::uint64_t tag);

// A new tag, never given before.
std::uint64_t NewTextureTag();

// ---- What the last frame did ------------------------------------------------------------

enum class FrameLaid {
    Direct,    // every draw went to the target at once (fast paths off, no kept target)
    Whole,     // the kept frame was laid whole: clear, backdrop, every draw
    Changes,   // only the places that differ from the frame on the target were laid again
};
struct LastFrame {
    FrameLaid laid = FrameLaid::Direct;
    std::size_t draws = 0;          // draws kept in the list
    std::size_t drawnAgain = 0;     // of them, laid again (all of them in a whole frame)
    long long changedPixels = 0;    // the area put back to the base (a sum over rectangles)
    bool changed = true;            // the window has something new to show
    std::optional<std::uint32_t> redrawAt;   // the earliest RedrawAt of the frame
};
LastFrame LastFrameLaid();

// ---- For the present (gfx/canvas.cpp) ----------------------------------------------------

// The places of the target changed since the last present: none, some rectangles, or
// all of it.
struct Damage {
    bool whole = false;
    std::vector<SDL_Rect> rects;   // in target pixels, merged where they overlap
    bool Any() const { return whole || !rects.empty(); }
};
Damage TakeDamage();

}  // namespace gfx
