#include "table/meld_layout.h"

#include <algorithm>
#include <cmath>

namespace table {
namespace {

constexpr float kGap = 0.12f;              // between melds and around reserved boxes, in card widths
constexpr float kOpenScales[] = {1.0f, 0.85f};
constexpr float kFoldedScales[] = {1.0f, 0.85f, 0.7f, 0.55f, 0.45f, 0.35f};

// Work along a seat's melds: "along" runs with a meld's cards (x for the own row, y
// for a side column), "across" from the seat's edge inwards.
struct Frame {
    SeatSide side;
    Box area;
    // A box from along/across coordinates: along from a0 over length, across from the
    // seat's edge c0 over thickness.
    Box ToBox(float a0, float length, float c0, float thickness) const {
        switch (side) {
            case SeatSide::Left: return {area.x + c0, a0, thickness, length};
            case SeatSide::Right: return {area.Right() - c0 - thickness, a0, thickness, length};
            default: return {a0, area.Bottom() - c0 - thickness, length, thickness};
        }
    }
    float AlongStart() const { return side == SeatSide::Local || side == SeatSide::None ? area.x : area.y; }
    float AlongEnd() const { return side == SeatSide::Local || side == SeatSide::None ? area.Right() : area.Bottom(); }
    float AcrossRoom() const { return side == SeatSide::Local || side == SeatSide::None ? area.h : area.w; }
    // Where a box ends along.
    float AlongEndOf(const Box& b) const {
        return side == SeatSide::Local || side == SeatSide::None ? b.Right() : b.Bottom();
    }
};

// Lays every meld at one card scale, each open meld fanned when fanOpen; false when
// some meld finds no room.
bool Try(const MeldLayoutIn& in, const Frame& f, float scale, bool fanOpen, std::vector<MeldSpot>& spots) {
    const float cw = in.cardW * scale;
    const float thick = in.cardH * scale;   // a card's height across (a side seat's cards lie turned)
    const float gap = in.cardW * kGap;
    const float step = in.cardW * kMeldFanStep * scale;
    spots.assign(in.cards.size(), MeldSpot{});
    float shelf = 0.0f;
    float at = f.AlongStart();
    for (std::size_t m = 0; m < in.cards.size(); ++m) {
        const bool open = fanOpen && m < in.open.size() && in.open[m] && in.cards[m] > 1;
        const float length = open ? cw + static_cast<float>(in.cards[m] - 1) * step : cw;
        bool placed = false;
        while (!placed) {
            if (shelf + thick > f.AcrossRoom()) return false;
            if (at + length > f.AlongEnd()) {   // the shelf is full: the next one, further in
                shelf += thick + gap;
                at = f.AlongStart();
                continue;
            }
            const Box box = f.ToBox(at, length, shelf, thick);
            const Box padded{box.x - gap * 0.5f, box.y - gap * 0.5f, box.w + gap, box.h + gap};
            float past = at;
            for (const Box& r : in.reserved) {
                if (Overlaps(padded, r)) past = std::max(past, f.AlongEndOf(r) + gap * 0.5f);
            }
            if (past > at) {
                at = past;
                continue;
            }
            spots[m] = MeldSpot{box, scale, open ? step : 0.0f};
            at += length + gap;
            placed = true;
        }
    }
    return true;
}

}  // namespace

bool Overlaps(const Box& a, const Box& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom() && a.w > 0 && a.h > 0 &&
           b.w > 0 && b.h > 0;
}

bool Contains(const Box& outer, const Box& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

MeldLayout LayOutMelds(const MeldLayoutIn& in) {
    MeldLayout out;
    if (in.cards.empty()) return out;
    // The area, kept inside the window.
    Box area = in.area;
    const float left = std::max(area.x, 0.0f);
    const float top = std::max(area.y, 0.0f);
    area.w = std::min(area.Right(), in.window_w) - left;
    area.h = std::min(area.Bottom(), in.window_h) - top;
    area.x = left;
    area.y = top;
    if (area.w <= 0.0f || area.h <= 0.0f || in.cardW <= 0.0f || in.cardH <= 0.0f) {
        out.spots.assign(in.cards.size(), MeldSpot{});
        out.fits = false;
        return out;
    }
    const Frame f{in.side, area};
    for (float scale : kOpenScales) {
        if (Try(in, f, scale, true, out.spots)) return out;
    }
    for (float scale : kFoldedScales) {
        if (Try(in, f, scale, false, out.spots)) return out;
    }
    // No room even for the smallest stacks: the melds that found none are not shown
    // rather than drawn over something.
    Try(in, f, kFoldedScales[std::size(kFoldedScales) - 1], false, out.spots);
    out.fits = false;
    return out;
}

Point MeldCardCentre(const MeldSpot& spot, SeatSide side, std::size_t i, float cardW) {
    const float half = cardW * spot.scale * 0.5f;
    const float d = half + static_cast<float>(i) * spot.step;
    if (side == SeatSide::Left || side == SeatSide::Right) return {spot.box.x + spot.box.w * 0.5f, spot.box.y + d};
    return {spot.box.x + d, spot.box.y + spot.box.h * 0.5f};
}

}  // namespace table
