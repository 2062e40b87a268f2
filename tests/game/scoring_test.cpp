// Settlement: every category, the balance cap, the house cut, and that a round's
// changes always add up to nothing.
#include <gtest/gtest.h>

#include "game/scoring.h"
#include "game_cards.h"

namespace {

using game::Categories;
using game::EndKind;
using game::FightRole;
using game::Phase;
using game::RoundState;
using gametest::Cs;

constexpr std::int64_t S = 10;          // the stake of table type 0
constexpr std::int64_t kRich = 1000000;

// An ended round: winner 0 holds "9C 9D 9H 9S" (a quadra) and "JS QS KS" (a royal)
// on the table; seat 1 has a meld; seat 2 has none.
RoundState Ended(EndKind end, bool sagasa, const char* h1, const char* h2) {
    RoundState s;
    s.phase = Phase::Over;
    s.end = end;
    s.winner = 0;
    s.sagasa = sagasa;
    s.hands[1].loose = Cs(h1);
    s.hands[2].loose = Cs(h2);
    s.melds.push_back({1, 0, Cs("9C 9D 9H 9S")});
    s.melds.push_back({2, 0, Cs("JS QS KS")});
    s.melds.push_back({3, 1, Cs("2D 3D 4D")});
    return s;
}

TEST(Scoring, EveryCategory) {
    struct Case {
        const char* name;
        RoundState state;
        std::array<std::int64_t, 3> balances;
        Categories loser1, loser2;
    };
    RoundState fight = Ended(EndKind::Fight, false, "AC", "2C");
    fight.fightCaller = 1;
    fight.fight = {FightRole::Answered, FightRole::Caller, FightRole::Burned};
    RoundState declined = Ended(EndKind::Fight, false, "AC", "2C");
    declined.fightCaller = 0;
    declined.fight = {FightRole::Caller, FightRole::Declined, FightRole::Burned};
    const Case cases[] = {
        // base, quadra, royal, ace, king, joker, fight, burned
        {"stock out: caught cards and a burned loser", Ended(EndKind::StockOut, false, "AC KD X1", "2C"),
         {kRich, kRich, kRich},
         {S, S, S, S, S, 2 * S, 0, 0},
         {S, S, S, 0, 0, 0, 0, 2 * S}},
        {"hit pays a double base", Ended(EndKind::Hit, false, "AC AD", "KC KH X1 X2"), {kRich, kRich, kRich},
         {2 * S, S, S, 2 * S, 0, 0, 0, 0},
         {2 * S, S, S, 0, 2 * S, 4 * S, 0, 2 * S}},
        {"sagasa pays a triple base", Ended(EndKind::Hit, true, "3C", "4C"), {kRich, kRich, kRich},
         {3 * S, S, S, 0, 0, 0, 0, 0},
         {3 * S, S, S, 0, 0, 0, 0, 2 * S}},
        {"a lost fight call pays the fight", fight, {kRich, kRich, kRich},
         {S, S, S, S, 0, 0, 2 * S, 0},
         {S, S, S, 0, 0, 0, 0, 2 * S}},
        {"declining costs no fight", declined, {kRich, kRich, kRich},
         {S, S, S, S, 0, 0, 0, 0},
         {S, S, S, 0, 0, 0, 0, 2 * S}},
        {"a loser pays at most its balance, in category order",
         Ended(EndKind::StockOut, false, "AC KD X1", "2C"), {kRich, 25, 0},
         {S, S, 5, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const game::Settlement st = game::Settle(c.state, S, c.balances);
        EXPECT_EQ(st.seats[1].paid, c.loser1) << c.name;
        EXPECT_EQ(st.seats[2].paid, c.loser2) << c.name;
        EXPECT_EQ(st.seats[0].paid, Categories{}) << c.name;
        const std::int64_t collected = c.loser1.Total() + c.loser2.Total();
        EXPECT_EQ(st.seats[1].delta, -c.loser1.Total()) << c.name;
        EXPECT_EQ(st.seats[2].delta, -c.loser2.Total()) << c.name;
        EXPECT_EQ(st.house, collected * game::kHouseCutPercent / 100) << c.name;
        EXPECT_EQ(st.seats[0].delta, collected - st.house) << c.name;
        EXPECT_EQ(st.Sum(), 0) << c.name;
    }
}

TEST(Scoring, CardsAndPointsOfEverySeat) {
    RoundState s = Ended(EndKind::StockOut, false, "AC KD X1", "2C");
    s.hands[1].groups.push_back({4, Cs("5H 6H 7H")});
    const game::Settlement st = game::Settle(s, S, {kRich, kRich, kRich});
    EXPECT_EQ(st.seats[1].cards, 6);
    EXPECT_EQ(st.seats[1].points, 1 + 10 + game::kJokerPoints + 18);
    EXPECT_EQ(st.seats[2].cards, 1);
    EXPECT_TRUE(st.seats[2].burned);
    EXPECT_FALSE(st.seats[1].burned);
}

// One list of table types: a round's stake is a tenth of the entry (the server's lobby
// reads the same list, tests/server/rules_page_test.cpp).
TEST(Scoring, StakesByTableType) {
    EXPECT_EQ(game::StakeForTableType(0), 5);      // Club, entry 50
    EXPECT_EQ(game::StakeForTableType(1), 50);     // Salon, entry 500
    EXPECT_EQ(game::StakeForTableType(6), 20);     // Stakes, entry 200
    EXPECT_EQ(game::StakeForTableType(7), 200);    // High, entry 2000
    EXPECT_EQ(game::StakeForTableType(4), 5);      // no such type: the first type's stake
    EXPECT_EQ(game::StakeForTableType(-1), 5);
    EXPECT_EQ(game::StakeOfEntry(5), 1);           // at least 1
}

TEST(Scoring, ARoundNotOverSettlesNothing) {
    RoundState s = Ended(EndKind::StockOut, false, "AC", "2C");
    s.phase = Phase::Play;
    const game::Settlement st = game::Settle(s, S, {kRich, kRich, kRich});
    for (const auto& seat : st.seats) EXPECT_EQ(seat.delta, 0);
    EXPECT_EQ(st.house, 0);
}

}  // namespace
