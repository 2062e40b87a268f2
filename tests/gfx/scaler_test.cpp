// The software renderer's scaling of the canvas into the window: a part of the window
// computed alone is exactly that part of the whole, so a present may put on the window
// only what a frame changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gfx/canvas.h"
#include "gfx/scaler.h"

namespace {

constexpr int kW = 160;   // a small canvas keeps the test quick; the arithmetic is the client's
constexpr int kH = 95;

using Picture = std::vector<std::uint32_t>;

// The window picture of canvas into an output of outW x outH (bars black), computed by
// the parts of windowRects only, over what was there.
void ScaleParts(const gfx::CanvasScaler& s, const Picture& canvas, const std::vector<SDL_Rect>& parts, Picture& window,
                int outW) {
    for (const SDL_Rect& part : parts) {
        const SDL_Rect from = s.SourceOf(part);
        Picture source(static_cast<std::size_t>(from.w) * from.h);
        for (int y = 0; y < from.h; ++y) {
            for (int x = 0; x < from.w; ++x) {
                source[static_cast<std::size_t>(y) * from.w + x] = canvas[static_cast<std::size_t>(from.y + y) * kW + from.x + x];
            }
        }
        s.Scale(part, source.data(), from.w, window.data() + static_cast<std::size_t>(part.y) * outW + part.x, outW);
    }
}

Picture Whole(const gfx::CanvasScaler& s, const Picture& canvas, int outW, int outH) {
    Picture window(static_cast<std::size_t>(outW) * outH, 0xFF000000u);
    ScaleParts(s, canvas, {s.Dst()}, window, outW);
    return window;
}

TEST(CanvasScalerTest, APartScaledAloneIsExactlyThatPartOfTheWhole) {
    std::mt19937 random(7);
    Picture canvas(static_cast<std::size_t>(kW) * kH);
    for (std::uint32_t& p : canvas) p = 0xFF000000u | (random() & 0xFFFFFFu);
    // Smaller, equal, larger, and a shape the canvas does not have (bars at the sides).
    const int sizes[][2] = {{128, 76}, {kW, kH}, {331, 197}, {300, 120}, {97, 200}};
    for (const auto& size : sizes) {
        const int outW = size[0], outH = size[1];
        SCOPED_TRACE(std::to_string(outW) + " x " + std::to_string(outH));
        // The letterbox the client computes, at this canvas's scale.
        const double scale = std::min(static_cast<double>(outW) / kW, static_cast<double>(outH) / kH);
        const SDL_Rect dst{(outW - static_cast<int>(kW * scale + 0.5)) / 2, (outH - static_cast<int>(kH * scale + 0.5)) / 2,
                           static_cast<int>(kW * scale + 0.5), static_cast<int>(kH * scale + 0.5)};
        gfx::CanvasScaler s;
        s.Fit(kW, kH, dst);
        Picture window = Whole(s, canvas, outW, outH);
        for (int round = 0; round < 30; ++round) {
            // A few places of the canvas change; only the window parts that read them are computed again.
            std::vector<SDL_Rect> parts;
            for (int k = 0; k < 3; ++k) {
                SDL_Rect r{static_cast<int>(random() % kW), static_cast<int>(random() % kH), 1 + static_cast<int>(random() % 20),
                           1 + static_cast<int>(random() % 12)};
                r.w = std::min(r.w, kW - r.x);
                r.h = std::min(r.h, kH - r.y);
                for (int y = r.y; y < r.y + r.h; ++y) {
                    for (int x = r.x; x < r.x + r.w; ++x) {
                        canvas[static_cast<std::size_t>(y) * kW + x] = 0xFF000000u | (random() & 0xFFFFFFu);
                    }
                }
                const SDL_Rect part = s.WindowRectOf(r);
                if (part.w > 0 && part.h > 0) parts.push_back(part);
            }
            ScaleParts(s, canvas, parts, window, outW);
            ASSERT_EQ(window, Whole(s, canvas, outW, outH)) << "round " << round;
        }
    }
}

TEST(CanvasScalerTest, PixelForPixelItIsACopyAndAPlainColourStaysPlain) {
    Picture canvas(static_cast<std::size_t>(kW) * kH);
    for (std::size_t i = 0; i < canvas.size(); ++i) canvas[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    gfx::CanvasScaler same;
    same.Fit(kW, kH, SDL_Rect{0, 0, kW, kH});
    EXPECT_EQ(Whole(same, canvas, kW, kH), canvas);

    Picture plain(static_cast<std::size_t>(kW) * kH, 0xFF3C78B4u);
    gfx::CanvasScaler down;
    down.Fit(kW, kH, SDL_Rect{0, 0, 113, 67});
    const Picture window = Whole(down, plain, 113, 67);
    for (std::uint32_t p : window) ASSERT_EQ(p, 0xFF3C78B4u);
}

}  // namespace
