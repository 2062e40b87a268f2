#include "gfx/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/draw.h"
#include "gfx/scaler.h"
#include "gfx/video.h"
#include "gfx/window_parts.h"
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

bool IsSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

CanvasScaler g_scaler;   // the software renderer's scaling of the canvas into the window

// The software renderer's window pixels are ours to write: the canvas is scaled into them
// by g_scaler, whole (with black bars) or only where the damaged places of the canvas
// reach, so each pixel is the one the whole scaling gives. Fills written with the window
// rectangles it wrote; false when the window has no pixels to write (then SDL scales).
bool ScaleIntoWindow(const Damage& damage, std::vector<SDL_Rect>& written) {
    SDL_Renderer* r = Renderer();
    SDL_Window* window = TheVideo().window;
    const Sizes sizes = CurrentSizes();
    const SDL_Rect dst = LetterboxRect(sizes.outputW, sizes.outputH);
    if (window == nullptr || dst.w <= 0 || dst.h <= 0) return false;
    SDL_SetRenderTarget(r, g_canvas);
    SDL_RenderFlush(r);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
    g_scaler.Fit(kWindowWidth, g_height, dst);
    written.clear();
    std::vector<SDL_Rect> parts;
    if (damage.whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        parts.push_back(dst);
        written.push_back(SDL_Rect{0, 0, surface->w, surface->h});
    } else {
        for (const SDL_Rect& place : damage.rects) {
            const SDL_Rect part = g_scaler.WindowRectOf(place);
            if (part.w > 0 && part.h > 0) parts.push_back(part);
        }
        written = parts;
    }
    // Pixels ARGB8888 and XRGB8888 lie the same way in memory: written in place; any
    // other layout through a converted copy.
    const Uint32 format = surface->format->format;
    const bool inPlace = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<std::uint32_t> from;
    std::vector<std::uint32_t> converted;
    for (const SDL_Rect& part : parts) {
        const SDL_Rect source = g_scaler.SourceOf(part);
        from.resize(static_cast<std::size_t>(source.w) * static_cast<std::size_t>(source.h));
        if (SDL_RenderReadPixels(r, &source, SDL_PIXELFORMAT_ARGB8888, from.data(), source.w * 4) != 0) continue;
        auto* at = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) + part.y * surface->pitch) +
                   part.x;
        if (inPlace) {
            g_scaler.Scale(part, from.data(), source.w, at, surface->pitch / 4);
            continue;
        }
        converted.resize(static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h));
        g_scaler.Scale(part, from.data(), source.w, converted.data(), part.w);
        SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_ARGB8888, converted.data(), part.w * 4, format, at,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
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
    // At exactly 1x on the software renderer the canvas would only be copied pixel for
    // pixel: draw into the window itself, which keeps its pixels from frame to frame,
    // and save the copy. A hardware renderer's window is undefined after each present,
    // so its frames stay on the canvas, where only what changed is laid again.
    g_direct = s.outputW == kWindowWidth && s.outputH == g_height && IsSoftware(Renderer());
    SDL_SetRenderTarget(Renderer(), g_direct ? nullptr : g_canvas);
}

void DestroyCanvas() {
    ForgetShowParts();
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
    std::vector<SDL_Rect> written;
    if (IsSoftware(r) && ScaleIntoWindow(Damage{true, {}}, written)) {
        SDL_SetRenderTarget(r, nullptr);
        return;
    }
    SDL_SetRenderTarget(r, nullptr);
    const Sizes s = CurrentSizes();
    const SDL_Rect dst = LetterboxRect(s.outputW, s.outputH);
    // Pixel for pixel, each window pixel is its canvas pixel; scaled, it is filtered.
    const bool exact = dst.w == kWindowWidth && dst.h == g_height;
    SDL_SetTextureScaleMode(g_canvas, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, g_canvas, nullptr, &dst);
}

void DrawOnCanvas() {
    if (g_canvas && !g_direct && Renderer()) SDL_SetRenderTarget(Renderer(), g_canvas);
}

bool PresentFrame() {
    SDL_Renderer* r = Renderer();
    if (r == nullptr) return false;
    FinishFrame();
    const Damage damage = TakeDamage();
    // The window already shows this frame.
    if (!damage.Any()) return false;
    if (g_canvas == nullptr || g_direct) {
        // A software renderer draws into the window's own pixels: only the changed
        // places are put on the screen.
        if (!damage.whole && IsSoftware(r) && TheVideo().window != nullptr) {
            SDL_RenderFlush(r);
            if (SDL_UpdateWindowSurfaceRects(TheVideo().window, damage.rects.data(),
                                             static_cast<int>(damage.rects.size())) == 0) {
                return true;
            }
        }
        SDL_RenderPresent(r);
        return true;
    }
    std::vector<SDL_Rect> written;
    if (IsSoftware(r) && ScaleIntoWindow(damage, written)) {
        // Only the window parts that changed go to the screen.
        if (damage.whole) SDL_UpdateWindowSurface(TheVideo().window);
        else SDL_UpdateWindowSurfaceRects(TheVideo().window, written.data(), static_cast<int>(written.size()));
        return true;
    }
    const Sizes s = CurrentSizes();
    const SDL_Rect dst = LetterboxRect(s.outputW, s.outputH);
    if (!damage.whole && dst.w == kWindowWidth && dst.h == g_height && CanShowParts(r)) {
        // Pixel for pixel: the changed places of the canvas go to the same places of the
        // back buffer, and only those to the window.
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetTextureScaleMode(g_canvas, SDL_ScaleModeNearest);
        std::vector<SDL_Rect> onWindow;
        onWindow.reserve(damage.rects.size());
        for (const SDL_Rect& place : damage.rects) {
            const SDL_Rect at{place.x + dst.x, place.y + dst.y, place.w, place.h};
            SDL_RenderCopy(r, g_canvas, &place, &at);
            onWindow.push_back(at);
        }
        const bool shown = ShowParts(r, onWindow);
        DrawOnCanvas();
        if (shown) return true;
    }
    CompositeCanvas();
    SDL_RenderPresent(r);
    DrawOnCanvas();
    return true;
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
