#include "gfx/backdrop.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

#include "gfx/video.h"

namespace gfx {
namespace {

// One copy a backdrop took: everything that decides the pixels it leaves.
struct Draw {
    SDL_Texture* texture = nullptr;
    SDL_Rect dst{};
    double angle = 0.0;
    Uint8 alpha = 255;
    Uint8 r = 255, g = 255, b = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;

    bool operator==(const Draw& o) const {
        return texture == o.texture && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h &&
               angle == o.angle && alpha == o.alpha && r == o.r && g == o.g && b == o.b && blend == o.blend;
    }
};

// What a backdrop is made of: the renderer and its output size, the clear colour and
// its draws in order.
struct Key {
    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    Uint8 clear[3] = {0, 0, 0};
    std::vector<Draw> draws;

    bool operator==(const Key& o) const {
        return renderer == o.renderer && width == o.width && height == o.height &&
               std::memcmp(clear, o.clear, sizeof clear) == 0 && draws == o.draws;
    }
};

struct Composed {
    Key key;
    SDL_Texture* picture = nullptr;   // opaque, the window's size, copied without blending
};

enum class Mode { Idle, Recording, Direct };

struct BackdropState {
    bool fastPaths = true;            // the switch of every cache and fast path
    bool clean = false;               // nothing drawn since ClearWindow
    Uint8 clear[3] = {0, 0, 0};       // the colour of that clear
    Mode mode = Mode::Idle;
    Key open;                         // the backdrop being recorded
    Key lastMissed;                   // the last backdrop drawn without a picture: composed when it repeats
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

// Composing pays on a renderer that blends in software; elsewhere blending is free
// and a read-back would stall the pipeline.
bool SoftwareRenderer(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The whole window is the drawing area: no target texture, viewport or scale.
bool DrawsOnWholeWindow(SDL_Renderer* r) {
    if (SDL_GetRenderTarget(r) != nullptr || SDL_RenderIsClipEnabled(r)) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(r, &viewport);
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(r, &sx, &sy);
    return viewport.x == 0 && viewport.y == 0 && viewport.w == w && viewport.h == h && sx == 1.0f && sy == 1.0f;
}

void Replay(const std::vector<Draw>& draws) {
    for (const Draw& d : draws) {
        SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
        SDL_SetTextureAlphaMod(d.texture, d.alpha);
        SDL_RenderCopyEx(Renderer(), d.texture, nullptr, &d.dst, d.angle, nullptr, SDL_FLIP_NONE);
    }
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

// Draws what the open backdrop took, straight to the window.
void FlushOpen() {
    BackdropState& s = State();
    Replay(s.open.draws);
    s.open.draws.clear();
}

}  // namespace

void SetFastPaths(bool on) {
    State().fastPaths = on;
    if (!on) ForgetBackdrops();
}

bool FastPaths() { return State().fastPaths; }

void ClearWindow(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    BackdropState& s = State();
    SDL_SetRenderDrawColor(Renderer(), r, g, b, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(Renderer());
    s.clean = true;
    s.clear[0] = r;
    s.clear[1] = g;
    s.clear[2] = b;
}

void BeginBackdrop() {
    BackdropState& s = State();
    SDL_Renderer* r = Renderer();
    if (s.mode == Mode::Recording) FlushOpen();
    const bool compose = s.fastPaths && s.clean && r != nullptr && SoftwareRenderer(r) && DrawsOnWholeWindow(r);
    s.mode = compose ? Mode::Recording : Mode::Direct;
    s.open.renderer = r;
    s.open.width = 0;
    s.open.height = 0;
    if (compose) SDL_GetRendererOutputSize(r, &s.open.width, &s.open.height);
    std::memcpy(s.open.clear, s.clear, sizeof s.clear);
    s.open.draws.clear();
}

bool TakeIntoBackdrop(SDL_Texture* texture, const SDL_Rect& dst, double angle) {
    BackdropState& s = State();
    if (s.mode != Mode::Recording) {
        s.clean = false;
        return false;
    }
    Draw d;
    d.texture = texture;
    d.dst = dst;
    d.angle = angle;
    SDL_GetTextureAlphaMod(texture, &d.alpha);
    SDL_GetTextureColorMod(texture, &d.r, &d.g, &d.b);
    SDL_GetTextureBlendMode(texture, &d.blend);
    s.open.draws.push_back(d);
    return true;
}

void EndBackdrop() {
    BackdropState& s = State();
    const Mode mode = s.mode;
    s.mode = Mode::Idle;
    s.clean = false;
    if (mode != Mode::Recording) return;
    SDL_Renderer* r = Renderer();

    for (auto it = s.composed.begin(); it != s.composed.end(); ++it) {
        if (!(it->key == s.open)) continue;
        SDL_RenderCopy(r, it->picture, nullptr, nullptr);
        s.composed.splice(s.composed.begin(), s.composed, it);
        s.open.draws.clear();
        return;
    }

    // Drawn as it always is; the second time in a row the same backdrop is kept.
    Replay(s.open.draws);
    if (!(s.open == s.lastMissed)) {
        s.lastMissed = s.open;
        s.open.draws.clear();
        return;
    }
    if (SDL_Texture* picture = ReadBackWindow(r)) {
        if (s.composed.size() >= kMaxBackdrops) {
            DropPicture(s.composed.back());
            s.composed.pop_back();
        }
        s.composed.push_front(Composed{s.open, picture});
    }
    s.lastMissed = Key{};
    s.open.draws.clear();
}

void NoteDrawn() {
    BackdropState& s = State();
    s.clean = false;
    if (s.mode == Mode::Recording) {
        // Something else draws inside the bracket: keep the order, compose nothing.
        FlushOpen();
        s.mode = Mode::Direct;
    }
}

void ForgetBackdrops() {
    BackdropState& s = State();
    for (Composed& c : s.composed) DropPicture(c);
    s.composed.clear();
    s.lastMissed = Key{};
    s.open.draws.clear();
    s.mode = Mode::Idle;
    s.clean = false;
}

void ResetBackdrops() {
    ForgetBackdrops();
    State().fastPaths = FastPathsAtStart();
}

std::size_t BackdropCount() { return State().composed.size(); }

}  // namespace gfx
