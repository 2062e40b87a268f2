// The prize wheel against the real server process: the offer, the spin, the stop
// reported as a colour minus the server's offset, the prize credited and told.
#include <gtest/gtest.h>

#include "wire/packets.h"
#include "server_fixture.h"
#include "wire/wheel.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr std::uint8_t kOpen = 4, kSpin = 8;

struct Offer {
    std::uint8_t mode = 0;
    std::uint8_t offset = 0;
    std::uint32_t cost = 0;
};

Offer AskForTheWheel(ProtoClient& c) {
    EXPECT_TRUE(c.Send(loadtest::WheelRequest(kOpen)));
    const std::optional<Frame> f = c.WaitFor(op::kSignal, rx::spin_result::kSub, kWaitMs);
    EXPECT_TRUE(f.has_value());
    if (!f) return {};
    EXPECT_EQ(f->size(), rx::spin_result::kRule.fixed);
    return {loadtest::U8At(*f, rx::spin_result::kSecond), loadtest::U8At(*f, rx::spin_result::kFirst),
            static_cast<std::uint32_t>(loadtest::I32At(*f, rx::spin_result::kValue))};
}

// The value the client reports for a pixel of the segment's colour.
std::int32_t Report(int segment, std::uint8_t offset) {
    const wire::WheelSegment& s = wire::kWheelSegmentList[segment];
    const std::uint32_t argb = 0xFF000000u | static_cast<std::uint32_t>(s.r) << 16 |
                               static_cast<std::uint32_t>(s.g) << 8 | s.b;
    return static_cast<std::int32_t>(argb - offset);
}

float ECoinsInNextProfile(ProtoClient& c) {
    const std::optional<Frame> f = c.WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    EXPECT_TRUE(f.has_value());
    return f ? loadtest::F32At(*f, rx::account_profile::kECoins) : -1.0f;
}

using WheelFlow = ServerTest;

TEST_F(WheelFlow, TheFreeSpinPaysTheSegmentUnderThePointerThenSpinsCostTheirPrice) {
    Player p = SignIn("09170000001", "Spinner");
    Offer offer = AskForTheWheel(*p.conn);
    EXPECT_EQ(offer.mode, 1) << "the day's free spin";
    EXPECT_GE(offer.offset, 1);
    EXPECT_EQ(offer.cost, 20u);

    ASSERT_TRUE(p.conn->Send(loadtest::WheelRequest(kSpin)));
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(Report(8, offer.offset))));   // the 1000 segment
    EXPECT_EQ(NextNotice(*p.conn), "The wheel gives you 1000 eCoins!");
    EXPECT_EQ(ECoinsInNextProfile(*p.conn), 2000.0f);

    // A stop without a spin the server offered pays nothing.
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(Report(8, offer.offset))));
    offer = AskForTheWheel(*p.conn);
    EXPECT_EQ(offer.mode, 2) << "paid from now on";
    for (const Frame& f : p.conn->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::notice::kSub));

    // The paid spin lands on 5: 20 paid, 5 won.
    ASSERT_TRUE(p.conn->Send(loadtest::WheelRequest(kSpin)));
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(Report(5, offer.offset))));
    EXPECT_EQ(NextNotice(*p.conn), "The wheel gives you 5 eCoins!");
    EXPECT_EQ(ECoinsInNextProfile(*p.conn), 1985.0f);

    // A colour that is no segment's charges nothing.
    offer = AskForTheWheel(*p.conn);
    ASSERT_TRUE(p.conn->Send(loadtest::WheelRequest(kSpin)));
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(static_cast<std::int32_t>(0xFFFFFFFFu - offer.offset))));
    EXPECT_EQ(NextNotice(*p.conn), "The wheel stopped on a line. Nothing was charged: spin again.");
}

TEST_F(WheelFlow, APlayerWithoutTheFreeSpinOrThePriceIsNotEligible) {
    Player p = SignIn("09170000001", "Broke");
    Offer offer = AskForTheWheel(*p.conn);
    ASSERT_TRUE(p.conn->Send(loadtest::WheelRequest(kSpin)));
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(Report(5, offer.offset))));   // free spin: +5
    ASSERT_EQ(ECoinsInNextProfile(*p.conn), 1005.0f);
    ASSERT_TRUE(p.conn->Send(loadtest::CashOut("09181234567", 1000)));
    ASSERT_TRUE(p.conn->WaitFor(op::kWallet, rx::cash_out_reply::kSub, kWaitMs).has_value());
    EXPECT_EQ(AskForTheWheel(*p.conn).mode, 0);
}

}  // namespace
}  // namespace servertest
