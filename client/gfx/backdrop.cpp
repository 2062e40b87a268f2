#include "gfx/backdrop.h"

#include <cstdlib>
#include <cstring>
#include <list>

#include "gfx/canvas.h"
#include "gfx/draw.h"
#include "gfx/video.h"

namespace gfx {
namespace {

struct Composed {
    BackdropKey key;
    SDL_Texture* picture = nullptr;   // opaque, the window's size, copied without blending
};

struct BackdropState {
    bool fastPaths = true;            // the switch of every cache and fast path
    BackdropKey lastMissed;           // the last backdrop laid without a picture: composed when it repeats
    std::list<Composed> composed;     // most recently used first, at most kMaxBackdrops
};

// KORVANE_FAST_PATHS=0 starts the client with them off, to compare its cost.
bool FastPathsAtStart() {
    const char* env = std::getenv("KORVANE_FAST_PATHS");
    return env == nullptr || std::strcmp(env, "0") != 0;
}

BackdropState& State() {
    static BackdropState state = [] {
        BackdropState s;
        s.fastPaths = FastPathsAtStart();
        return s;
    }();
    return state;
}

void DropPicture(Composed& c) {
    if (c.picture) SDL_DestroyTexture(c.picture);
    c.picture = nullptr;
}

// Reads what the window holds now (the clear and the backdrop's draws, nothing else)
// into an opaque texture.
SDL_Texture* ReadBackWindow(SDL_Renderer* r) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return nullptr;
    constexpr int kBytesPerPixel = 4;
    std::vector<Uint8> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * kBytesPerPixel);
    const int pitch = w * kBytesPerPixel;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), pitch) != 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t == nullptr) return nullptr;
    if (SDL_UpdateTexture(t, nullptr, pixels.data(), pitch) != 0 || SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

}  // namespace

bool BackdropDraw::SameLook(const BackdropDraw& o) const {
    return dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h &&
           angle == o.angle && alpha == o.alpha && r == o.r && g == o.g && b == o.b && blend == o.blend;
}

bool BackdropKey::operator==(const BackdropKey& o) const {
    return renderer == o.renderer && target == o.target && width == o.width && height == o.height &&
           std::memcmp(clear, o.clear, sizeof clear) == 0 && draws == o.draws;
}

void SetFastPaths(bool on) {
    State().fastPaths = on;
    if (!on) ForgetBackdrops();
    ForgetDrawnFrame();
}

bool FastPaths() { return State().fastPaths; }

bool ComposesOn(SDL_Renderer* r) {
    if (r == nullptr) return false;
    // Composing pays on a renderer that blends in software; elsewhere blending is free
    // and a read-back would stall the pipeline.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) return false;
    // The whole window (or the canvas, which keeps its pixels from frame to frame as
    // the window does) is the drawing area: no other target, viewport or scale.
    SDL_Texture* target = SDL_GetRenderTarget(r);
    if ((target != nullptr && target != CanvasTexture()) || SDL_RenderIsClipEnabled(r)) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(r, &viewport);
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(r, &sx, &sy);
    return viewport.x == 0 && viewport.y == 0 && viewport.w == w && viewport.h == h && sx == 1.0f && sy == 1.0f;
}

SDL_Texture* FindBackdrop(const BackdropKey& key) {
    BackdropState& s = State();
    for (auto it = s.composed.begin(); it != s.composed.end(); ++it) {
        if (!(it->key == key)) continue;
        s.composed.splice(s.composed.begin(), s.composed, it);
        return s.composed.front().picture;
    }
    return nullptr;
}

void NoteBackdropLaid(const BackdropKey& key) {
    BackdropState& s = State();
    // Laid as it always is; the second time in a row the same backdrop is kept.
    if (!(key == s.lastMissed)) {
        s.lastMissed = key;
        return;
    }
    if (SDL_Texture* picture = ReadBackWindow(key.renderer)) {
        if (s.composed.size() >= kMaxBackdrops) {
            DropPicture(s.composed.back());
            s.composed.pop_back();
        }
        s.composed.push_front(Composed{key, picture});
    }
    s.lastMissed = BackdropKey{};
}

void ForgetBackdrops() {
    BackdropState& s = State();
    for (Composed& c : s.composed) DropPicture(c);
    s.composed.clear();
    s.lastMissed = BackdropKey{};
    // A frame laid on a forgotten picture cannot be mended from it.
    ForgetDrawnFrame();
}

void ResetBackdrops() {
    ForgetBackdrops();
    State().fastPaths = FastPathsAtStart();
}

std::size_t BackdropCount() { return State().composed.size(); }

}  // namespace gfx
