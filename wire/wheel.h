// The prize wheel's segments: one table for the picture the asset generator
// draws and for the server that turns the colour the client reports into a prize.
//
// Segment i covers the clockwise angles [i * 30, (i + 1) * 30) degrees measured
// from straight up, with the wheel drawn unrotated. Inside the band of radii
// [kWheelBandInner, kWheelBandOuter] of the picture every pixel is exactly one of
// these opaque colours (no antialiasing, no gradient), so the pixel the client
// reads under the pointer names one segment.
#pragma once

#include <cstdint>

namespace wire {

inline constexpr int kWheelSegments = 12;
inline constexpr float kWheelBandInner = 178.0f, kWheelBandOuter = 250.0f;

struct WheelSegment {
    std::uint8_t r, g, b;    // the segment's exact colour
    const char* label;       // what the picture writes on it
    std::int32_t prize;      // eCoins the segment pays
};

inline constexpr std::int32_t kWheelJackpot = 5000;   // the segment labelled JACKPOT

inline constexpr WheelSegment kWheelSegmentList[kWheelSegments] = {
    {0xE5, 0x24, 0x3B, "500", 500},   {0xF9, 0xC8, 0x1E, "10", 10},    {0x1F, 0x9E, 0x4A, "50", 50},
    {0x25, 0x6E, 0xE0, "20", 20},     {0xF2, 0x78, 0x1E, "100", 100},  {0x8E, 0x3C, 0xC8, "5", 5},
    {0x14, 0xB4, 0xBE, "200", 200},   {0xEC, 0x50, 0x9C, "25", 25},    {0x7C, 0xC8, 0x28, "1000", 1000},
    {0x32, 0x3C, 0xA0, "15", 15},     {0xC8, 0x8C, 0x3C, "75", 75},    {0x3A, 0x3A, 0x44, "JACKPOT", kWheelJackpot},
};

}  // namespace wire
