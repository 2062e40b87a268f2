#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/backdrop.h"
#include "gfx/draw.h"
#include "gfx/video.h"

namespace gfx {
namespace {

// A frame whose changed places add up to more than this share of the window is laid
// whole: one clear and every draw cost less than many small put-backs.
constexpr double kWholeFrameShare = 0.5;
// A turned copy's pixels may reach a little past the turned rectangle's bounds.
constexpr int kTurnedMargin = 4;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

enum class OpKind : std::uint8_t { Copy, Fill, Shape };

// One kept draw: everything that decides the pixels it leaves, and the rectangle
// those pixels lie in.
struct Op {
    OpKind kind = OpKind::Copy;
    BackdropDraw copy;                // Copy: texture, destination, angle, modulation, blend mode
    std::uint64_t tag = 0;            // Copy: the texture's content tag, 0 when it has none
    bool owned = false;               // Copy: destroyed once the frame is laid
    bool hasSrc = false;              // Copy
    SDL_Rect src{};                   // Copy
    SDL_Rect rect{};                  // Fill
    SDL_Color colour{};               // Fill
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;   // Fill: the renderer's draw blend mode
    std::string key;                  // Shape
    std::function<void()> draw;       // Shape
    SDL_Rect bounds{};                // every pixel the draw may touch, inside the window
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

struct ListState {
    bool open = false;                // a frame's draws are being kept
    bool recordingBackdrop = false;   // copies go into the base
    bool baseLaid = false;            // a flush has laid the base already
    std::size_t laid = 0;             // draws a flush has laid already
    BackdropKey base;                 // the clear colour and the backdrop's draws
    std::vector<Op> ops;              // the frame's other draws, in order

    bool windowKnown = false;         // the window holds exactly prevBase and prev
    BackdropKey prevBase;
    std::vector<Op> prev;

    LastFrame last;
    std::atomic<std::uint64_t> nextTag{1};
};

ListState& List() {
    static ListState state;
    return state;
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect WindowRect() {
    const ListState& s = List();
    return SDL_Rect{0, 0, s.base.width, s.base.height};
}

// The rectangle a copy may touch: its destination, or the bounds of it turned about
// its centre.
SDL_Rect CopyBounds(const SDL_Rect& dst, double angle) {
    if (angle == 0.0) return Intersection(dst, WindowRect());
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
    return Intersection(SDL_Rect{x0, y0, x1 - x0, y1 - y0}, WindowRect());
}

std::uint64_t TagOf(SDL_Texture* t) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(t)));
}

void CopyNow(SDL_Renderer* ren, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect& dst, double angle) {
    if (angle == 0.0) SDL_RenderCopy(ren, t, src, &dst);
    else SDL_RenderCopyEx(ren, t, src, &dst, angle, nullptr, SDL_FLIP_NONE);
}

// A kept copy, with the modulation and blend mode its texture had when it was drawn.
void LayCopy(SDL_Renderer* ren, const BackdropDraw& d, const SDL_Rect* src) {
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

    void Take(SDL_Renderer* ren, const std::vector<Op>& ops, const std::vector<BackdropDraw>& base) {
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
        for (const BackdropDraw& d : base) add(d.texture);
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

// The places where this frame differs from the one on the window, grown until every
// draw touching them lies wholly inside: which draws to lay again, and where to put
// the base back. False when the changes are too large to be worth it.
bool FindChanges(std::vector<SDL_Rect>& places, std::vector<char>& again, long long& area) {
    const ListState& s = List();
    const std::vector<Op>& now = s.ops;
    const std::vector<Op>& before = s.prev;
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
    const long long window = static_cast<long long>(s.base.width) * s.base.height;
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
        if (area > window * kWholeFrameShare) return false;
    }
    return true;
}

// Lays the base and the kept draws not laid yet: only the changes when the window
// holds the last frame on the same base, else everything.
void LayKept() {
    ListState& s = List();
    SDL_Renderer* ren = Renderer();
    s.recordingBackdrop = false;
    HeldState held;
    held.Take(ren, s.ops, s.base.draws);

    if (s.baseLaid) {
        for (std::size_t i = s.laid; i < s.ops.size(); ++i) Lay(ren, s.ops[i]);
        s.last.drawnAgain += s.ops.size() - s.laid;
    } else {
        SDL_Texture* picture = s.base.draws.empty() ? nullptr : FindBackdrop(s.base);
        const bool restorable = s.base.draws.empty() || picture != nullptr;
        std::vector<SDL_Rect> places;
        std::vector<char> again;
        long long area = 0;
        if (s.windowKnown && restorable && s.base == s.prevBase && FindChanges(places, again, area)) {
            for (const SDL_Rect& p : places) {
                if (picture) {
                    SDL_RenderCopy(ren, picture, &p, &p);
                } else {
                    SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
                    FillNow(ren, p, SDL_Color{s.base.clear[0], s.base.clear[1], s.base.clear[2], SDL_ALPHA_OPAQUE});
                }
            }
            std::size_t n = 0;
            for (std::size_t i = 0; i < s.ops.size(); ++i) {
                if (!again[i]) continue;
                Lay(ren, s.ops[i]);
                ++n;
            }
            s.last = LastFrame{FrameLaid::Changes, s.ops.size(), n, area};
        } else {
            SDL_SetRenderDrawColor(ren, s.base.clear[0], s.base.clear[1], s.base.clear[2], SDL_ALPHA_OPAQUE);
            SDL_RenderClear(ren);
            if (picture) {
                SDL_RenderCopy(ren, picture, nullptr, nullptr);
            } else if (!s.base.draws.empty()) {
                for (const BackdropDraw& d : s.base.draws) LayCopy(ren, d, nullptr);
                NoteBackdropLaid(s.base);
            }
            for (const Op& op : s.ops) Lay(ren, op);
            s.last = LastFrame{FrameLaid::Whole, s.ops.size(), s.ops.size(),
                               static_cast<long long>(s.base.width) * s.base.height};
        }
        s.baseLaid = true;
    }
    s.laid = s.ops.size();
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

// A draw outside a kept frame goes to the window at once: what the window holds is no
// longer a frame of the list.
void DrawnOutsideList() {
    ListState& s = List();
    s.windowKnown = false;
    s.prev.clear();
}

void Keep(Op op) {
    ListState& s = List();
    s.recordingBackdrop = false;
    s.ops.push_back(std::move(op));
}

}  // namespace

void ClearWindow(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ListState& s = List();
    SDL_Renderer* ren = Renderer();
    if (s.open) {
        // A frame that was never presented: a flush may have laid part of it.
        if (s.baseLaid) DrawnOutsideList();
        DestroyOwned(s.ops);
        s.ops.clear();
        s.open = false;
    }
    SDL_SetRenderDrawColor(ren, r, g, b, SDL_ALPHA_OPAQUE);
    if (!FastPaths() || !ComposesOn(ren)) {
        SDL_RenderClear(ren);
        DrawnOutsideList();
        s.last = LastFrame{};
        return;
    }
    s.open = true;
    s.recordingBackdrop = false;
    s.baseLaid = false;
    s.laid = 0;
    s.base = BackdropKey{};
    s.base.renderer = ren;
    s.base.target = SDL_GetRenderTarget(ren);
    SDL_GetRendererOutputSize(ren, &s.base.width, &s.base.height);
    s.base.clear[0] = r;
    s.base.clear[1] = g;
    s.base.clear[2] = b;
}

void BeginBackdrop() {
    ListState& s = List();
    s.recordingBackdrop = s.open && !s.baseLaid && s.ops.empty() && s.base.draws.empty();
}

void EndBackdrop() { List().recordingBackdrop = false; }

void DrawTexture(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, double angle) {
    if (texture == nullptr) return;
    ListState& s = List();
    if (!s.open) {
        CopyNow(Renderer(), texture, src, dst, angle);
        DrawnOutsideList();
        return;
    }
    BackdropDraw copy{texture, dst, angle};
    SDL_GetTextureAlphaMod(texture, &copy.alpha);
    SDL_GetTextureColorMod(texture, &copy.r, &copy.g, &copy.b);
    SDL_GetTextureBlendMode(texture, &copy.blend);
    if (s.recordingBackdrop && src == nullptr) {
        s.base.draws.push_back(copy);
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
    if (!s.open) {
        DrawTexture(texture, nullptr, dst);
        SDL_DestroyTexture(texture);
        return;
    }
    s.recordingBackdrop = false;
    DrawTexture(texture, nullptr, dst);
    s.ops.back().owned = true;
}

void FillRect(const SDL_Rect& rect, SDL_Color colour) {
    ListState& s = List();
    SDL_Renderer* ren = Renderer();
    if (!s.open) {
        FillNow(ren, rect, colour);
        DrawnOutsideList();
        return;
    }
    Op op;
    op.kind = OpKind::Fill;
    op.rect = rect;
    op.colour = colour;
    SDL_GetRenderDrawBlendMode(ren, &op.blend);
    op.bounds = Empty(rect) ? SDL_Rect{0, 0, 0, 0} : Intersection(rect, WindowRect());
    // The draw colour is left as a fill at once would leave it.
    SDL_SetRenderDrawColor(ren, colour.r, colour.g, colour.b, colour.a);
    Keep(std::move(op));
}

void DrawShape(const SDL_Rect& bounds, std::string key, const std::function<void()>& draw) {
    ListState& s = List();
    if (!s.open) {
        ShapeNow(Renderer(), draw);
        DrawnOutsideList();
        return;
    }
    Op op;
    op.kind = OpKind::Shape;
    op.key = std::move(key);
    op.draw = draw;
    op.bounds = Intersection(bounds, WindowRect());
    Keep(std::move(op));
}

int ReadPixels(const SDL_Rect* rect, std::uint32_t format, void* pixels, int pitch) {
    FlushDraws();
    return SDL_RenderReadPixels(Renderer(), rect, format, pixels, pitch);
}

void FlushDraws() {
    if (List().open) LayKept();
}

void FinishFrame() {
    ListState& s = List();
    if (!s.open) {
        s.last = LastFrame{};
        return;
    }
    LayKept();
    DestroyOwned(s.ops);
    s.prev = std::move(s.ops);
    s.ops.clear();
    s.prevBase = s.base;
    s.windowKnown = true;
    s.open = false;
}

void ForgetDrawnFrame() { DrawnOutsideList(); }

void ResetDrawList() {
    ListState& s = List();
    DestroyOwned(s.ops);
    s.ops.clear();
    s.open = false;
    s.recordingBackdrop = false;
    s.baseLaid = false;
    s.laid = 0;
    s.base = BackdropKey{};
    s.prevBase = BackdropKey{};
    s.last = LastFrame{};
    DrawnOutsideList();
}

void TagTexture(SDL_Texture* texture) {
    if (texture != nullptr && TagOf(texture) == 0) TagTextureAs(texture, NewTextureTag());
}

void TagTextureAs(SDL_Texture* texture, std::uint64_t tag) {
    if (texture != nullptr) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(tag)));
}

std::uint64_t NewTextureTag() { return List().nextTag.fetch_add(1); }

LastFrame LastFrameLaid() { return List().last; }

}  // namespace gfx

