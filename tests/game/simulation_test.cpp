// Bot-only rounds through the whole table: every play legal, the 54 cards in place
// after every play, and the eCoins of the seats and the house adding up.
#include <gtest/gtest.h>

#include "game/simulation.h"

namespace {

TEST(Simulation, FiveHundredBotRoundsStayLegalConservedAndBalanced) {
    // The easy bots: they call fights rarely, so every way a round can end shows up.
    const game::SimulationReport r = game::Simulate(500, 11, 6, 25, game::BotLevel::Easy);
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
// what the house kept. The report's counts agree with each other: every round ended one
// way, every fight came from one call, every seat-round sat in one position.
TEST(Simulation, AStrategyMatchPlaysEveryShuffleFromEverySeat) {
    const game::MatchReport m = game::PlayMatch({game::BotLevel::Fighter, game::BotLevel::Normal,
                                                 game::BotLevel::Easy},
                                                100, 9);
    EXPECT_TRUE(m.Clean()) << m.firstProblem;
    EXPECT_EQ(m.rounds, 300);
    ASSERT_EQ(m.lines.size(), 3u);
    long long wins = 0, net = 0, calls = 0, callsWon = 0, answersWon = 0;
    game::Ends won;
    for (const game::StrategyLine& l : m.lines) {
        EXPECT_EQ(l.seatRounds, 300);
        wins += l.wins;
        net += l.net;
        calls += l.calls;
        callsWon += l.callsWon;
        answersWon += l.answersWon;
        won.fight += l.won.fight;
        won.hit += l.won.hit;
        won.sagasa += l.won.sagasa;
        won.stockOut += l.won.stockOut;
        EXPECT_LE(l.callsAnswered, l.calls);
        EXPECT_LE(l.callsWon, l.calls);
        EXPECT_LE(l.callsUnanswerable, l.callsWon) << "a call nobody can answer wins";
        long long byPosition = 0;
        for (const game::Tally& t : l.byPosition) byPosition += t.seatRounds;
        EXPECT_EQ(byPosition, l.seatRounds);
    }
    EXPECT_EQ(wins, 300);
    EXPECT_EQ(net + m.house, 0);
    EXPECT_EQ(m.ends.Total(), 300);
    EXPECT_EQ(calls, m.ends.fight) << "a fight is one call";
    EXPECT_EQ(callsWon + answersWon, m.ends.fight) << "a fight is won by its caller or an answerer";
    EXPECT_EQ(won.fight, m.ends.fight);
    EXPECT_EQ(won.hit + won.sagasa, m.ends.hit + m.ends.sagasa);
    EXPECT_GE(m.turns, 300);
    EXPECT_LE(m.endedEarly, 300);
    long long positionWins = 0;
    for (const game::Tally& t : m.byPosition) {
        EXPECT_EQ(t.seatRounds, 300);
        positionWins += t.wins;
    }
    EXPECT_EQ(positionWins, 300);
    EXPECT_GT(m.lines[0].calls, m.lines[1].calls) << "the fighter calls more than the normal bot";
    const std::string line = game::FormatLine(m.lines[1], m.stake);
    EXPECT_EQ(line.rfind("normal: won ", 0), 0u) << line;
    EXPECT_NE(line.find(" stakes a round"), std::string::npos) << line;
    const std::string report = game::FormatMatch(m);
    for (const char* says : {"turns a round", "ended by fight", "by position from the opener", "answered"})
        EXPECT_NE(report.find(says), std::string::npos) << says;
}

// The hard bot and the review's rule in a short match: every play legal, nothing stalls.
TEST(Simulation, HardAndTunedPlayLegalRounds) {
    const game::MatchReport m = game::PlayMatch({game::BotLevel::Hard, game::BotLevel::Tuned,
                                                 game::BotLevel::Normal},
                                                3, 4);
    EXPECT_TRUE(m.Clean()) << m.firstProblem;
    EXPECT_EQ(m.rounds, 9);
    EXPECT_GT(m.lines[0].decisions, 0);
}

// Bot-only tables of hard bots through the table adaptor: legal, conserved, balanced.
TEST(Simulation, HardBotTablesStayLegalConservedAndBalanced) {
    const game::SimulationReport r = game::Simulate(3, 13, 0, 3, game::BotLevel::Hard);
    EXPECT_TRUE(r.Clean()) << r.firstProblem;
    EXPECT_EQ(r.rounds, 3);
}

}  // namespace
