// The prize wheel against the real server process: the offer, the spin, the stop
// reported as a colour minus the server's offset (which decides nothing), the
// prize the server drew credited and told.
#include <gtest/gtest.h>

#include "wire/packets.h"
#include <cstdio>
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

// The prize in "The wheel gives you N eCoins!", or -1.
int PrizeIn(const std::string& notice) {
    int prize = -1;
    return std::sscanf(notice.c_str(), "The wheel gives you %d eCoins!", &prize) == 1 ? prize : -1;
}

bool IsAPrize(int prize) {
    for (const wire::WheelSegment& s : wire::kWheelSegmentList)
        if (s.prize == prize) return true;
    return false;
}

// One spin reporting the segment's colour; the prize the notice names.
int Spin(ProtoClient& c, int reportedSegment) {
    const Offer offer = AskForTheWheel(c);
    EXPECT_NE(offer.mode, 0) << "no spin offered";
    EXPECT_TRUE(c.Send(loadtest::WheelRequest(kSpin)));
    EXPECT_TRUE(c.Send(loadtest::WheelStop(Report(reportedSegment, offer.offset))));
    const std::optional<Frame> f = c.WaitFor(op::kSignal, rx::notice::kSub, kWaitMs);
    const std::string notice = f ? loadtest::NoticeText(*f) : std::string();
    const int prize = PrizeIn(notice);
    EXPECT_TRUE(IsAPrize(prize)) << notice;
    return prize;
}

constexpr int kJackpotSegment = 11;

using WheelFlow = ServerTest;

TEST_F(WheelFlow, TheFreeSpinPaysWhatTheServerDrawsAndTellsItThenSpinsCostTheirPrice) {
    ASSERT_EQ(wire::kWheelSegmentList[kJackpotSegment].prize, wire::kWheelJackpot);
    Player p = SignIn("09170000001", "Spinner");
    Offer offer = AskForTheWheel(*p.conn);
    EXPECT_EQ(offer.mode, 1) << "the day's free spin";
    EXPECT_GE(offer.offset, 1);
    EXPECT_EQ(offer.cost, 20u);

    const int free = Spin(*p.conn, kJackpotSegment);
    EXPECT_EQ(ECoinsInNextProfile(*p.conn), 1000.0f + static_cast<float>(free));

    // A stop without a spin the server offered pays nothing.
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(Report(kJackpotSegment, offer.offset))));
    offer = AskForTheWheel(*p.conn);
    EXPECT_EQ(offer.mode, 2) << "paid from now on";
    for (const Frame& f : p.conn->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::notice::kSub));

    // A paid spin: 20 paid, the drawn prize won, whatever colour is reported (here none at all).
    ASSERT_TRUE(p.conn->Send(loadtest::WheelRequest(kSpin)));
    ASSERT_TRUE(p.conn->Send(loadtest::WheelStop(static_cast<std::int32_t>(0xFFFFFFFFu - offer.offset))));
    const int paid = PrizeIn(NextNotice(*p.conn));
    ASSERT_TRUE(IsAPrize(paid));
    EXPECT_EQ(ECoinsInNextProfile(*p.conn), 1000.0f + static_cast<float>(free) - 20.0f + static_cast<float>(paid));
}

TEST_F(WheelFlow, APlayerWithoutTheFreeSpinOrThePriceIsNotEligible) {
    Player p = SignIn("09170000001", "Broke");
    const int free = Spin(*p.conn, 5);
    ASSERT_EQ(ECoinsInNextProfile(*p.conn), 1000.0f + static_cast<float>(free));
    ASSERT_TRUE(p.conn->Send(loadtest::CashOut("09181234567", 1000 + free)));
    ASSERT_TRUE(p.conn->WaitFor(op::kWallet, rx::cash_out_reply::kSub, kWaitMs).has_value());
    EXPECT_EQ(AskForTheWheel(*p.conn).mode, 0);
}

// A hostile client reporting the jackpot's colour every time: the server draws the
// prize itself, and a thousand paid spins cost more than they return.
class WheelOdds : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--seed-agent", "09990000000", "--max-frames-per-second", "100000"};
    }
};

TEST_F(WheelOdds, TheReportedColourDecidesNothingAndPaidSpinsEndBelowTheStart) {
    Player agent = SignIn("09990000000", "Banker");
    Player p = SignIn("09170000001", "Greedy");
    constexpr int kPaidSpins = 1000;
    constexpr std::int32_t kStake = kPaidSpins * 20;   // enough for every paid spin whatever they win
    ASSERT_TRUE(agent.conn->Send(loadtest::CashIn(p.userId, kStake)));
    ASSERT_TRUE(agent.conn->WaitFor(op::kWallet, rx::add_ecoins_reply::kSub, kWaitMs).has_value());
    Spin(*p.conn, kJackpotSegment);   // the day's free spin first
    const float start = ECoinsInNextProfile(*p.conn);
    ASSERT_GE(start, static_cast<float>(kStake));

    int jackpots = 0;
    std::int64_t won = 0;
    for (int i = 0; i < kPaidSpins; ++i) {
        const int prize = Spin(*p.conn, kJackpotSegment);
        ASSERT_TRUE(IsAPrize(prize)) << "spin " << i;
        won += prize;
        if (prize == wire::kWheelJackpot) ++jackpots;
        if (i == 99) {
            EXPECT_LE(jackpots, 2) << "the reported colour decided the prize";
        }
    }
    const float end = ECoinsInNextProfile(*p.conn);
    EXPECT_LT(end, start) << "a thousand paid spins won " << won;
    EXPECT_EQ(end, start - static_cast<float>(kStake) + static_cast<float>(won));
}

}  // namespace
}  // namespace servertest
