// The wallet against the real server process: cash-out and its four answers, an
// agent's cash-in, a master agent's agent eCoins, the merchant data, and a file
// whose pockets still add up afterwards.
#include <gtest/gtest.h>

#include <ostream>

#include "account_store.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;
namespace reply = net::rx::cash_out_reply;
namespace added = net::rx::add_ecoins_reply;

// Passed as --seed-agent, so the account signed in with this number has the master agent's powers
// the last test exercises.
constexpr char kMaster[] = "09990000000";

class WalletFlow : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--seed-agent", kMaster}; }
    // The base teardown runs first, then the database is reopened. The total balance over every
    // account must still equal server::kHouseStart, so each test may only move eCoins between
    // pockets and never create or lose any.
    void TearDown() override {
        ServerTest::TearDown();
        server::AccountStore store;
        ASSERT_TRUE(store.Open(kDbFile));
        EXPECT_EQ(store.TotalBalance(), server::kHouseStart) << "the pockets no longer add up";
    }
};

// The ewallet and amount go into the cash-out request; result and balance are what the reply must
// carry.
struct CashOutCase {
    const char* name;
    const char* ewallet;
    std::int32_t amount;
    std::uint8_t result;
    float balance;             // in the reply
};

void PrintTo(const CashOutCase& c, std::ostream* os) { *os << c.name; }

class CashOutFlow : public WalletFlow, public ::testing::WithParamInterface<CashOutCase> {};

// Each case signs in a fresh player; the balances in the cases show it starts with 1000. The reply
// echoes the amount asked for, always carries the minimum of 100 and a zero quiet flag, and
// reports the balance after the attempt.
TEST_P(CashOutFlow, Answers) {
    const CashOutCase& c = GetParam();
    Player p = SignIn("09170000001", "Casher");
    ASSERT_TRUE(p.conn->Send(loadtest::CashOut(c.ewallet, c.amount)));
    const std::optional<Frame> r = p.conn->WaitFor(op::kWallet, reply::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    ASSERT_GE(r->size(), reply::kRule.fixed);
    EXPECT_EQ(loadtest::U8At(*r, reply::kResult), c.result);
    EXPECT_EQ(loadtest::U8At(*r, reply::kQuiet), 0);
    EXPECT_EQ(loadtest::I32At(*r, reply::kAmount), c.amount);
    EXPECT_EQ(loadtest::I32At(*r, reply::kMinimum), 100);
    EXPECT_EQ(loadtest::F32At(*r, reply::kBalance), c.balance);
}

// Traced with a start of 1000: 300 leaves 700; 1000 leaves 0; 99 is under the minimum of 100 and
// 1001 is more than the balance, so both leave 1000. A four-digit ewallet fails and also leaves
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, CashOutFlow,
    ::testing::Values(CashOutCase{"Done", "09181234567", 300, reply::kDone, 700.0f},
                      CashOutCase{"AllOfIt", "091812345678", 1000, reply::kDone, 0.0f},
                      CashOutCase{"BelowMinimum", "09181234567", 99, reply::kBelowMinimum, 1000.0f},
                      CashOutCase{"BeyondBalance", "09181234567", 1001, reply::kFailed, 1000.0f},
                      CashOutCase{"BadEwallet", "0918", 300, reply::kFailed, 1000.0f}),
    [](const ::testing::TestParamInfo<CashOutCase>& info) { return std::string(info.param.name); });

TEST_F(WalletFlow, ACashOutAtATableIsRefused) {
    Player p = SignIn("09170000001", "Sitter");
    // The waiting-progress signal shows the player is waiting for a table before the cash-out is
    // sent, so the refusal comes from being at a table.
    ASSERT_TRUE(p.conn->Send(loadtest::TableRequest(0, 0, 0, 0)));   // the picker's first public type
    ASSERT_TRUE(p.conn->WaitFor(op::kSignal, rx::waiting_progress::kSub, kWaitMs).has_value());
    ASSERT_TRUE(p.conn->Send(loadtest::CashOut("09181234567", 300)));
    const std::optional<Frame> r = p.conn->WaitFor(op::kWallet, reply::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(loadtest::U8At(*r, reply::kResult), reply::kRefusedPlaying);
}

TEST_F(WalletFlow, TheMasterAgentSeesItsDataCashesInForAPlayerAndMakesAnAgent) {
    Player master = SignIn(kMaster, "Boss");
    Player player = SignIn("09170000001", "Buyer");
    Player other = SignIn("09170000002", "Seller");
    // The master's history and counters came with its sign-in; a plain player gets neither.
    auto seen = [](const Player& p, std::uint8_t sub) {
        // Skipped holds the frames that earlier waits passed over, so this finds packets sent
        // right after sign-in.
        for (const Frame& f : p.conn->Skipped())
            if (loadtest::IsPacket(f, op::kLobby, sub)) return true;
        return false;
    };
    EXPECT_TRUE(seen(master, rx::server_counters::kSub));
    EXPECT_TRUE(seen(master, rx::history::kSub));
    EXPECT_FALSE(seen(player, rx::server_counters::kSub));
    EXPECT_FALSE(seen(player, rx::history::kSub));

    // Cash-in: the master's agent eCoins to the player's eCoins.
    ASSERT_TRUE(master.conn->Send(loadtest::CashIn(player.userId, 250)));
    std::optional<Frame> r = master.conn->WaitFor(op::kWallet, added::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(loadtest::U8At(*r, added::kResult), added::kDone);
    EXPECT_EQ(loadtest::U8At(*r, added::kTarget), added::kTargetPlayer);
    EXPECT_EQ(loadtest::I32At(*r, added::kAmount), 250);
    EXPECT_EQ(loadtest::I32At(*r, added::kUserId), player.userId);
    EXPECT_EQ(loadtest::F32At(*r, added::kAgentBalance), static_cast<float>(server::kSeedAgentECoins - 250));
    // The history that follows must have the cash-in as its first entry, with 250 in its second
    // number and "cash-in" in its 20-byte text.
    const std::optional<Frame> history = master.conn->WaitFor(op::kLobby, rx::history::kSub, kWaitMs);
    ASSERT_TRUE(history.has_value());
    ASSERT_GE(loadtest::U8At(*history, rx::history::kCount), 1);
    EXPECT_EQ(loadtest::I32At(*history, rx::history::kEntries + rx::history::kEntrySecond), 250);
    EXPECT_EQ(loadtest::TextAt(*history, rx::history::kEntries + rx::history::kEntryText, 20), "cash-in");
    // The player sees the new balance and a notice.
    const std::optional<Frame> profile = player.conn->WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(loadtest::F32At(*profile, rx::account_profile::kECoins), 1250.0f);
    EXPECT_NE(NextNotice(*player.conn).find("added 250 eCoins"), std::string::npos);

    // Add agent eCoins: the other player becomes an agent with them.
    ASSERT_TRUE(master.conn->Send(loadtest::AddECoins(other.userId, 700)));
    r = master.conn->WaitFor(op::kWallet, added::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(loadtest::U8At(*r, added::kResult), added::kDone);
    EXPECT_EQ(loadtest::U8At(*r, added::kTarget), added::kTargetAgent);
    const std::optional<Frame> agentProfile = other.conn->WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    ASSERT_TRUE(agentProfile.has_value());
    EXPECT_EQ(loadtest::U8At(*agentProfile, rx::account_profile::kAgent), 1);
    EXPECT_EQ(loadtest::U8At(*agentProfile, rx::account_profile::kMasterAgent), 0);
    EXPECT_EQ(loadtest::F32At(*agentProfile, rx::account_profile::kAgentECoins), 700.0f);

    // The new agent may cash in from its agent eCoins, but not add agent eCoins.
    ASSERT_TRUE(other.conn->Send(loadtest::CashIn(player.userId, 800)));
    r = other.conn->WaitFor(op::kWallet, added::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(loadtest::U8At(*r, added::kResult), added::kFailed) << "more than its agent eCoins";
    ASSERT_TRUE(other.conn->Send(loadtest::AddECoins(player.userId, 10)));
    r = other.conn->WaitFor(op::kWallet, added::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(loadtest::U8At(*r, added::kResult), added::kFailed) << "an agent is no master agent";
    // A plain player cannot cash in at all.
    ASSERT_TRUE(player.conn->Send(loadtest::CashIn(other.userId, 1)));
    r = player.conn->WaitFor(op::kWallet, added::kSub, kWaitMs);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(loadtest::U8At(*r, added::kResult), added::kFailed);
}

}  // namespace
}  // namespace servertest
