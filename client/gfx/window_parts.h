// What the X window system offers the drawing: which renderer draws for less, and
// putting part of a frame on the window at the present (gfx/canvas.cpp).
//
// A hardware renderer's present swaps the whole window: with Mesa's software
// rasteriser (what a desktop without a GPU driver, or a virtual X server, gives) that
// is a full-window copy shaded and sent to the X server, whatever changed. On X with
// GLX, the back buffer's changed rectangles can be copied to the window instead
// (GLX_MESA_copy_sub_buffer); the back buffer is never swapped then, so it stays ours.
#pragma once

#include <SDL.h>

#include <vector>

namespace gfx {

// Whether OpenGL on this window would be drawn by a software rasteriser: an X server
// without direct rendering (no DRI2, DRI3 or NVIDIA's GLX: a virtual X server such as
// Xvfb, a remote display, a machine without a GPU driver) or LIBGL_ALWAYS_SOFTWARE. Told
// from the X server's extensions, without loading OpenGL; false where it cannot tell.
bool OpenGlDrawsInSoftware(SDL_Window* window);

// Whether the renderer's window takes rectangles of its back buffer without a swap
// (looked up once per renderer).
bool CanShowParts(SDL_Renderer* renderer);

// Copies rects (window pixels, from the top left) of the back buffer to the window,
// after the renderer's queued draws. False when it cannot (then present whole).
bool ShowParts(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects);

// Forgets the look-up (the renderer is about to go).
void ForgetShowParts();

}  // namespace gfx
