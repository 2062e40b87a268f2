#include "gfx/backdrop.h"
#include "gfx/draw.h"
#include "gfx/canvas.h"

#include <algorithm>
#include <cmath>

#include "gfx/video.h"
#include "platform/log.h"

namespace gfx {
namespace {

SDL_Texture* g_canvas = nullptr;   // the render target every frame is drawn on
int g_height = kWindowHeight;      // its height: the picture's, or more for a strip below it
bool g_direct = false;             // this frame draws straight into a window of the canvas's size

// The window's size in coordinates (what mouse events use) and in output pixels
// (what the renderer fills); they differ on a high-density screen.
struct Sizes {
    int windowW = kWindowWidth;
    int windowH = kWindowHeight;
    int outputW = kWindowWidth;
    int outputH = kWindowHeight;
};

Sizes CurrentSizes() {
    Sizes s;
    if (TheVideo().window) SDL_GetWindowSize(TheVideo().window, &s.windowW, &s.windowH);
    // Not SDL_GetRendererOutputSize: while the canvas is the target it reports the
    // canvas's size, not the window's.
    if (TheVideo().window) SDL_GetWindowSizeInPixels(TheVideo().window, &s.outputW, &s.outputH);
    if (s.windowW <= 0 || s.windowH <= 0 || s.outputW <= 0 || s.outputH <= 0) return Sizes{};
    return s;
}

}  // namespace

bool CreateCanvas(int height) {
    DestroyCanvas();
    g_height = height;
    SDL_Renderer* r = Renderer();
    if (r == nullptr) return false;
    g_canvas = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWindowWidth, g_height);
    if (g_canvas == nullptr) {
        platform::Log(platform::kLogError, "canvas: SDL_CreateTexture failed, %s", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(g_canvas, SDL_ScaleModeLinear);
    g_direct = false;
    if (SDL_SetRenderTarget(r, g_canvas) != 0) {
        platform::Log(platform::kLogError, "canvas: SDL_SetRenderTarget failed, %s", SDL_GetError());
        SDL_DestroyTexture(g_canvas);
        g_canvas = nullptr;
        return false;
    }
    BeginFrame();
    return true;
}

void BeginFrame() {
    if (g_canvas == nullptr || Renderer() == nullptr) return;
    const Sizes s = CurrentSizes();
    // At exactly 1x the canvas would only be copied pixel for pixel: draw into the
    // window itself, as without a canvas, and save the copy.
    g_direct = s.outputW == kWindowWidth && s.outputH == g_height;
    SDL_SetRenderTarget(Renderer(), g_direct ? nullptr : g_canvas);
}

void DestroyCanvas() {
    if (g_canvas == nullptr) return;
    // Composed pictures and the last frame may be the canvas's.
    ForgetBackdrops();
    if (Renderer()) SDL_SetRenderTarget(Renderer(), nullptr);
    SDL_DestroyTexture(g_canvas);
    g_canvas = nullptr;
    g_direct = false;
    g_height = kWindowHeight;
}

bool HasCanvas() { return g_canvas != nullptr; }

int CanvasHeight() { return g_height; }

SDL_Texture* CanvasTexture() { return g_canvas; }

SDL_Rect LetterboxRect(int outW, int outH) {
    if (outW <= 0 || outH <= 0) return SDL_Rect{0, 0, 0, 0};
    const double scale = std::min(static_cast<double>(outW) / kWindowWidth, static_cast<double>(outH) / g_height);
    SDL_Rect r;
    r.w = std::min(outW, static_cast<int>(std::lround(kWindowWidth * scale)));
    r.h = std::min(outH, static_cast<int>(std::lround(g_height * scale)));
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

void CompositeCanvas() {
    SDL_Renderer* r = Renderer();
    if (g_canvas == nullptr || g_direct || r == nullptr) return;
    SDL_SetRenderTarget(r, nullptr);
    const Sizes s = CurrentSizes();
    const SDL_Rect dst = LetterboxRect(s.outputW, s.outputH);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, g_canvas, nullptr, &dst);
}

void DrawOnCanvas() {
    if (g_canvas && !g_direct && Renderer()) SDL_SetRenderTarget(Renderer(), g_canvas);
}

void PresentFrame() {
    SDL_Renderer* r = Renderer();
    if (r == nullptr) return;
    FinishFrame();
    if (g_canvas == nullptr || g_direct) {
        SDL_RenderPresent(r);
        return;
    }
    CompositeCanvas();
    SDL_RenderPresent(r);
    DrawOnCanvas();
}

SDL_Point WindowToCanvas(int x, int y) {
    if (g_canvas == nullptr) return SDL_Point{x, y};
    const Sizes s = CurrentSizes();
    const SDL_Rect dst = LetterboxRect(s.outputW, s.outputH);
    if (dst.w <= 0 || dst.h <= 0) return SDL_Point{x, y};
    // Window coordinates to output pixels, then onto the canvas; floor keeps the bars
    // left of and above the canvas negative.
    const double px = (x + 0.5) * s.outputW / s.windowW;
    const double py = (y + 0.5) * s.outputH / s.windowH;
    SDL_Point p;
    p.x = static_cast<int>(std::floor((px - dst.x) * kWindowWidth / dst.w));
    p.y = static_cast<int>(std::floor((py - dst.y) * g_height / dst.h));
    return p;
}

SDL_Point CanvasToWindow(int x, int y) {
    if (g_canvas == nullptr) return SDL_Point{x, y};
    const Sizes s = CurrentSizes();
    const SDL_Rect dst = LetterboxRect(s.outputW, s.outputH);
    const double px = dst.x + (x + 0.5) * dst.w / kWindowWidth;
    const double py = dst.y + (y + 0.5) * dst.h / g_height;
    SDL_Point p;
    p.x = static_cast<int>(std::floor(px * s.windowW / s.outputW));
    p.y = static_cast<int>(std::floor(py * s.windowH / s.outputH));
    return p;
}

}  // namespace gfx
