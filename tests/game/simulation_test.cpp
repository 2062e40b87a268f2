// Bot-only rounds through the whole table: every play legal, the 54 cards in place
// after every play, and the eCoins of the seats and the house adding up.
#include <gtest/gtest.h>

#include "game/simulation.h"

namespace {

TEST(Simulation, FiveHundredBotRoundsStayLegalConservedAndBalanced) {
    const game::SimulationReport r = game::Simulate(500, 11, 2, 25);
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

}  // namespace
