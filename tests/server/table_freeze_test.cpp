// A seated player who asked to leave, and then keeps coming back (a seat request or
// a token login every 300 ms): the server plays the seat, and the player's turn
// moves on within its deadline. Before, every return pushed the server's play back
// by 1.5 s, so the round stopped on that seat for as long as the returns went on.
#include <gtest/gtest.h>

#include <cstdio>

#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr int kTurnSeconds = 5;                          // the shortest turn the server takes
constexpr std::uint64_t kTurnBoundMs = kTurnSeconds * 1000 + 5000;   // the turn's deadline, and room for a tick
constexpr std::uint64_t kOwnTurnWithinMs = 90000;        // bots think up to a few seconds a play
constexpr std::uint64_t kReturnEveryMs = 300;

class TableFreeze : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--bot-wait-ms", "0", "--turn-seconds", std::to_string(kTurnSeconds)};
    }
};

TEST_F(TableFreeze, ALeaverWhoKeepsReturningCannotHoldItsTurnPastTheDeadline) {
    Player p = SignIn("09170000050", "Leaver");
    ProtoClient& c = *p.conn;
    ASSERT_TRUE(c.Send(loadtest::TableRequest(1, 0, 1, 0)));   // a Club table of its own; bots sit at once
    const std::optional<Frame> setUp = c.WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(setUp.has_value());
    const int own = loadtest::U8At(*setUp, rx::table_set_up::kOwnSeat);
    ASSERT_TRUE(c.WaitFor(op::kLobby, rx::turn::kSub, kWaitMs).has_value()) << "the game did not start";
    ASSERT_TRUE(c.Send(loadtest::LeaveWaiting()));
    EXPECT_EQ(NextNotice(c), "You leave the table when this round ends.");

    // Back again and again; follow whose turn it is.
    const std::uint64_t start = loadtest::NowMs();
    std::uint64_t lastReturn = 0;
    std::uint64_t ownTurnSince = 0;
    std::uint64_t ownTurnTook = 0;
    bool roundOver = false;
    int returns = 0;
    while (ownTurnTook == 0 && !roundOver) {
        const std::uint64_t now = loadtest::NowMs();
        if (ownTurnSince == 0 && now - start > kOwnTurnWithinMs) break;
        if (ownTurnSince != 0 && now - ownTurnSince > kTurnBoundMs) break;
        if (now - lastReturn >= kReturnEveryMs) {
            lastReturn = now;
            ASSERT_TRUE(c.Send(returns++ % 2 ? loadtest::TokenLogin(p.token) : loadtest::TableRequest(1, 0, 1, 0)));
        }
        const std::optional<Frame> f = c.Next(50);
        if (!f) continue;
        if (loadtest::IsPacket(*f, op::kSignal, rx::round_result::kSub)) {
            roundOver = true;   // the round ended (on the seat's turn too: it moved)
            if (ownTurnSince != 0) ownTurnTook = loadtest::NowMs() - ownTurnSince;
        }
        if (!loadtest::IsPacket(*f, op::kLobby, rx::turn::kSub)) continue;
        const int seat = loadtest::U8At(*f, rx::turn::kSeat);
        if (seat == own && ownTurnSince == 0) ownTurnSince = loadtest::NowMs();
        if (seat != own && ownTurnSince != 0) ownTurnTook = loadtest::NowMs() - ownTurnSince;
    }
    if (ownTurnTook != 0)
        std::printf("the leaver's turn moved on after %llu ms (%d returns)\n",
                    static_cast<unsigned long long>(ownTurnTook), returns);
    ASSERT_NE(ownTurnSince, 0u) << "the seat's turn never came" << (roundOver ? " (the round ended first)" : "");
    EXPECT_NE(ownTurnTook, 0u) << "the seat's turn did not move within " << kTurnBoundMs << " ms (" << returns
                               << " returns)";
    EXPECT_GT(returns, 3);
}

}  // namespace
}  // namespace servertest
