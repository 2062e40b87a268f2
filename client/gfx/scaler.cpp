/*
 * Precomputes, for each window column and row, the two neighbouring canvas pixels it reads and a
 * weight in 256ths. Fit builds these tables, WindowRectOf maps a changed canvas rectangle to the
 * window pixels it affects, SourceOf gives the canvas pixels those need, and Scale blends them.
 * Fit must run first. SourceOf and Scale index the tables directly, so their rectangle must lie
 * inside Dst().
 */
#include "gfx/scaler.h"

#include <algorithm>

namespace gfx {
namespace {

constexpr std::int64_t kOne = 256;   // the weights' fixed point

// One channel pair (red and blue, or green alone) of a and b mixed by f of 256.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    // Red and blue share one multiply: each product stays at or below 0xFF00, so neither channel
    // spills into the other. The shift divides by 256, and the masks drop alpha and the fraction
    // bits.
    const std::uint32_t rb = (((a & 0xFF00FFu) * (256u - f) + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((a & 0x00FF00u) * (256u - f) + (b & 0x00FF00u) * f) >> 8) & 0x00FF00u;
    return rb | g;
}

}  // namespace

std::vector<CanvasScaler::Tap> CanvasScaler::Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(to, 0)));
    for (int i = 0; i < to; ++i) {
        // The window pixel's centre on the canvas, (i + 0.5) * from / to - 0.5, in 256ths.
        std::int64_t at = ((2 * static_cast<std::int64_t>(i) + 1) * from * kOne) / (2 * static_cast<std::int64_t>(to)) -
                          kOne / 2;
        if (at < 0) at = 0;
        Tap t;
        // Example with from=100 and to=200, i=1: 3*100*256/400 - 128 = 64, so the pixel reads
        // columns 0 and 1 with weight 64, a quarter of the way.
        t.first = static_cast<int>(at / kOne);
        t.weight = static_cast<std::uint32_t>(at % kOne);
        // Past the last canvas centre the pixel reads only the last column. For i=199 above,
        // at=25408 gives first 99, which is clamped with weight 0 and second 99.
        if (t.first >= from - 1) {
            t.first = from - 1;
            t.weight = 0;
        }
        t.second = std::min(t.first + 1, from - 1);
        taps[static_cast<std::size_t>(i)] = t;
    }
    return taps;
}

void CanvasScaler::Fit(int canvasW, int canvasH, const SDL_Rect& dst) {
    // The tables are rebuilt only when the canvas size or the letterbox changes, so calling Fit
    // every frame costs nothing.
    if (SDL_RectEquals(&dst_, &dst) && canvasW_ == canvasW && canvasH_ == canvasH) return;
    dst_ = dst;
    canvasW_ = canvasW;
    canvasH_ = canvasH;
    columns_ = Taps(canvasW, dst.w);
    rows_ = Taps(canvasH, dst.h);
}

// The first and last taps reading anything of [lo, hi]; last < first when none does.
void CanvasScaler::Span(const std::vector<Tap>& taps, int lo, int hi, int& first, int& last) {
    // Taps only move right, so the ones that read [lo, hi] are one run.
    first = static_cast<int>(std::lower_bound(taps.begin(), taps.end(), lo,
                                              [](const Tap& t, int v) { return t.second < v; }) -
                             taps.begin());
    // A tap's first and second never decrease, so both binary searches are valid. first is the
    // earliest tap whose second reaches lo; last is the latest tap whose first is not past hi.
    last = static_cast<int>(std::upper_bound(taps.begin(), taps.end(), hi,
                                             [](int v, const Tap& t) { return v < t.first; }) -
                            taps.begin()) -
           1;
}

SDL_Rect CanvasScaler::WindowRectOf(const SDL_Rect& canvasRect) const {
    if (canvasRect.w <= 0 || canvasRect.h <= 0 || columns_.empty() || rows_.empty()) return SDL_Rect{0, 0, 0, 0};
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    Span(columns_, canvasRect.x, canvasRect.x + canvasRect.w - 1, x0, x1);
    Span(rows_, canvasRect.y, canvasRect.y + canvasRect.h - 1, y0, y1);
    if (x1 < x0 || y1 < y0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{dst_.x + x0, dst_.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

SDL_Rect CanvasScaler::SourceOf(const SDL_Rect& windowRect) const {
    const Tap& left = columns_[static_cast<std::size_t>(windowRect.x - dst_.x)];
    const Tap& right = columns_[static_cast<std::size_t>(windowRect.x - dst_.x + windowRect.w - 1)];
    const Tap& top = rows_[static_cast<std::size_t>(windowRect.y - dst_.y)];
    const Tap& bottom = rows_[static_cast<std::size_t>(windowRect.y - dst_.y + windowRect.h - 1)];
    // Because the taps are monotone, the left tap's first and the right tap's second bound every
    // column read, and the same holds for rows.
    return SDL_Rect{left.first, top.first, right.second - left.first + 1, bottom.second - top.first + 1};
}

void CanvasScaler::Scale(const SDL_Rect& windowRect, const std::uint32_t* src, int srcPitch, std::uint32_t* out,
                         int outPitch) const {
    const SDL_Rect from = SourceOf(windowRect);
    const std::size_t firstColumn = static_cast<std::size_t>(windowRect.x - dst_.x);
    for (int y = 0; y < windowRect.h; ++y) {
        const Tap& row = rows_[static_cast<std::size_t>(windowRect.y - dst_.y + y)];
        // src starts at SourceOf's corner, so canvas indices are shifted by from.y and from.x.
        const std::uint32_t* upper = src + static_cast<std::ptrdiff_t>(row.first - from.y) * srcPitch;
        const std::uint32_t* lower = src + static_cast<std::ptrdiff_t>(row.second - from.y) * srcPitch;
        std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        for (int x = 0; x < windowRect.w; ++x) {
            const Tap& column = columns_[firstColumn + static_cast<std::size_t>(x)];
            const int a = column.first - from.x;
            const int b = column.second - from.x;
            const std::uint32_t top = Mix(upper[a], upper[b], column.weight);
            const std::uint32_t bottom = Mix(lower[a], lower[b], column.weight);
            // The columns are blended on both rows, then the rows are blended. Alpha is set here
            // because Mix drops it.
            line[x] = 0xFF000000u | Mix(top, bottom, row.weight);
        }
    }
}

}  // namespace gfx
