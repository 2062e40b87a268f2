// The frame's draw list (gfx/draw.h).
//
//   the switch      the fast paths on or off
//   kept draws      one draw and what decides its pixels
//   backdrops       composed backdrop pictures (software renderer)
//   the target      which target a frame keeps, and laying on it whatever the renderer is set to
//   the list        the one state of the list: its phase, the frame, the frame on the target
//   changes         where this frame differs from the one on the target
//   laying          the base, the changes or the whole frame, and the damage they leave
//   the calls       what draw.h declares
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "gfx/canvas.h"
#include "gfx/draw.h"
#include "gfx/video.h"

namespace gfx {
namespace {

// ---- the switch -------------------------------------------------------------------------

// KORVANE_FAST_PATHS=0 starts the client with them off, to compare its cost.
bool FastPathsAtStart() {
    const char* env = std::getenv("KORVANE_FAST_PATHS");
    return env == nullptr || std::strcmp(env, "0") != 0;
}

bool& FastPathsOn() {
    static bool on = FastPathsAtStart();
    return on;
}

// ---- kept draws ---------------------------------------------------------------------------

// A frame whose changed places add up to more than this share of the target is laid
// whole: one clear and every draw cost less than many small put-backs.
constexpr double kWholeFrameShare = 0.5;
// A turned copy's pixels may reach a little past the turned rectangle's bounds.
constexpr int kTurnedMargin = 4;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
// More rectangles than this are put on the window as the one rectangle around them.
constexpr std::size_t kMaxDamageRects = 24;

enum class OpKind : std::uint8_t { Copy, Fill, Shape };

// One copy of a whole texture or a part of it: everything that decides the pixels it leaves.
struct Copy {
    SDL_Texture* texture = nullptr;
    SDL_Rect dst{};
    double angle = 0.0;
    Uint8 alpha = 255;
    Uint8 r = 255, g = 255, b = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The same destination, angle, modulation and blend mode, whatever the texture.
    bool SameLook(const Copy& o) const {
        return dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && angle == o.angle &&
               alpha == o.alpha && r == o.r && g == o.g && b == o.b && blend == o.blend;
    }
    bool operator==(const Copy& o) const { return texture == o.texture && SameLook(o); }
};

// One kept draw: everything that decides the pixels it leaves, and the rectangle
// those pixels lie in.
struct Op {
    OpKind kind = OpKind::Copy;
    Copy copy;                        // Copy
    std::uint64_t tag = 0;            // Copy: the texture's content tag, 0 when it has none
    bool owned = false;               // Copy: destroyed once the frame is laid
    bool hasSrc = false;              // Copy
    SDL_Rect src{};                   // Copy
    SDL_Rect rect{};                  // Fill
    SDL_Color colour{};               // Fill
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;   // Fill: the renderer's draw blend mode
    std::string key;                  // Shape
    std::function<void()> draw;       // Shape
    SDL_Rect bounds{};                // every pixel the draw may touch, inside the target
};

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Whether two draws leave the same pixels in the same place.
bool Same(const Op& a, const Op& b) {
    if (a.kind != b.kind || !SameRect(a.bounds, b.bounds)) return false;
    switch (a.kind) {
        case OpKind::Copy:
            // Textures are told apart by their content tag, not their address.
            return a.tag != 0 && a.tag == b.tag && a.hasSrc == b.hasSrc && (!a.hasSrc || SameRect(a.src, b.src)) &&
                   a.copy.SameLook(b.copy);
        case OpKind::Fill:
            return SameRect(a.rect, b.rect) && a.colour.r == b.colour.r && a.colour.g == b.colour.g &&
                   a.colour.b == b.colour.b && a.colour.a == b.colour.a && a.blend == b.blend;
        case OpKind::Shape: return !a.key.empty() && a.key == b.key;
    }
    return false;
}

// What a frame is laid on: the renderer, its target and size, the clear colour and
// the backdrop's copies in order. Two frames on the same base differ only in their draws.
struct Base {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;    // the canvas, or nullptr for the window itself
    int width = 0;
    int height = 0;
    Uint8 clear[3] = {0, 0, 0};
    std::vector<Copy> draws;
    bool operator==(const Base& o) const {
        return renderer == o.renderer && target == o.target && width == o.width && height == o.height &&
               std::memcmp(clear, o.clear, sizeof clear) == 0 && draws == o.draws;
    }
};

// A frame as the list keeps it.
struct Frame {
    Base base;
    std::vector<Op> ops;              // the draws after the backdrop, in order
};

// ---- backdrops ------------------------------------------------------------------------------

// On the software renderer a full-window picture blended at alpha 250 costs about four
// opaque copies; what a backdrop holds is fixed by its base alone, so it is read back
// from the target the second time the same base is laid and copied in its place from
// then on: the same pixels, byte for byte.
struct Composed {
    Base base;
    SDL_Texture* picture = nullptr;   // opaque, the target's size, copied without blending
};

struct Backdrops {
    Base lastMissed;                  // the last base laid without a picture: composed when it repeats
    std::list<Composed> composed;     // most recently used first, at most kMaxBackdrops
};

Backdrops& TheBackdrops() {
    static Backdrops state;
    return state;
}

// Reads what the target holds now (the clear and the backdrop's draws, nothing else)
// into an opaque texture.
SDL_Texture* ReadBackTarget(SDL_Renderer* r, int w, int h) {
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

// The composed picture of base, now the most recently used one; nullptr when none.
SDL_Texture* FindBackdrop(const Base& base) {
    Backdrops& s = TheBackdrops();
    for (auto it = s.composed.begin(); it != s.composed.end(); ++it) {
        if (!(it->base == base)) continue;
        s.composed.splice(s.composed.begin(), s.composed, it);
        return s.composed.front().picture;
    }
    return nullptr;
}

// Called once base has been laid draw by draw on a freshly cleared target with nothing
// else over it: the second time in a row, the target is read back into its picture.
void NoteBackdropLaid(const Base& base) {
    Backdrops& s = TheBackdrops();
    if (!(base == s.lastMissed)) {
        s.lastMissed = base;
        return;
    }
    if (SDL_Texture* picture = ReadBackTarget(base.renderer, base.width, base.height)) {
        if (s.composed.size() >= kMaxBackdrops) {
            SDL_DestroyTexture(s.composed.back().picture);
            s.composed.pop_back();
        }
        s.composed.push_front(Composed{base, picture});
    }
    s.lastMissed = Base{};
}

void DropBackdrops() {
    Backdrops& s = TheBackdrops();
    for (Composed& c : s.composed) {
        if (c.picture) SDL_DestroyTexture(c.picture);
    }
    s.composed.clear();
    s.lastMissed = Base{};
}

// ---- the target -------------------------------------------------------------------------

bool IsSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Whether the renderer draws on the whole of its target: no clip, viewport or scale.
bool DrawsOnWhole(SDL_Renderer* r) {
    if (SDL_RenderIsClipEnabled(r)) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return false;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(r, &viewport);
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(r, &sx, &sy);
    return viewport.x == 0 && viewport.y == 0 && viewport.w == w && viewport.h == h && sx == 1.0f && sy == 1.0f;
}

// Whether a frame started now can be kept: the target keeps its pixels from frame to
// frame (the canvas, or the window of a software renderer; a hardware renderer's window
// is undefined after each present) and is drawn on whole.
bool KeepsFrameOn(SDL_Renderer* r) {
    if (r == nullptr || !FastPathsOn()) return false;
    SDL_Texture* target = SDL_GetRenderTarget(r);
    const bool keepsPixels = target != nullptr ? target == CanvasTexture() : IsSoftware(r);
    return keepsPixels && DrawsOnWhole(r);
}

// While it lives, the renderer draws on the frame's target as a whole, whatever a
// caller set it to; the caller's target, viewport, clip and scale come back after.
class OnFrameTarget {
public:
    OnFrameTarget(SDL_Renderer* r, SDL_Texture* target) : r_(r) {
        changed_ = SDL_GetRenderTarget(r) != target || !DrawsOnWhole(r);
        if (!changed_) return;
        saved_ = SDL_GetRenderTarget(r);
        SDL_RenderGetViewport(r, &viewport_);
        clip_ = SDL_RenderIsClipEnabled(r);
        SDL_RenderGetClipRect(r, &clipRect_);
        SDL_RenderGetScale(r, &sx_, &sy_);
        SDL_SetRenderTarget(r, target);
        SDL_RenderSetViewport(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_RenderSetScale(r, 1.0f, 1.0f);
    }
    ~OnFrameTarget() {
        if (!changed_) return;
        SDL_SetRenderTarget(r_, saved_);
        SDL_RenderSetViewport(r_, &viewport_);
        SDL_RenderSetClipRect(r_, clip_ ? &clipRect_ : nullptr);
        SDL_RenderSetScale(r_, sx_, sy_);
    }
    OnFrameTarget(const OnFrameTarget&) = delete;
    OnFrameTarget& operator=(const OnFrameTarget&) = delete;

private:
    SDL_Renderer* r_;
    bool changed_ = false;
    SDL_Texture* saved_ = nullptr;
    SDL_Rect viewport_{};
    bool clip_ = false;
    SDL_Rect clipRect_{};
    float sx_ = 1.0f, sy_ = 1.0f;
};

// ---- the list ------------------------------------------------------------------------------

enum class Phase : std::uint8_t {
    Closed,     // no frame open: every draw goes to the target at once
    Backdrop,   // right after the clear, inside BeginBackdrop: whole-texture copies make the base
    Keeping,    // the frame's draws are kept; nothing of the frame is on the target yet
    Flushed,    // the base and the draws kept so far are on the target (a read, a texture going)
    Mixed,      // a draw went to the frame's target outside the list: laid as it comes, shown whole
};

struct ListState {
    Phase phase = Phase::Closed;
    Frame now;                        // the frame being drawn
    std::size_t laid = 0;             // of now.ops, the draws a flush has laid
    std::optional<Frame> onTarget;    // what the target holds, when it is exactly a laid frame
    Damage damage;                    // what changed on the target since the last present
    std::optional<std::uint32_t> redrawAt;   // the earliest RedrawAt of the frame being drawn

    LastFrame last;
    std::atomic<std::uint64_t> nextTag{1};
};

ListState& List() {
    static ListState state;
    return state;
}

bool Open() { return List().phase != Phase::Closed; }

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect TargetRect() {
    const Base& b = List().now.base;
    return SDL_Rect{0, 0, b.width, b.height};
}

// The rectangle a copy may touch: its destination, or the bounds of it turned about
// its centre.
SDL_Rect CopyBounds(const SDL_Rect& dst, double angle) {
    if (angle == 0.0) return Intersection(dst, TargetRect());
    const double cx = dst.x + dst.w / 2.0;
    const double cy = dst.y + dst.h / 2.0;
    const double c = std::fabs(std::cos(angle * kDegreesToRadians));
    const double s = std::fabs(std::sin(angle * kDegreesToRadians));
    const double hw = (dst.w * c + dst.h * s) / 2.0;
    const double hh = (dst.w * s + dst.h * c) / 2.0;
    const int x0 = static_cast<int>(std::floor(cx - hw)) - kTurnedMargin;
    const int y0 = static_cast<int>(std::floor(cy - hh)) - kTurnedMargin;
    const int x1 = static_cast<int>(std::ceil(cx + hw)) + kTurnedMargin;
    const int y1 = static_cast<int>(std::ceil(cy + hh)) + kTurnedMargin;
    return Intersection(SDL_Rect{x0, y0, x1 - x0, y1 - y0}, TargetRect());
}

std::uint64_t TagOf(SDL_Texture* t) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(t)));
}

// The target changed where the list cannot say: the next present shows it whole, and
// the next frame is laid whole.
void TargetUnknown() {
    ListState& s = List();
    s.onTarget.reset();
    s.damage.whole = true;
    s.damage.rects.clear();
}

void AddDamage(const SDL_Rect& r) {
    Damage& d = List().damage;
    if (d.whole || Empty(r)) return;
    d.rects.push_back(r);
}

// Merges overlapping rectangles, so no pixel is put on the window twice; past
// kMaxDamageRects they become the one rectangle around them all.
void MergeDamage(Damage& d) {
    if (d.whole) {
        d.rects.clear();
        return;
    }
    std::vector<SDL_Rect>& rects = d.rects;
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (!SDL_HasIntersection(&rects[i], &rects[j])) continue;
                SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
        }
    }
    if (rects.size() > kMaxDamageRects) {
        SDL_Rect all = rects[0];
        for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
        rects.assign(1, all);
    }
}

// ---- laying ---------------------------------------------------------------------------------

void CopyNow(SDL_Renderer* ren, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst, double angle) {
    if (angle == 0.0) SDL_RenderCopy(ren, t, src, &dst);
    else SDL_RenderCopyEx(ren, t, src, &dst, angle, nullptr, SDL_FLIP_NONE);
}

// A kept copy, with the modulation and blend mode its texture had when it was drawn.
void LayCopy(SDL_Renderer* ren, const Copy& d, const SDL_Rect* src) {
    SDL_SetTextureBlendMode(d.texture, d.blend);
    SDL_SetTextureColorMod(d.texture, d.r, d.g, d.b);
    SDL_SetTextureAlphaMod(d.texture, d.alpha);
    CopyNow(ren, d.texture, src, d.dst, d.angle);
}

void FillNow(SDL_Renderer* ren, const SDL_Rect& rect, SDL_Color c) {
    SDL_SetRenderDrawColor(ren, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(ren, &rect);
}

void ShapeNow(SDL_Renderer* ren, const std::function<void()>& draw) {
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawColor(ren, &r, &g, &b, &a);
    SDL_GetRenderDrawBlendMode(ren, &blend);
    draw();
    SDL_SetRenderDrawColor(ren, r, g, b, a);
    SDL_SetRenderDrawBlendMode(ren, blend);
}

void Lay(SDL_Renderer* ren, const Op& op) {
    switch (op.kind) {
        case OpKind::Copy: LayCopy(ren, op.copy, op.hasSrc ? &op.src : nullptr); break;
        case OpKind::Fill:
            SDL_SetRenderDrawBlendMode(ren, op.blend);
            FillNow(ren, op.rect, op.colour);
            break;
        case OpKind::Shape: ShapeNow(ren, op.draw); break;
    }
}

// What the textures and the renderer hold while the draws are only kept: laying them
// changes it, and the draws of later frames read it, so it is put back after.
struct HeldState {
    struct TextureMods {
        SDL_Texture* texture;
        Uint8 alpha, r, g, b;
        SDL_BlendMode blend;
    };
    std::vector<TextureMods> textures;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;

    void Take(SDL_Renderer* ren, const std::vector<Op>& ops, const std::vector<Copy>& base) {
        SDL_GetRenderDrawColor(ren, &r, &g, &b, &a);
        SDL_GetRenderDrawBlendMode(ren, &blend);
        auto add = [&](SDL_Texture* t) {
            for (const TextureMods& m : textures) {
                if (m.texture == t) return;
            }
            TextureMods m{t, 255, 255, 255, 255, SDL_BLENDMODE_BLEND};
            SDL_GetTextureAlphaMod(t, &m.alpha);
            SDL_GetTextureColorMod(t, &m.r, &m.g, &m.b);
            SDL_GetTextureBlendMode(t, &m.blend);
            textures.push_back(m);
        };
        for (const Op& op : ops) {
            if (op.kind == OpKind::Copy) add(op.copy.texture);
        }
        for (const Copy& d : base) add(d.texture);
    }
    void PutBack(SDL_Renderer* ren) const {
        for (const TextureMods& m : textures) {
            SDL_SetTextureAlphaMod(m.texture, m.alpha);
            SDL_SetTextureColorMod(m.texture, m.r, m.g, m.b);
            SDL_SetTextureBlendMode(m.texture, m.blend);
        }
        SDL_SetRenderDrawColor(ren, r, g, b, a);
        SDL_SetRenderDrawBlendMode(ren, blend);
    }
};

// ---- changes --------------------------------------------------------------------------------

// The places where this frame differs from the one on the target, grown until every
// draw touching them lies wholly inside: which draws to lay again, and where to put
// the base back. False when the changes are too large to be worth it.
bool FindChanges(const std::vector<Op>& now, const std::vector<Op>& before, std::vector<SDL_Rect>& places,
                 std::vector<char>& again, long long& area) {
    again.assign(now.size(), 0);
    auto add = [&](const SDL_Rect& r) {
        if (Empty(r)) return;
        places.push_back(r);
        area += static_cast<long long>(r.w) * r.h;
    };
    // Draws are matched in order: index by index when the counts agree, else by the
    // longest equal start and end. Any matching in order keeps every pixel outside the
    // changed places what it was.
    if (now.size() == before.size()) {
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (Same(now[i], before[i])) continue;
            again[i] = 1;
            add(now[i].bounds);
            add(before[i].bounds);
        }
    } else {
        const std::size_t shorter = std::min(now.size(), before.size());
        std::size_t head = 0;
        while (head < shorter && Same(now[head], before[head])) ++head;
        std::size_t tail = 0;
        while (tail < shorter - head && Same(now[now.size() - 1 - tail], before[before.size() - 1 - tail])) ++tail;
        for (std::size_t i = head; i < now.size() - tail; ++i) {
            again[i] = 1;
            add(now[i].bounds);
        }
        for (std::size_t i = head; i < before.size() - tail; ++i) add(before[i].bounds);
    }
    const SDL_Rect whole = TargetRect();
    const long long target = static_cast<long long>(whole.w) * whole.h;
    bool grew = true;
    while (grew) {
        grew = false;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (again[i] || Empty(now[i].bounds)) continue;
            for (const SDL_Rect& p : places) {
                if (!SDL_HasIntersection(&now[i].bounds, &p)) continue;
                again[i] = 1;
                add(now[i].bounds);
                grew = true;
                break;
            }
        }
        if (area > target * kWholeFrameShare) return false;
    }
    return true;
}

// Puts place back to the frame's base: from the composed picture, the clear colour, or
// (where there is no picture: a renderer that blends in hardware) the clear colour and
// the backdrop's draws clipped to the place, which leave inside it exactly the pixels
// they leave on the whole target.
void RestoreBase(SDL_Renderer* ren, const Base& base, SDL_Texture* picture, const SDL_Rect& place) {
    if (picture) {
        SDL_RenderCopy(ren, picture, &place, &place);
        return;
    }
    SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
    FillNow(ren, place, SDL_Color{base.clear[0], base.clear[1], base.clear[2], SDL_ALPHA_OPAQUE});
    if (base.draws.empty()) return;
    SDL_RenderSetClipRect(ren, &place);
    for (const Copy& d : base.draws) LayCopy(ren, d, nullptr);
    SDL_RenderSetClipRect(ren, nullptr);
}

// Lays the base and the kept draws not laid yet, on the frame's target: only the
// changes when the target holds a laid frame on the same base, else everything.
void LayKept() {
    ListState& s = List();
    SDL_Renderer* ren = s.now.base.renderer;
    if (ren == nullptr) return;
    const OnFrameTarget onTarget(ren, s.now.base.target);
    HeldState held;
    held.Take(ren, s.now.ops, s.now.base.draws);

    if (s.phase == Phase::Flushed || s.phase == Phase::Mixed) {
        for (std::size_t i = s.laid; i < s.now.ops.size(); ++i) {
            Lay(ren, s.now.ops[i]);
            AddDamage(s.now.ops[i].bounds);
        }
        s.last.drawnAgain += s.now.ops.size() - s.laid;
    } else {
        const Base& base = s.now.base;
        // Software blending costs a loop over every pixel: its backdrops are composed.
        // A renderer that blends in hardware lays their draws again where needed.
        const bool composes = IsSoftware(ren);
        SDL_Texture* picture = composes && !base.draws.empty() ? FindBackdrop(base) : nullptr;
        const bool restorable = !composes || base.draws.empty() || picture != nullptr;
        std::vector<SDL_Rect> places;
        std::vector<char> again;
        long long area = 0;
        if (s.onTarget && restorable && base == s.onTarget->base &&
            FindChanges(s.now.ops, s.onTarget->ops, places, again, area)) {
            for (const SDL_Rect& p : places) {
                RestoreBase(ren, base, picture, p);
                AddDamage(p);
            }
            std::size_t n = 0;
            for (std::size_t i = 0; i < s.now.ops.size(); ++i) {
                if (!again[i]) continue;
                Lay(ren, s.now.ops[i]);
                ++n;
            }
            s.last = LastFrame{FrameLaid::Changes, s.now.ops.size(), n, area, false, std::nullopt};
        } else {
            SDL_SetRenderDrawColor(ren, base.clear[0], base.clear[1], base.clear[2], SDL_ALPHA_OPAQUE);
            SDL_RenderClear(ren);
            if (picture) {
                SDL_RenderCopy(ren, picture, nullptr, nullptr);
            } else if (!base.draws.empty()) {
                for (const Copy& d : base.draws) LayCopy(ren, d, nullptr);
                if (composes) NoteBackdropLaid(base);
            }
            for (const Op& op : s.now.ops) Lay(ren, op);
            s.damage.whole = true;
            s.last = LastFrame{FrameLaid::Whole, s.now.ops.size(), s.now.ops.size(),
                               static_cast<long long>(base.width) * base.height, true, std::nullopt};
        }
        s.phase = Phase::Flushed;
    }
    s.laid = s.now.ops.size();
    held.PutBack(ren);
}

void DestroyOwned(std::vector<Op>& ops) {
    for (Op& op : ops) {
        if (op.owned && op.copy.texture) SDL_DestroyTexture(op.copy.texture);
        op.owned = false;
        op.copy.texture = nullptr;
        op.draw = nullptr;
    }
}

// Whether a draw asked for now may be kept: a frame is open and the renderer still
// draws on its target as a whole. Otherwise the draws kept so far are laid and the
// draw goes to whatever the renderer is set to at once; on the frame's own target that
// makes the frame one the list cannot mend.
bool KeepThisDraw(SDL_Renderer* ren) {
    ListState& s = List();
    if (!Open()) return false;
    if (SDL_GetRenderTarget(ren) == s.now.base.target && DrawsOnWhole(ren)) return true;
    LayKept();
    if (SDL_GetRenderTarget(ren) == s.now.base.target) s.phase = Phase::Mixed;
    return false;
}

// A draw that went to the target at once: when no frame is open, what the target
// holds is no longer a frame of the list.
void DrawnAtOnce() {
    if (!Open()) TargetUnknown();
}

void Keep(Op op) {
    ListState& s = List();
    if (s.phase == Phase::Backdrop) s.phase = Phase::Keeping;
    s.now.ops.push_back(std::move(op));
}

}  // namespace

// ---- the calls -------------------------------------------------------------------------------

void SetFastPaths(bool on) {
    FastPathsOn() = on;
    if (!on) DropBackdrops();
    ForgetDrawnFrame();
}

bool FastPaths() { return FastPathsOn(); }

void ClearWindow(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ListState& s = List();
    SDL_Renderer* ren = Renderer();
    if (Open()) {
        // A frame that was never presented: a flush may have laid part of it.
        if (s.phase == Phase::Flushed || s.phase == Phase::Mixed) TargetUnknown();
        DestroyOwned(s.now.ops);
        s.now.ops.clear();
        s.phase = Phase::Closed;
    }
    s.redrawAt.reset();
    SDL_SetRenderDrawColor(ren, r, g, b, SDL_ALPHA_OPAQUE);
    if (!KeepsFrameOn(ren)) {
        SDL_RenderClear(ren);
        TargetUnknown();
        s.last = LastFrame{};
        return;
    }
    s.phase = Phase::Keeping;
    s.laid = 0;
    s.now = Frame{};
    s.now.base.renderer = ren;
    s.now.base.target = SDL_GetRenderTarget(ren);
    SDL_GetRendererOutputSize(ren, &s.now.base.width, &s.now.base.height);
    s.now.base.clear[0] = r;
    s.now.base.clear[1] = g;
    s.now.base.clear[2] = b;
}

void BeginBackdrop() {
    ListState& s = List();
    if (s.phase == Phase::Keeping && s.now.ops.empty() && s.now.base.draws.empty()) s.phase = Phase::Backdrop;
}

void EndBackdrop() {
    ListState& s = List();
    if (s.phase == Phase::Backdrop) s.phase = Phase::Keeping;
}

void DrawTexture(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, double angle) {
    if (texture == nullptr) return;
    ListState& s = List();
    SDL_Renderer* ren = Renderer();
    if (!KeepThisDraw(ren)) {
        CopyNow(ren, texture, src, dst, angle);
        DrawnAtOnce();
        return;
    }
    Copy copy{texture, dst, angle};
    SDL_GetTextureAlphaMod(texture, &copy.alpha);
    SDL_GetTextureColorMod(texture, &copy.r, &copy.g, &copy.b);
    SDL_GetTextureBlendMode(texture, &copy.blend);
    if (s.phase == Phase::Backdrop && src == nullptr) {
        s.now.base.draws.push_back(copy);
        return;
    }
    Op op;
    op.kind = OpKind::Copy;
    op.copy = copy;
    op.tag = TagOf(texture);
    op.hasSrc = src != nullptr;
    if (src) op.src = *src;
    op.bounds = CopyBounds(dst, angle);
    Keep(std::move(op));
}

void DrawOwnedTexture(SDL_Texture* texture, const SDL_Rect& dst) {
    if (texture == nullptr) return;
    ListState& s = List();
    if (!KeepThisDraw(Renderer())) {
        CopyNow(Renderer(), texture, nullptr, dst, 0.0);
        DrawnAtOnce();
        SDL_DestroyTexture(texture);
        return;
    }
    if (s.phase == Phase::Backdrop) s.phase = Phase::Keeping;
    DrawTexture(texture, nullptr, dst);
    s.now.ops.back().owned = true;
}

void FillRect(const SDL_Rect& rect, SDL_Color colour) {
    SDL_Renderer* ren = Renderer();
    if (!KeepThisDraw(ren)) {
        FillNow(ren, rect, colour);
        DrawnAtOnce();
        return;
    }
    Op op;
    op.kind = OpKind::Fill;
    op.rect = rect;
    op.colour = colour;
    SDL_GetRenderDrawBlendMode(ren, &op.blend);
    op.bounds = Empty(rect) ? SDL_Rect{0, 0, 0, 0} : Intersection(rect, TargetRect());
    // The draw colour is left as a fill at once would leave it.
    SDL_SetRenderDrawColor(ren, colour.r, colour.g, colour.b, colour.a);
    Keep(std::move(op));
}

void DrawShape(const SDL_Rect& bounds, std::string key, const std::function<void()>& draw) {
    SDL_Renderer* ren = Renderer();
    if (!KeepThisDraw(ren)) {
        ShapeNow(ren, draw);
        DrawnAtOnce();
        return;
    }
    Op op;
    op.kind = OpKind::Shape;
    op.key = std::move(key);
    op.draw = draw;
    op.bounds = Intersection(bounds, TargetRect());
    Keep(std::move(op));
}

int ReadPixels(const SDL_Rect* rect, std::uint32_t format, void* pixels, int pitch) {
    FlushDraws();
    return SDL_RenderReadPixels(Renderer(), rect, format, pixels, pitch);
}

void FlushDraws() {
    if (Open()) LayKept();
}

void FinishFrame() {
    ListState& s = List();
    if (!Open()) {
        s.last = LastFrame{};
        s.last.redrawAt = s.redrawAt;
        return;
    }
    LayKept();
    DestroyOwned(s.now.ops);
    if (s.phase == Phase::Mixed) {
        TargetUnknown();
    } else {
        s.onTarget = std::move(s.now);
    }
    s.now = Frame{};
    s.phase = Phase::Closed;
    s.last.changed = s.damage.Any();
    s.last.redrawAt = s.redrawAt;
}

void RedrawAt(std::uint32_t tickMs) {
    ListState& s = List();
    // The earliest of the frame's moments, on a clock that wraps.
    if (!s.redrawAt || static_cast<std::int32_t>(tickMs - *s.redrawAt) < 0) s.redrawAt = tickMs;
}

void ForgetDrawnFrame() { TargetUnknown(); }

void ForgetBackdrops() {
    DropBackdrops();
    // A frame laid on a forgotten picture cannot be mended from it.
    ForgetDrawnFrame();
}

std::size_t BackdropCount() { return TheBackdrops().composed.size(); }

void ResetDrawList() {
    ListState& s = List();
    DestroyOwned(s.now.ops);
    s.now = Frame{};
    s.phase = Phase::Closed;
    s.laid = 0;
    s.redrawAt.reset();
    s.last = LastFrame{};
    DropBackdrops();
    FastPathsOn() = FastPathsAtStart();
    TargetUnknown();
}

void TagTexture(SDL_Texture* texture) {
    if (texture != nullptr && TagOf(texture) == 0) TagTextureAs(texture, NewTextureTag());
}

void TagTextureAs(SDL_Texture* texture, std::uint64_t tag) {
    if (texture != nullptr) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(tag)));
}

std::uint64_t NewTextureTag() { return List().nextTag.fetch_add(1); }

LastFrame LastFrameLaid() { return List().last; }

Damage TakeDamage() {
    ListState& s = List();
    Damage d = std::move(s.damage);
    s.damage = Damage{};
    MergeDamage(d);
    return d;
}

}  // namespace gfx
