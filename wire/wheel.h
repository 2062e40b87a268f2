// The prize wheel's segments: one table for the picture the asset generator
// draws and for the server, which draws each spin's prize by these weights.
//
// Segment i covers the clockwise angles [i * 30, (i + 1) * 30) degrees measured
// from straight up, with the wheel drawn unrotated. Inside the band of radii
// [kWheelBandInner, kWheelBandOuter] of the picture every pixel is exactly one of
// these opaque colours (no antialiasing, no gradient), so the pixel the client
// reads under the pointer names one segment.
//
// The server does not pay what the client reports: it draws the segment itself
// (weight / kWheelWeightTotal) and says in a notice what was won; the reported
// colour is only logged. So the picture shows colours and symbols, never amounts,
// and where the wheel stops never contradicts the notice.
//
// What a spin returns on average is sum(prize * weight) / kWheelWeightTotal =
// 10,896,145 / 1,000,000: about 10.9 eCoins, a little over half of a paid spin's 20.
#pragma once

#include <cstdint>

namespace wire {

inline constexpr int kWheelSegments = 12;
inline constexpr float kWheelBandInner = 178.0f, kWheelBandOuter = 250.0f;

// What the picture draws on a segment instead of an amount.
enum class WheelSymbol : std::uint8_t { Crown, Star, Diamond, Heart, Disc, Triangle, Square, Ring };

struct WheelSegment {
    std::uint8_t r, g, b;    // the segment's exact colour
    WheelSymbol symbol;      // what the picture draws on it
    std::int32_t prize;      // eCoins the segment pays
    std::int32_t weight;     // its chance, out of kWheelWeightTotal
};

inline constexpr std::int32_t kWheelJackpot = 5000;   // the segment with the crown

inline constexpr WheelSegment kWheelSegmentList[kWheelSegments] = {
    {0xE5, 0x24, 0x3B, WheelSymbol::Diamond, 500, 150},
    {0xF9, 0xC8, 0x1E, WheelSymbol::Disc, 10, 300000},
    {0x1F, 0x9E, 0x4A, WheelSymbol::Heart, 50, 15000},
    {0x25, 0x6E, 0xE0, WheelSymbol::Triangle, 20, 60000},
    {0xF2, 0x78, 0x1E, WheelSymbol::Star, 100, 3000},
    {0x8E, 0x3C, 0xC8, WheelSymbol::Ring, 5, 455229},
    {0x14, 0xB4, 0xBE, WheelSymbol::Star, 200, 600},
    {0xEC, 0x50, 0x9C, WheelSymbol::Square, 25, 30000},
    {0x7C, 0xC8, 0x28, WheelSymbol::Diamond, 1000, 20},
    {0x32, 0x3C, 0xA0, WheelSymbol::Disc, 15, 130000},
    {0xC8, 0x8C, 0x3C, WheelSymbol::Heart, 75, 6000},
    {0x3A, 0x3A, 0x44, WheelSymbol::Crown, kWheelJackpot, 1},
};

inline constexpr std::int32_t kWheelWeightTotal = [] {
    std::int32_t sum = 0;
    for (const WheelSegment& s : kWheelSegmentList) sum += s.weight;
    return sum;
}();
static_assert(kWheelWeightTotal == 1'000'000, "the weights are parts per million");

// The mean prize of a spin, times kWheelWeightTotal (whole eCoins stay exact).
inline constexpr std::int64_t kWheelMeanPrizeTimesTotal = [] {
    std::int64_t sum = 0;
    for (const WheelSegment& s : kWheelSegmentList) sum += static_cast<std::int64_t>(s.prize) * s.weight;
    return sum;
}();

}  // namespace wire
