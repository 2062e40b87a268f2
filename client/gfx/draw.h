// Every drawing call of the client: copies of textures, filled rectangles and shapes,
// and the frame they belong to.
//
// On the software renderer every blended pixel is a loop on the main thread, and most
// of a frame is what the frame before it drew: the same cards, plates and texts in the
// same places. So a frame's draws are kept in a list from ClearWindow to PresentFrame
// and laid only at the present. When the list starts on the same base (clear colour
// and backdrop) as the last frame, only the places where the two lists differ are
// drawn again: each such place is put back to the base, and every draw that touches it
// is laid again whole, in order, so every pixel comes out as a full frame would make
// it, byte for byte. Draws whose pixels cannot be known the same next frame (a texture
// without a content tag, a shape without a key) count as changed every frame.
//
// Off the software renderer, with the fast paths off, or drawing on a target texture
// other than the canvas (or with a viewport, clip or scale), every call draws at once,
// as it always did.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

namespace gfx {

// Starts a frame: clears the whole window to an opaque colour (at once, or when the
// frame is laid).
void ClearWindow(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Brackets a run of DrawSprite calls made right after ClearWindow, the backdrop of the
// frame (gfx/backdrop.h); nothing else may draw between the two. Outside that case
// (fast paths off, something drawn since the clear, a renderer that blends in
// hardware) the draws are kept or drawn like any other.
void BeginBackdrop();
void EndBackdrop();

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

// Lays the kept draws of the frame on the window (PresentFrame calls it).
void FinishFrame();

// Lays the draws kept so far now, before a texture one of them uses is destroyed;
// later draws of the frame are kept again.
void FlushDraws();

// The next frame is drawn whole (the window's pixels may have changed behind us: a
// window event, a picture reloaded, a client reset).
void ForgetDrawnFrame();

// Client reset: drops a frame's kept draws without laying them and forgets the window.
void ResetDrawList();

// Tags a texture whose pixels never change with an identity of its own, so draws of
// it can be recognised from frame to frame; a tag is never given twice.
void TagTexture(SDL_Texture* texture);

// Tags a texture with the identity of its content (the same content, the same tag).
void TagTextureAs(SDL_Texture* texture, std::uint64_t tag);

// A new tag, never given before.
std::uint64_t NewTextureTag();

// How the last FinishFrame laid its frame, for tests and benchmarks.
enum class FrameLaid { Direct, Whole, Changes };
struct LastFrame {
    FrameLaid laid = FrameLaid::Direct;
    std::size_t draws = 0;          // draws kept in the list
    std::size_t drawnAgain = 0;     // of them, laid again (all of them in a whole frame)
    long long changedPixels = 0;    // the area put back to the base (a sum over rectangles)
};
LastFrame LastFrameLaid();

}  // namespace gfx
