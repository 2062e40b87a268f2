// Where melds lie and in what order their cards show: the order of runs and sets, and
// the layout of every seat's melds, up to the most a round can hold, at the table's
// real places (both meld settings) and on a smaller canvas, never covering each other,
// a pile, the stock, a plate or the felt's edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/sprite_ids.h"
#include "server/game/rules.h"
#include "table/layout.h"
#include "table/meld_layout.h"
#include "table/meld_order.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

using table::Box;
using table::MeldLayout;
using table::MeldLayoutIn;
using table::SeatSide;

// ---- The order of a meld's cards ---------------------------------------------------------

constexpr std::uint8_t kC = 1, kD = 2, kH = 3, kS = 4, kJ = 5;

std::string Names(const std::vector<Card>& cards) {
    static const char* kRanks[] = {"?", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    static const char* kSuits = "?CDHSJ";
    std::string out;
    for (Card c : cards) {
        if (!out.empty()) out += ' ';
        out += c.suit == kJ ? std::string("JOKER") : std::string(kRanks[c.rank < 14 ? c.rank : 0]) + kSuits[c.suit];
    }
    return out;
}

TEST(MeldOrder, RunsByRankWithEachJokerWhereItStandsSetsBySuit) {
    struct Case {
        const char* what;
        std::vector<Card> laid;
        const char* shown;
    };
    const Case cases[] = {
        {"a run laid out of order, ace low", {{kD, 2}, {kD, 3}, {kD, 4}, {kD, 1}, {kD, 5}}, "AD 2D 3D 4D 5D"},
        {"a joker in a gap", {{kJ, 1}, {kS, 6}, {kS, 7}, {kS, 5}, {kS, 3}, {kS, 2}}, "2S 3S JOKER 5S 6S 7S"},
        {"ace high", {{kH, 1}, {kH, 13}, {kH, 12}}, "QH KH AH"},
        {"ace high with a joker in the gap", {{kH, 1}, {kJ, 2}, {kH, 12}}, "QH JOKER AH"},
        {"a joker past the naturals goes on top", {{kJ, 1}, {kC, 4}, {kC, 5}}, "4C 5C JOKER"},
        {"no room on top: below", {{kC, 13}, {kJ, 1}, {kC, 12}}, "JOKER QC KC"},
        {"two jokers, one in the gap, one on top", {{kJ, 2}, {kC, 9}, {kJ, 1}, {kC, 7}}, "7C JOKER 9C JOKER"},
        {"a long run", {{kS, 9}, {kS, 13}, {kS, 10}, {kS, 11}, {kS, 12}, {kS, 8}, {kS, 7}}, "7S 8S 9S 10S JS QS KS"},
        {"a set by suit", {{kS, 9}, {kC, 9}, {kH, 9}}, "9C 9H 9S"},
        {"a set of four with its joker last", {{kJ, 1}, {kH, 4}, {kC, 4}, {kD, 4}}, "4C 4D 4H JOKER"},
        {"cards that form nothing keep their order", {{kS, 9}, {kC, 2}, {kH, 5}}, "9S 2C 5H"},
        {"a suit run that cannot fit keeps its order", {{kS, 2}, {kS, 9}, {kS, 3}}, "2S 9S 3S"},
    };
    for (const Case& c : cases) {
        const std::vector<Card> shown = table::ShownOrder(c.laid);
        EXPECT_EQ(Names(shown), c.shown) << c.what;
        EXPECT_EQ(shown.size(), c.laid.size()) << c.what;
    }
}

class MeldOrderOnTheTable : public TableTest {};

TEST_F(MeldOrderOnTheTable, AMeldAndALayOffAreKeptInTheModelInTheOrderShown) {
    SeatAt(0);
    SendMeldFromHand(3, 1, {{kD, 2}, {kD, 3}, {kD, 4}, {kD, 1}, {kD, 5}});
    SendMeldWithDiscard(4, 2, 1, {kS, 5}, {{kJ, 1}, {kS, 6}, {kS, 5}});
    SendLayOff(4, 0, 2, {{kS, 3}, {kS, 7}});
    auto order = [](int seat) {
        std::vector<Card> cards;
        for (const table::MeldCard& c : M().seats[seat].melds.at(0)) cards.push_back(c.card);
        return Names(cards);
    };
    EXPECT_EQ(order(1), "AD 2D 3D 4D 5D");
    EXPECT_EQ(order(2), "3S JOKER 5S 6S 7S") << "the lay-off took its places, the joker stands for the 4";
}

// ---- The layout ----------------------------------------------------------------------------

// The most melds a round holds: every meld takes at least kMinMeld of the deck's
// cards, so the whole table never holds more than 54 / 3 = 18 melds, and never more
// than the deck's 54 cards in them. The layout must hold that many at any one seat.
constexpr std::size_t kDeck = 54;
constexpr std::size_t kMostMelds = kDeck / game::kMinMeld;
static_assert(kMostMelds == table::kMaxMelds, "the client's bound on a seat's melds is the round's most");
static_assert(game::kMaxRun == 13 && game::kMaxSet == 4, "the longest meld is a run of 13");

// Every way the layout fails: a meld outside the area or the window, over a reserved
// box or over another meld; empty when none.
std::string Faults(const MeldLayoutIn& in, const MeldLayout& out) {
    std::string faults;
    if (!out.fits) faults += "not every meld found room; ";
    if (out.spots.size() != in.cards.size()) return faults + "one spot per meld expected";
    const Box window{0.0f, 0.0f, in.window_w, in.window_h};
    for (std::size_t i = 0; i < out.spots.size(); ++i) {
        const Box& b = out.spots[i].box;
        const std::string meld = "meld " + std::to_string(i);
        if (b.w <= 0.0f || b.h <= 0.0f) faults += meld + " not placed; ";
        if (!table::Contains(in.area, b)) faults += meld + " outside the seat's area; ";
        if (!table::Contains(window, b)) faults += meld + " outside the window; ";
        for (std::size_t r = 0; r < in.reserved.size(); ++r) {
            if (table::Overlaps(b, in.reserved[r])) faults += meld + " over reserved box " + std::to_string(r) + "; ";
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (table::Overlaps(b, out.spots[j].box)) faults += meld + " over meld " + std::to_string(j) + "; ";
        }
        // The box holds the meld's cards as drawn.
        const float cw = in.cardW * out.spots[i].scale;
        const float n = static_cast<float>(in.cards[i]);
        const float length = in.cards[i] == 0 ? cw : cw + (n - 1.0f) * out.spots[i].step;
        const bool column = in.side == SeatSide::Left || in.side == SeatSide::Right;
        if ((column ? b.h : b.w) + 0.01f < length) faults += meld + " shorter than its cards; ";
    }
    return faults;
}

// The meld counts a seat is tried with: one meld, a full run and lay-offs, a
// seat's share of a crowded table, and the most a round can hold, all at one seat.
struct Counts {
    const char* name;
    std::vector<std::size_t> cards;
};
std::vector<Counts> CountCases() {
    return {
        {"one meld", {3}},
        {"a run of 13 and two sets", {13, 4, 3}},
        {"six melds with lay-offs", {5, 4, 3, 7, 3, 4}},
        {"eighteen melds of three", std::vector<std::size_t>(kMostMelds, 3)},
        {"eighteen melds, the deck's 54 cards, one run of 13", [] {
             std::vector<std::size_t> c(kMostMelds, 3);
             c[0] = 13;
             c[1] = c[2] = c[3] = c[4] = c[5] = 1;   // 13 + 5 + 12 x 3 = 54
             return c;
         }()},
    };
}

class MeldLayoutOnTheTable : public TableTest {};

TEST_F(MeldLayoutOnTheTable, EverySeatHoldsTheMostMeldsWithoutCoveringAnythingInBothSettings) {
    REQUIRE_ASSETS();
    SeatAt(0);
    for (bool spread : {false, true}) {
        for (int seat = 0; seat < table::kSeatCount; ++seat) {
            MeldLayoutIn base = table::MeldLayoutInputOf(seat);
            ASSERT_GT(base.reserved.size(), 6u) << "the piles, the stock, the plates and the felt's edge";
            for (const Counts& c : CountCases()) {
                MeldLayoutIn in = base;
                in.cards = c.cards;
                in.open.assign(c.cards.size(), spread);
                if (!spread && !in.open.empty()) in.open.back() = true;   // the newest still shows spread out
                const MeldLayout out = table::LayOutMelds(in);
                EXPECT_EQ(Faults(in, out), "") << "seat " << seat << ", " << c.name << (spread ? ", spread" : "");
            }
        }
    }
    // And the seats' areas never meet, so no seat's melds cover another's.
    for (int a = 0; a < table::kSeatCount; ++a) {
        for (int b = a + 1; b < table::kSeatCount; ++b) {
            EXPECT_FALSE(table::Overlaps(table::MeldLayoutInputOf(a).area, table::MeldLayoutInputOf(b).area))
                << a << " and " << b;
        }
    }
}

TEST_F(MeldLayoutOnTheTable, ASpreadMeldShowsEveryCardWhereThereIsRoomAndFoldsOrShrinksWhereNot) {
    REQUIRE_ASSETS();
    SeatAt(0);
    MeldLayoutIn in = table::MeldLayoutInputOf(0);
    in.cards = {3, 4};
    in.open = {true, true};
    MeldLayout out = table::LayOutMelds(in);
    ASSERT_TRUE(out.fits);
    for (const table::MeldSpot& s : out.spots) {
        EXPECT_EQ(s.scale, 1.0f);
        EXPECT_FLOAT_EQ(s.step, in.cardW * table::kMeldFanStep) << "fanned at full size: every corner shows";
    }
    in.cards = std::vector<std::size_t>(kMostMelds, 3);
    in.open.assign(kMostMelds, true);
    out = table::LayOutMelds(in);
    EXPECT_EQ(Faults(in, out), "");
    EXPECT_LT(out.spots[0].scale, 1.0f) << "eighteen melds take smaller cards";
}

// The layout on its own, on an 800 x 600 canvas: the table as the 1280 x 760 one
// scaled by 0.625 (felt, piles, stock and plates), every side and count.
TEST(MeldLayout, OnASmallerCanvasTheMostMeldsStillFitWithoutCovering) {
    constexpr float k = 0.625f;
    auto scaled = [&](Box b) { return Box{b.x * k, b.y * k, b.w * k, b.h * k}; };
    const std::vector<Box> reserved = {
        scaled({862, 351, 70, 98}),   scaled({605, 34, 70, 98}),  scaled({350, 361, 70, 98}),   // piles
        scaled({605, 201, 70, 98}),   scaled({657, 183, 36, 36}),                             // the stock
        scaled({16, 3, 300, 50}),     scaled({963, 3, 300, 50}),                              // plates
        scaled({223, 33, 150, 40}),   scaled({907, 33, 150, 40}),                             // the rounded ends
        scaled({223, 427, 150, 40}),  scaled({907, 427, 150, 40}),
    };
    const Box areas[] = {scaled({223, 300, 834, 167}), scaled({223, 33, 417, 267}), scaled({640, 33, 417, 267})};
    const SeatSide sides[] = {SeatSide::Local, SeatSide::Left, SeatSide::Right};
    for (int seat = 0; seat < 3; ++seat) {
        for (const Counts& c : CountCases()) {
            for (bool spread : {false, true}) {
                MeldLayoutIn in;
                in.side = sides[seat];
                in.cards = c.cards;
                in.open.assign(c.cards.size(), spread);
                in.area = areas[seat];
                in.reserved = reserved;
                in.window_w = 800.0f;
                in.window_h = 600.0f;
                in.cardW = 70.0f * k;
                in.cardH = 98.0f * k;
                EXPECT_EQ(Faults(in, table::LayOutMelds(in)), "") << "seat " << seat << ", " << c.name;
            }
        }
    }
}

TEST(MeldLayout, WithNoRoomAtAllAMeldIsLeftOutRatherThanDrawnOverSomething) {
    MeldLayoutIn in;
    in.side = SeatSide::Local;
    in.cards = {3, 3, 3};
    in.area = {0, 0, 100, 60};
    in.reserved = {{0, 0, 50, 60}};
    in.window_w = 800.0f;
    in.window_h = 600.0f;
    in.cardW = 70.0f;
    in.cardH = 98.0f;
    const MeldLayout out = table::LayOutMelds(in);
    EXPECT_FALSE(out.fits);
    for (std::size_t i = 0; i < out.spots.size(); ++i) {
        const Box& b = out.spots[i].box;
        if (b.w <= 0.0f) continue;
        EXPECT_TRUE(table::Contains(in.area, b)) << i;
        EXPECT_FALSE(table::Overlaps(b, in.reserved[0])) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(table::Overlaps(b, out.spots[j].box)) << i << " " << j;
    }
}

}  // namespace
}  // namespace tabletest
