// The prize wheel: who may spin, what a spin costs, and the prize, which the
// server draws by the weights of wire/wheel.h (shared with the asset generator).
// The colour the client reports is mapped to a segment only for the log.
#pragma once

#include <cstdint>
#include <optional>

#include "wire/wheel.h"

namespace server {

inline constexpr std::int64_t kSpinCost = 20;            // eCoins per spin once the day's free one is used
inline constexpr std::uint8_t kSpinNotEligible = 0;       // F2/0D modes
inline constexpr std::uint8_t kSpinFree = 1;
inline constexpr std::uint8_t kSpinPaid = 2;
inline constexpr std::uint8_t kWheelOffsetMin = 1;        // the offset the server adds to every report
inline constexpr std::uint32_t kWheelOffsetSpan = 200;
// A pixel within this squared RGB distance of one segment colour (and of no
// other) still names it: a scaled or filtered copy of the wheel may shade it.
inline constexpr int kColourTolerance2 = 3 * 24 * 24;

// The segment whose colour the 32-bit ARGB pixel shows (alpha ignored), exact or
// near; nullopt when it is no segment's colour (a label, the rim, a separator).
std::optional<int> SegmentOfPixel(std::uint32_t argb);

// The pixel the client read: it reports the ARGB value minus the offset, as a
// wrapping 32-bit integer.
constexpr std::uint32_t PixelFromReport(std::int32_t value, std::uint8_t offset) {
    return static_cast<std::uint32_t>(value) + offset;
}

// The prize of a segment in eCoins.
std::int32_t SegmentPrize(int segment);

// A spin's segment, drawn by the weights.
int DrawSegment();

// A paid spin returns less than it costs, on average.
static_assert(wire::kWheelMeanPrizeTimesTotal < kSpinCost * wire::kWheelWeightTotal,
              "the wheel must not pay more than a paid spin costs");

// The wheel's mode for a player: the day's free spin, a paid spin, or none.
std::uint8_t SpinMode(std::int64_t lastFreeSpinDay, std::int64_t today, std::int64_t eCoins);

}  // namespace server
