// The logical canvas: every frame is drawn on a 1280 x 760 render target, and the
// present scales it into the window (letterboxed, aspect kept, bilinear filtering: the
// renderer's own on a hardware renderer, gfx/scaler.h's on the software one, which puts
// only the changed parts on the window).
// Pixel reads (the wheel's stop) read the canvas, so they report the same value at
// every window size; pointer positions are mapped back onto the canvas before any
// hit test sees them.
//
// Without a canvas (tests that draw into a 1280 x 760 window directly) drawing goes
// straight to the window and the mapping is the identity.
#pragma once

#include <SDL.h>

#include "gfx/video.h"

namespace gfx {

// Creates the canvas and makes it the render target; false (logged) leaves drawing
// direct to the window. It is the picture's 1280 x 760, or taller where a program puts
// a strip of its own below the picture (the replay's bar); the scaling and the pointer
// mapping below work on the whole canvas.
bool CreateCanvas(int height = kWindowHeight);

// Chooses the target of the frame about to be drawn: the window itself when it is
// exactly the canvas's size (nothing to scale) on the software renderer, else the
// canvas (a hardware renderer's window does not keep its pixels). Called before the
// frame's first drawing call; a no-op without a canvas.
void BeginFrame();

// Destroys the canvas (before the renderer).
void DestroyCanvas();

// Whether a canvas exists.
bool HasCanvas();

// The canvas's height (kWindowHeight without a canvas).
int CanvasHeight();

// The canvas texture, or nullptr.
SDL_Texture* CanvasTexture();

// Scales the canvas into the window and leaves the window as the render target (a
// test reads the window's pixels here); a no-op without a canvas.
void CompositeCanvas();

// Makes the canvas the render target again (after CompositeCanvas).
void DrawOnCanvas();

// Lays the frame's kept draws and, when the window does not show it yet, puts it there:
// only the changed places where the renderer draws into the window's own pixels, else
// the canvas composited whole; then makes the canvas the target again for the next
// frame. False when nothing needed to be shown.
bool PresentFrame();

// The rectangle the canvas takes in an output of outW x outH pixels: the largest
// scale of the canvas (1280 x 760, or its height) that fits, centred, the rest black bars.
SDL_Rect LetterboxRect(int outW, int outH);

// Maps a point in window coordinates onto the canvas (identity without a canvas).
// Points on the bars map outside 0..1280 x 0..760, where nothing can be hit.
SDL_Point WindowToCanvas(int x, int y);

// The inverse, for tests and for placing the pointer: the window point over a
// canvas point.
SDL_Point CanvasToWindow(int x, int y);

}  // namespace gfx
