/*
 * Holds the prize wheel's rules. It finds the segment a pixel colour shows, gives a segment's
 * prize, draws a segment by the shared weights, and picks a player's spin mode. The prize that is
 * paid comes from DrawSegment; the colour match is a separate step.
 */
#include "wheel.h"

#include "random.h"
#include "wire/wheel.h"

namespace server {

std::optional<int> SegmentOfPixel(std::uint32_t argb) {
    const int r = static_cast<int>(argb >> 16 & 0xFF), g = static_cast<int>(argb >> 8 & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    // Tracks the nearest and second-nearest distances. Both start just past kColourTolerance2, so
    // a colour farther away than that never becomes best.
    int best = -1, bestD = kColourTolerance2 + 1, secondD = kColourTolerance2 + 1;
    for (int i = 0; i < wire::kWheelSegments; ++i) {
        const wire::WheelSegment& s = wire::kWheelSegmentList[i];
        const int dr = r - s.r, dg = g - s.g, db = b - s.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            secondD = bestD;
            bestD = d;
            best = i;
        } else if (d < secondD) {
            secondD = d;
        }
    }
    // An exact colour always wins; a near one only when no other segment is as near.
    if (best < 0 || (bestD != 0 && secondD <= kColourTolerance2)) return std::nullopt;
    return best;
}

std::int32_t SegmentPrize(int segment) {
    if (segment < 0 || segment >= wire::kWheelSegments) return 0;
    return wire::kWheelSegmentList[segment].prize;
}

int DrawSegment() {
    // For example, weights 5, 3 and 2 (total 10): a pick of 0-4 gives segment 0, 5-7 gives segment
    // 1, and 8-9 gives segment 2.
    std::int64_t pick = static_cast<std::int64_t>(RandomBelow(static_cast<std::uint32_t>(wire::kWheelWeightTotal)));
    for (int i = 0; i < wire::kWheelSegments; ++i) {
        pick -= wire::kWheelSegmentList[i].weight;
        if (pick < 0) return i;
    }
    return wire::kWheelSegments - 1;
}

std::uint8_t SpinMode(std::int64_t lastFreeSpinDay, std::int64_t today, std::int64_t eCoins) {
    if (lastFreeSpinDay != today) return kSpinFree;
    return eCoins >= kSpinCost ? kSpinPaid : kSpinNotEligible;
}

}  // namespace server
