// The colour map against the generated wheel picture itself: every pixel of the
// band under the pointer, all round the wheel, names the segment drawn there, so
// the segment the client reports (which the server logs; it draws the prize itself)
// is the one under the pointer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "wire/res_key.h"
#include "wheel.h"
#include "wire/wheel.h"

namespace server {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeMarginDeg = 1.0;   // skip the exact borders between two segments

SDL_Surface* LoadGeneratedWheel() {
    const std::filesystem::path path = std::filesystem::path(KORVANE_BUILD_DIR) / "res/images/spin_wheel.png.res";
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < gfx::kResScrambledBytes && i < bytes.size(); ++i) bytes[i] ^= gfx::kResKey;
    SDL_Surface* raw = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!raw) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return argb;
}

TEST(WheelPicture, EveryBandPixelAllRoundNamesTheSegmentDrawnThere) {
    SDL_Surface* s = LoadGeneratedWheel();
    if (!s) GTEST_SKIP() << "no generated res/ in this build (KORVANE_ASSETS=OFF)";
    ASSERT_EQ(s->w, s->h);
    const double c = s->w / 2.0;
    const double segDeg = 360.0 / wire::kWheelSegments;
    int checked = 0;
    for (double radius = wire::kWheelBandInner + 2; radius <= wire::kWheelBandOuter - 2; radius += 8) {
        for (double deg = 0; deg < 360; deg += 0.25) {
            const double within = std::fmod(deg, segDeg);
            if (within < kEdgeMarginDeg || within > segDeg - kEdgeMarginDeg) continue;
            const double a = deg * kPi / 180;
            const int x = static_cast<int>(c + radius * std::sin(a));
            const int y = static_cast<int>(c - radius * std::cos(a));
            const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
            const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
            const std::optional<int> seg = SegmentOfPixel(argb);
            ASSERT_TRUE(seg.has_value()) << "no segment at " << deg << " deg, radius " << radius << ": " << std::hex
                                         << argb;
            ASSERT_EQ(*seg, static_cast<int>(deg / segDeg)) << "at " << deg << " deg";
            ++checked;
        }
    }
    SDL_FreeSurface(s);
    EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace server
