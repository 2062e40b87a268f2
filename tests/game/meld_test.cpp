// Meld validity: sets, runs, aces at either end, jokers, and what is not a meld.
#include <gtest/gtest.h>

#include "game/meld.h"
#include "game_cards.h"

namespace {

using game::MeldKind;
using gametest::Cs;

TEST(Meld, SetsRunsAndJokers) {
    struct Case {
        const char* cards;
        MeldKind kind;
    };
    const Case cases[] = {
        {"5C 5D 5H", MeldKind::Set},
        {"5C 5D 5H 5S", MeldKind::Set},
        {"5C 5D X1", MeldKind::Set},               // a joker completes a pair
        {"5C 5D 5H X1", MeldKind::Set},
        {"5C 5D 5H 5S X1", MeldKind::None},        // a set holds four cards at most
        {"5C X1 X2", MeldKind::None},              // two naturals at least
        {"5C 5D", MeldKind::None},                 // too short
        {"5C 5D 6H", MeldKind::None},
        {"3H 4H 5H", MeldKind::Run},
        {"5H 3H 4H", MeldKind::Run},               // order does not matter
        {"AH 2H 3H", MeldKind::Run},               // ace low
        {"QH KH AH", MeldKind::Run},               // ace high
        {"KH AH 2H", MeldKind::None},              // no wrap round
        {"3H 5H X1", MeldKind::Run},               // the joker fills the gap
        {"3H 4H X1", MeldKind::Run},               // ...or extends an end
        {"3H 6H X1", MeldKind::None},              // two gaps, one joker
        {"3H 6H X1 X2", MeldKind::Run},
        {"QH KH X1 X2", MeldKind::Run},            // extends down: TH JH QH KH
        {"3H 4D 5H", MeldKind::None},              // one suit
        {"AH 2H 3H 4H 5H 6H 7H 8H 9H TH JH QH KH", MeldKind::Run},
        {"2H 3H 4H 5H 6H 7H 8H 9H TH JH QH KH AH", MeldKind::Run},   // thirteen, ace high
        {"AH 2H 3H 4H 5H 6H 7H 8H 9H TH JH QH KH X1", MeldKind::None},   // fourteen
        {"3H 3H 4H", MeldKind::None},              // the same card twice
    };
    for (const Case& c : cases) EXPECT_EQ(game::ClassifyMeld(Cs(c.cards)), c.kind) << c.cards;
}

TEST(Meld, QuadraAndRoyal) {
    EXPECT_TRUE(game::IsQuadra(Cs("9C 9D 9H 9S")));
    EXPECT_TRUE(game::IsQuadra(Cs("9C 9D 9H X2")));
    EXPECT_FALSE(game::IsQuadra(Cs("9C 9D 9H")));
    EXPECT_TRUE(game::IsRoyal(Cs("JS QS KS")));
    EXPECT_TRUE(game::IsRoyal(Cs("TS JS QS KS AS")));
    EXPECT_FALSE(game::IsRoyal(Cs("JS X1 KS")));   // the queen must be natural
    EXPECT_FALSE(game::IsRoyal(Cs("JS JD JH")));
}

}  // namespace
