// The wheel's colour map (for the log): every segment's own colour, reported the way
// the client reports it (ARGB minus the server's offset, wrapping), names its
// segment; colours that are no segment's name none. And the server's draw follows
// the weights.
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "wheel.h"
#include "wire/wheel.h"

namespace server {
namespace {

std::uint32_t Argb(const wire::WheelSegment& s) {
    return 0xFF000000u | static_cast<std::uint32_t>(s.r) << 16 | static_cast<std::uint32_t>(s.g) << 8 | s.b;
}

// What the client sends for a pixel: the value minus the offset, as an i32.
std::int32_t Report(std::uint32_t argb, std::uint8_t offset) { return static_cast<std::int32_t>(argb - offset); }

TEST(WheelMap, EverySegmentColourNamesItsOwnPrizeWhateverTheOffset) {
    for (int i = 0; i < wire::kWheelSegments; ++i) {
        for (std::uint8_t offset : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{77}, std::uint8_t{200},
                                    std::uint8_t{255}}) {
            const std::uint32_t pixel = PixelFromReport(Report(Argb(wire::kWheelSegmentList[i]), offset), offset);
            const std::optional<int> seg = SegmentOfPixel(pixel);
            ASSERT_TRUE(seg.has_value()) << "segment " << i << " offset " << int(offset);
            EXPECT_EQ(*seg, i);
        }
    }
}

struct PixelCase {
    const char* name;
    std::uint32_t argb;
    int segment;               // -1 = none
    std::int32_t prize;
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class WheelPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(WheelPixelTest, MapsThePixel) {
    const PixelCase& c = GetParam();
    const std::optional<int> seg = SegmentOfPixel(c.argb);
    if (c.segment < 0) {
        EXPECT_FALSE(seg.has_value());
        return;
    }
    ASSERT_TRUE(seg.has_value());
    EXPECT_EQ(*seg, c.segment);
    EXPECT_EQ(SegmentPrize(*seg), c.prize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WheelPixelTest,
    ::testing::Values(PixelCase{"FirstSegmentPays500", 0xFFE5243B, 0, 500},
                      PixelCase{"TenSegment", 0xFFF9C81E, 1, 10},
                      PixelCase{"ThousandSegment", 0xFF7CC828, 8, 1000},
                      PixelCase{"JackpotSegment", 0xFF3A3A44, 11, wire::kWheelJackpot},
                      PixelCase{"AlphaIsIgnored", 0x00E5243B, 0, 500},
                      PixelCase{"SlightlyShadedStillCounts", 0xFFE0203A, 0, 500},
                      PixelCase{"WhiteLabelIsNoSegment", 0xFFFFFFFF, -1, 0},
                      PixelCase{"GoldRimIsNoSegment", 0xFFD4A017, -1, 0},
                      PixelCase{"BlackIsNoSegment", 0xFF000000, -1, 0}),
    [](const ::testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// The draw follows the weights: the common prizes as often as their weight says
// (generous bounds, 200,000 draws), the rare ones rarely, and every draw a segment.
TEST(WheelDraw, FollowsTheWeightsAndReturnsLessThanASpinCosts) {
    constexpr int kDraws = 200000;
    std::array<int, wire::kWheelSegments> seen{};
    std::int64_t paid = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int s = DrawSegment();
        ASSERT_GE(s, 0);
        ASSERT_LT(s, wire::kWheelSegments);
        ++seen[s];
        paid += SegmentPrize(s);
    }
    for (int i = 0; i < wire::kWheelSegments; ++i) {
        const double expected = static_cast<double>(wire::kWheelSegmentList[i].weight) / wire::kWheelWeightTotal;
        const double got = static_cast<double>(seen[i]) / kDraws;
        EXPECT_NEAR(got, expected, 0.01 + expected * 0.1) << "segment " << i;
    }
    EXPECT_LE(seen[11], 10) << "the crown";
    EXPECT_LT(paid, static_cast<std::int64_t>(kDraws) * kSpinCost);
}

TEST(WheelMap, TheReportWrapsAroundLikeThe32BitClientValue) {
    // A pixel value below the offset wraps in the client's subtraction; the server undoes it.
    EXPECT_EQ(PixelFromReport(static_cast<std::int32_t>(0u - 5u), 10), 5u);
    EXPECT_EQ(PixelFromReport(Report(0xFF3A3A44, 200), 200), 0xFF3A3A44u);
}

TEST(WheelMap, TheFreeSpinOnceADayThenPaidSpinsWhileTheBalanceAllows) {
    EXPECT_EQ(SpinMode(-1, 100, 0), kSpinFree);
    EXPECT_EQ(SpinMode(99, 100, 0), kSpinFree);
    EXPECT_EQ(SpinMode(100, 100, kSpinCost), kSpinPaid);
    EXPECT_EQ(SpinMode(100, 100, kSpinCost - 1), kSpinNotEligible);
}

}  // namespace
}  // namespace server
