// Bot-only rounds through the whole table: every play legal, the 54 cards in place
// after every play, and the eCoins of the seats and the house adding up.
#include <gtest/gtest.h>

#include "game/simulation.h"

namespace {

TEST(Simulation, FiveHundredBotRoundsStayLegalConservedAndBalanced) {
    // The easy bots: they call fights rarely, so every way a round can end shows up.
    const game::SimulationReport r = game::Simulate(500, 11, 2, 25, game::BotLevel::Easy);
    EXPECT_EQ(r.rounds, 500) << r.firstProblem;
    EXPECT_EQ(r.refusedServerPlays, 0) << r.firstProblem;
    EXPECT_EQ(r.conservationFailures, 0) << r.firstProblem;
    EXPECT_EQ(r.balanceDrift, 0);
    EXPECT_GT(r.houseTotal, 0);
    // Every way a round can end shows up in this many rounds.
    EXPECT_GT(r.hits, 0);
    EXPECT_GT(r.stockOuts, 0);
    EXPECT_GT(r.fights, 0);
}

TEST(Simulation, NormalBotTablesStayLegalConservedAndBalanced) {
    const game::SimulationReport r = game::Simulate(300, 12, 1, 25, game::BotLevel::Normal);
    EXPECT_TRUE(r.Clean()) << r.firstProblem;
    EXPECT_EQ(r.rounds, 300) << r.firstProblem;
    EXPECT_GT(r.hits + r.sagasas, 0);
    EXPECT_GT(r.fights, 0);
}

// Strategies against each other: each shuffle from every seat, so the three lines
// cover the same rounds; the rounds are legal and conserved, and the eCoins add up to
// what the house kept.
TEST(Simulation, AStrategyMatchPlaysEveryShuffleFromEverySeat) {
    const game::MatchReport m = game::PlayMatch({game::BotLevel::Fighter, game::BotLevel::Normal,
                                                 game::BotLevel::Easy},
                                                100, 9);
    EXPECT_TRUE(m.Clean()) << m.firstProblem;
    EXPECT_EQ(m.rounds, 300);
    ASSERT_EQ(m.lines.size(), 3u);
    long long wins = 0, net = 0;
    for (const game::StrategyLine& l : m.lines) {
        EXPECT_EQ(l.seatRounds, 300);
        wins += l.wins;
        net += l.net;
    }
    EXPECT_EQ(wins, 300);
    EXPECT_EQ(net + m.house, 0);
    EXPECT_GT(m.lines[0].calls, m.lines[1].calls) << "the fighter calls more than the normal bot";
    const std::string line = game::FormatLine(m.lines[1], m.stake);
    EXPECT_EQ(line.rfind("normal: won ", 0), 0u) << line;
    EXPECT_NE(line.find(" stakes a round"), std::string::npos) << line;
}

}  // namespace
