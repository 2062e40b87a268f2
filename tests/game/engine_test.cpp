// The rules engine: the deal, drawing and taking a discard, melds and lay-offs,
// groups, the three round ends, fight with answers and burns, and the block.
#include <gtest/gtest.h>

#include "game/engine.h"
#include "game_cards.h"

namespace {

using game::EndKind;
using game::EventKind;
using game::FightRole;
using game::Phase;
using game::PlayKind;
using game::RoundState;
using gametest::C;
using gametest::Cs;
using gametest::FillStock;
using gametest::P;

// A round at seat `turn` in `phase`, with the given loose hands; the rest in the stock.
RoundState Table(int turn, Phase phase, const char* h0, const char* h1, const char* h2) {
    // Only the turn, the phase and the loose hands are set here; the tests below call FillStock on
    // the result before applying any play.
    RoundState s;
    s.turn = turn;
    s.phase = phase;
    s.hands[0].loose = Cs(h0);
    s.hands[1].loose = Cs(h1);
    s.hands[2].loose = Cs(h2);
    return s;
}

// Each meld takes the next id from nextMeldId. The cases below expect a fresh state to give the
// first meld id 1 and the second id 2.
void AddMeld(RoundState& s, int owner, const char* cards) {
    s.melds.push_back({s.nextMeldId++, owner, Cs(cards)});
}

// True when any event matches both the kind and the seat; the order and number of events are not
// checked.
bool Has(const game::Outcome& o, EventKind kind, int seat) {
    for (const auto& e : o.events) {
        if (e.kind == kind && e.seat == seat) return true;
    }
    return false;
}

// A refused play leaves every card where it was.
void ExpectRefusedUnchanged(RoundState& s, const game::Play& p, const char* what) {
    // A copy taken before Apply, so every field can be compared once the play has been refused.
    const RoundState before = s;
    const game::Outcome o = game::Apply(s, p);
    EXPECT_FALSE(o.ok) << what;
    // A refusal must carry a reason and emit no events, so nothing reaches the other seats.
    EXPECT_FALSE(o.reason.empty()) << what;
    EXPECT_TRUE(o.events.empty()) << what;
    for (int seat = 0; seat < game::kSeats; ++seat) {
        // AllCards takes grouped and loose cards together, so each seat's full holding is compared
        // per seat.
        EXPECT_EQ(s.hands[seat].AllCards(), before.hands[seat].AllCards()) << what;
        EXPECT_EQ(s.discards[seat], before.discards[seat]) << what;
    }
    // Melds are compared by count only, not by content.
    EXPECT_EQ(s.melds.size(), before.melds.size()) << what;
    EXPECT_EQ(s.stock, before.stock) << what;
    EXPECT_EQ(s.phase, before.phase) << what;
}

TEST(Deal, TwelveEachEighteenInStockFirstSeatToDraw) {
    for (int first = 0; first < game::kSeats; ++first) {
        // A different seed for each first seat, so the four checks do not rest on a single deal.
        game::Rng rng(42 + first);
        std::vector<game::Event> events;
        const RoundState s = game::Deal(first, rng, &events);
        EXPECT_TRUE(s.Conserved());
        // Twelve cards for each of three seats plus eighteen in the stock makes 54, the full pack
        // that Conserved accounts for.
        for (int seat = 0; seat < game::kSeats; ++seat) EXPECT_EQ(s.hands[seat].loose.size(), 12u);
        EXPECT_EQ(s.stock.size(), 18u);
        EXPECT_EQ(s.turn, first);
        EXPECT_EQ(s.phase, Phase::Draw);
        // One Dealt event per dealt card, then a single TurnStarted. Thirty-six dealt cards plus
        // one gives 37.
        ASSERT_EQ(events.size(), 37u);
        for (int i = 0; i < game::kDealTotal; ++i) {
            EXPECT_EQ(events[i].kind, EventKind::Dealt);
            // Cards go round the table from the first seat. With first = 2 the seats run 2, 0, 1,
            // 2, and so on.
            EXPECT_EQ(events[i].seat, (first + i) % game::kSeats);
        }
        EXPECT_EQ(events.back().kind, EventKind::TurnStarted);
        EXPECT_EQ(events.back().seat, first);
    }
    // Two generators with the same seed must give identical stocks: the deal depends on nothing
    // but the Rng.
    game::Rng a(7), b(7);
    EXPECT_EQ(game::Deal(0, a).stock, game::Deal(0, b).stock);   // one seed, one deal
}

TEST(Draw, TopOfStockThenPlay) {
    RoundState s = Table(0, Phase::Draw, "2C 3C", "4C", "5C");
    // KH must be the card the draw takes, since the next check finds it at the end of seat 0's
    // loose hand.
    FillStock(s, Cs("KH"));
    const auto o = game::Apply(s, P(PlayKind::Draw, 0));
    ASSERT_TRUE(o.ok) << o.reason;
    EXPECT_EQ(s.hands[0].loose.back(), C("KH"));
    EXPECT_EQ(s.phase, Phase::Play);
    EXPECT_TRUE(s.Conserved());
    // After the draw the phase is Play, so a second draw is refused. Seat 1 is refused because the
    // turn is seat 0's.
    ExpectRefusedUnchanged(s, P(PlayKind::Draw, 0), "a second draw");
    ExpectRefusedUnchanged(s, P(PlayKind::Draw, 1), "out of turn");
}

TEST(TakeDiscard, OnlyThePreviousTopWithTwoHandCardsIntoAMeld) {
    struct Case {
        const char* name;
        int giver;
        const char* taken;
        const char* handCards;
        Phase phase;
        bool ok;
    };
    const Case cases[] = {
        {"run with the top card", 0, "7H", "5H 6H", Phase::Draw, true},
        {"set with a joker", 0, "7H", "7C X1", Phase::Draw, true},
        {"not the previous player's pile", 2, "9S", "9C 9D", Phase::Draw, false},
        {"a card under the top", 0, "4D", "4C 4S", Phase::Draw, false},
        {"one hand card", 0, "7H", "6H", Phase::Draw, false},
        {"not a meld", 0, "7H", "5H KC", Phase::Draw, false},
        {"the same hand card twice", 0, "7H", "6H 6H", Phase::Draw, false},
        {"a card not in the hand", 0, "7H", "8H 9H", Phase::Draw, false},
        {"after drawing", 0, "7H", "5H 6H", Phase::Play, false},
    };
    for (const Case& c : cases) {
        // Seat 1 is to play, so seat 0 is the previous player. Its pile lists 4D under 7H, so the
        // last element is the top card.
        RoundState s = Table(1, c.phase, "2C", "5H 6H 7C 9C 9D 4C 4S KC X1", "3D");
        s.discards[0] = Cs("4D 7H");
        s.discards[2] = Cs("9S");
        FillStock(s);
        // The play names the pile's owner in other, the taken card in card, and the two hand cards
        // in cards.
        game::Play p = P(PlayKind::TakeDiscard, 1, c.handCards);
        p.other = c.giver;
        p.card = C(c.taken);
        if (!c.ok) {
            ExpectRefusedUnchanged(s, p, c.name);
            continue;
        }
        const auto o = game::Apply(s, p);
        ASSERT_TRUE(o.ok) << c.name << ": " << o.reason;
        // The taken card and the two hand cards become one three-card meld owned by the taker.
        // Only 4D stays on the pile.
        ASSERT_EQ(s.melds.size(), 1u) << c.name;
        EXPECT_EQ(s.melds[0].owner, 1);
        EXPECT_EQ(s.melds[0].cards.size(), 3u);
        EXPECT_EQ(s.discards[0], Cs("4D")) << c.name;
        EXPECT_EQ(s.phase, Phase::Play) << c.name;
        EXPECT_TRUE(Has(o, EventKind::MeldTaken, 1));
        EXPECT_TRUE(s.Conserved()) << c.name;
    }
}

TEST(MeldAndLayOff, FromTheLooseHandOntoAnyMeld) {
    struct Case {
        const char* name;
        PlayKind kind;
        const char* cards;
        int owner;
        std::uint8_t meldId;
        bool ok;
        bool blocks;   // the owner of the meld becomes Blocked
    };
    // Melds: id 1 "5C 5D 5H" of seat 1, id 2 "2S 3S 4S" of seat 0.
    const Case cases[] = {
        {"a run from the hand", PlayKind::Meld, "8D 9D TD", 0, 0, true, false},
        {"a meld of two cards", PlayKind::Meld, "8D 9D", 0, 0, false, false},
        {"a meld of a grouped card", PlayKind::Meld, "JH JD JC", 0, 0, false, false},
        {"lay off on an own meld", PlayKind::LayOff, "AS", 0, 2, true, false},
        {"lay off a joker", PlayKind::LayOff, "X1", 0, 2, true, false},
        {"lay off on another's meld blocks it", PlayKind::LayOff, "5S", 1, 1, true, true},
        {"a card that does not fit", PlayKind::LayOff, "8D", 1, 1, false, false},
        {"the wrong owner for the id", PlayKind::LayOff, "AS", 1, 2, false, false},
        {"a card not in the hand", PlayKind::LayOff, "X2", 0, 2, false, false},
        {"two cards at both ends", PlayKind::LayOff, "AS 5S", 0, 2, true, false},
        {"the same card twice", PlayKind::LayOff, "AS AS", 0, 2, false, false},
    };
    for (const Case& c : cases) {
        // JH is loose, but JD and JC sit in group 1, so the case "JH JD JC" is refused because two
        // of its cards are grouped.
        RoundState s = Table(0, Phase::Play, "8D 9D TD AS 5S X1 KC JH", "2C 3C", "4C 4H");
        s.hands[0].groups.push_back({1, Cs("JD JC QH")});
        AddMeld(s, 1, "5C 5D 5H");
        AddMeld(s, 0, "2S 3S 4S");
        FillStock(s);
        game::Play p = P(c.kind, 0, c.cards);
        // The lay-off names both the meld's owner and its id, and the two must agree. AS with
        // owner 1 and id 2 is refused.
        p.other = c.owner;
        p.meldId = c.meldId;
        if (!c.ok) {
            ExpectRefusedUnchanged(s, p, c.name);
            continue;
        }
        const auto o = game::Apply(s, p);
        ASSERT_TRUE(o.ok) << c.name << ": " << o.reason;
        EXPECT_TRUE(s.Conserved()) << c.name;
        // Only a lay-off onto another seat's meld blocks that seat. Laying off onto one's own meld
        // leaves every block unset.
        EXPECT_EQ(s.blocked[1], c.blocks) << c.name;
        EXPECT_EQ(Has(o, EventKind::Blocked, 1), c.blocks) << c.name;
        EXPECT_EQ(s.phase, Phase::Play) << c.name;
    }
}

TEST(Groups, GroupUngroupAndMove) {
    RoundState s = Table(0, Phase::Play, "2C 3C 4C KD QS", "5D", "6D");
    FillStock(s);
    auto o = game::Apply(s, P(PlayKind::Group, 0, "2C 3C 4C"));
    ASSERT_TRUE(o.ok) << o.reason;
    ASSERT_EQ(s.hands[0].groups.size(), 1u);
    // The engine chooses the group id, so it is read back here for the ungroup further down.
    const std::int32_t id = s.hands[0].groups[0].id;
    EXPECT_EQ(s.hands[0].loose, Cs("KD QS"));
    // In the Play phase a discard may only come from the loose hand. 2C is grouped, so the engine
    // refuses it.
    game::Play discardGrouped = P(PlayKind::Discard, 0);
    discardGrouped.card = C("2C");
    ExpectRefusedUnchanged(s, discardGrouped, "a grouped card cannot be discarded");
    ExpectRefusedUnchanged(s, P(PlayKind::Group, 0, "KD QS"), "a group of two");

    game::Play move = P(PlayKind::Move, 0);
    move.card = C("QS");
    // Move puts the card just before its target: "KD QS" becomes "QS KD".
    move.target = C("KD");
    ASSERT_TRUE(game::Apply(s, move).ok);
    EXPECT_EQ(s.hands[0].loose, Cs("QS KD"));

    game::Play ungroup = P(PlayKind::Ungroup, 0);
    ungroup.groupId = id;
    ASSERT_TRUE(game::Apply(s, ungroup).ok);
    // Ungrouping appends the group's cards after the loose cards already there, keeping their
    // grouped order.
    EXPECT_EQ(s.hands[0].loose, Cs("QS KD 2C 3C 4C"));   // back at the hand's end
    EXPECT_TRUE(s.hands[0].groups.empty());
    ExpectRefusedUnchanged(s, ungroup, "ungroup twice");
    EXPECT_TRUE(s.Conserved());

    // Fourteen loose cards do not fit the own-hand packet: sorting waits for the discard.
    RoundState big = Table(0, Phase::Play, "AC 2C 3C 4C 5C 6C 7C 8C 9C TC JC QC KC AD", "", "");
    FillStock(big);
    game::Play move14 = P(PlayKind::Move, 0);
    move14.card = C("AD");
    move14.target = C("AC");
    ExpectRefusedUnchanged(big, move14, "move with fourteen loose cards");
}

// Arranging one's own hand hurts nobody: group, move and ungroup are accepted from
// any seat at any point of a running round, out of turn and while a fight is answered.
TEST(Groups, ArrangingTheOwnHandWorksAtAnyTimeOfTheRound) {
    struct Case {
        const char* name;
        Phase phase;
        int turn;
        int seat;
    };
    const Case cases[] = {
        {"another seat's draw step", Phase::Draw, 0, 1},
        {"another seat's play step", Phase::Play, 2, 1},
        {"the own draw step", Phase::Draw, 1, 1},
        {"a fight being answered, the caller", Phase::FightAnswer, 1, 1},
        {"a fight being answered, a burned seat", Phase::FightAnswer, 0, 1},
    };
    for (const Case& c : cases) {
        RoundState s = Table(c.turn, c.phase, "5D 6D", "2C 3C 4C KD QS", "8H 9H");
        // The fight is built with every seat burned except seat 2, which is pending, and then the
        // caller is set. With turn 0 that gives {Caller, Burned, Pending}, so seat 1 arranges its
        // hand while burned.
        if (c.phase == Phase::FightAnswer) {
            AddMeld(s, c.turn, "7C 7D 7H");
            s.fightCaller = c.turn;
            s.fight = {FightRole::Burned, FightRole::Burned, FightRole::Pending};
            s.fight[c.turn] = FightRole::Caller;
        }
        FillStock(s);
        // The state before arranging is kept, to show that the three arranging plays change
        // neither the turn, the phase nor the fight.
        const RoundState before = s;
        ASSERT_TRUE(game::Apply(s, P(PlayKind::Group, c.seat, "2C 3C 4C")).ok) << c.name;
        game::Play move = P(PlayKind::Move, c.seat);
        move.card = C("QS");
        move.target = C("KD");
        ASSERT_TRUE(game::Apply(s, move).ok) << c.name;
        game::Play ungroup = P(PlayKind::Ungroup, c.seat);
        // at(0) throws if the group play created no group, instead of reading an element that is
        // not there.
        ungroup.groupId = s.hands[c.seat].groups.at(0).id;
        ASSERT_TRUE(game::Apply(s, ungroup).ok) << c.name;
        EXPECT_EQ(s.hands[c.seat].loose, Cs("QS KD 2C 3C 4C")) << c.name;
        // Nothing else moved: the turn, the phase and the fight are as they were.
        EXPECT_EQ(s.turn, before.turn) << c.name;
        EXPECT_EQ(s.phase, before.phase) << c.name;
        EXPECT_EQ(s.fight, before.fight) << c.name;
        EXPECT_TRUE(s.Conserved()) << c.name;
    }
}

TEST(RoundEnd, HitAndSagasa) {
    struct Case {
        const char* name;
        bool hadMeld;
        bool viaLayOff;
        bool sagasa;
    };
    const Case cases[] = {
        {"meld then discard the last card, first meld: sagasa", false, false, true},
        {"meld then discard with a meld from before: hit", true, false, false},
        {"the last card laid off: hit", true, true, false},
    };
    for (const Case& c : cases) {
        // With a lay-off the hand is only 6S, and laying it onto "3S 4S 5S" (meld id 1) empties
        // it. Otherwise, melding 5H 6H 7H leaves KC, and discarding KC ends the round.
        RoundState s = Table(0, Phase::Play, c.viaLayOff ? "6S" : "5H 6H 7H KC", "2C 3C", "4C 4H");
        if (c.hadMeld) AddMeld(s, 0, "3S 4S 5S");
        // The flag is set together with the earlier table meld. Without either, going out in the
        // same turn is sagasa, which still ends as EndKind::Hit.
        s.turnHadMeld = c.hadMeld;
        FillStock(s);
        if (c.viaLayOff) {
            game::Play p = P(PlayKind::LayOff, 0, "6S");
            p.other = 0;
            p.meldId = 1;
            ASSERT_TRUE(game::Apply(s, p).ok) << c.name;
        } else {
            ASSERT_TRUE(game::Apply(s, P(PlayKind::Meld, 0, "5H 6H 7H")).ok) << c.name;
            // KC is still held after the meld, so the round goes on in the Play phase until the
            // discard.
            EXPECT_EQ(s.phase, Phase::Play) << c.name;
            game::Play d = P(PlayKind::Discard, 0);
            d.card = C("KC");
            const auto o = game::Apply(s, d);
            ASSERT_TRUE(o.ok) << c.name;
            EXPECT_TRUE(Has(o, EventKind::RoundOver, 0)) << c.name;
        }
        EXPECT_EQ(s.phase, Phase::Over) << c.name;
        EXPECT_EQ(s.end, EndKind::Hit) << c.name;
        EXPECT_EQ(s.winner, 0) << c.name;
        EXPECT_EQ(s.sagasa, c.sagasa) << c.name;
        EXPECT_TRUE(s.Conserved()) << c.name;
        // Once the phase is Over, every play is refused, even a draw by the next seat.
        ExpectRefusedUnchanged(s, P(PlayKind::Draw, 1), "after the end");
    }
}

TEST(RoundEnd, StockOutLowestPointsTiesFromTheNextPlayer) {
    struct Case {
        const char* name;
        const char* h0;   // seat 0 discards its KC last
        const char* h1;
        const char* h2;
        int winner;
    };
    // Points are counted after seat 0 discards KC. In the third case every seat holds 5, and seat
    // 1, next after the discarder, wins. In the fourth case seats 0 and 2 tie at 2; seat 2 comes
    // before the discarder in the order 1, 2, 0, so seat 2 wins.
    const Case cases[] = {
        {"lowest wins", "2C 3C KC", "9D 9H", "AS", 2},
        {"the discarder can win", "AC KC", "9D", "8S", 0},
        {"a tie goes to the next player first", "5C KC", "2D 3D", "5S", 1},
        {"a tie without the next player", "2C KC", "9D", "2S", 2},
    };
    for (const Case& c : cases) {
        RoundState s = Table(0, Phase::Draw, c.h0, c.h1, c.h2);
        // KC is taken out of the hand and put in the stock instead, so seat 0's draw hands it
        // back.
        s.hands[0].loose.erase(s.hands[0].loose.end() - 1);   // KC comes from the stock
        FillStock(s, Cs("KC"));
        // Keep just KC in the stock; the rest goes on seat 1's pile so all 54 stay in play.
        s.discards[1].assign(s.stock.begin(), s.stock.end() - 1);
        s.stock.assign(1, C("KC"));
        ASSERT_TRUE(game::Apply(s, P(PlayKind::Draw, 0)).ok) << c.name;
        game::Play d = P(PlayKind::Discard, 0);
        d.card = C("KC");
        // The discard comes after the draw that took the last stock card, so the round ends as
        // StockOut and the lowest points win.
        ASSERT_TRUE(game::Apply(s, d).ok) << c.name;
        EXPECT_EQ(s.end, EndKind::StockOut) << c.name;
        EXPECT_EQ(s.winner, c.winner) << c.name;
        EXPECT_TRUE(s.Conserved()) << c.name;
    }
}

TEST(Fight, CallAnswerBurnAndTies) {
    struct Case {
        const char* name;
        const char* h0;   // the caller
        const char* h1;
        const char* h2;
        bool meld1, meld2;
        bool answer1, answer2;
        int winner;
        FightRole role1, role2;
    };
    // The caller always holds the table meld "JS QS KS". A seat without a meld of its own cannot
    // answer and ends Burned. In the third case the caller's 2 points beat seat 1's 9.
    const Case cases[] = {
        {"an answerer with fewer points wins", "9C", "2D", "3H", true, false, true, false, 1,
         FightRole::Answered, FightRole::Burned},
        {"a tie goes to the answerer", "5C", "5D", "3H", true, false, true, false, 1, FightRole::Answered,
         FightRole::Burned},
        {"the caller beats a higher answer", "2C", "9D", "AH", true, false, true, false, 0, FightRole::Answered,
         FightRole::Burned},
        {"a declined call: the caller wins", "9C", "2D", "AH", true, true, false, false, 0, FightRole::Declined,
         FightRole::Declined},
        {"nobody can answer: the caller wins at once", "9C", "2D", "AH", false, false, false, false, 0,
         FightRole::Burned, FightRole::Burned},
        {"tied answerers: the first after the caller", "9C", "3D", "3H", true, true, true, true, 1,
         FightRole::Answered, FightRole::Answered},
    };
    for (const Case& c : cases) {
        RoundState s = Table(0, Phase::Draw, c.h0, c.h1, c.h2);
        AddMeld(s, 0, "JS QS KS");
        if (c.meld1) AddMeld(s, 1, "6C 6D 6H");
        if (c.meld2) AddMeld(s, 2, "7C 7D 7H");
        FillStock(s);
        // The call is made in seat 0's draw step, before any card is drawn.
        const auto called = game::Apply(s, P(PlayKind::Fight, 0));
        ASSERT_TRUE(called.ok) << c.name << ": " << called.reason;
        EXPECT_TRUE(Has(called, EventKind::FightCalled, 0));
        // The answer phase opens only when another seat has a meld. Otherwise the fight ends at
        // once in the caller's favour.
        if (c.meld1 || c.meld2) {
            EXPECT_EQ(s.phase, Phase::FightAnswer) << c.name;
            ExpectRefusedUnchanged(s, P(PlayKind::Draw, 0), "no draw while a fight is settled");
        }
        // Answers come in seat order after the caller, seat 1 then seat 2, which decides ties
        // between answerers.
        if (c.meld1) {
            ASSERT_TRUE(game::Apply(s, P(c.answer1 ? PlayKind::Answer : PlayKind::Decline, 1)).ok) << c.name;
        }
        if (c.meld2) {
            ASSERT_TRUE(game::Apply(s, P(c.answer2 ? PlayKind::Answer : PlayKind::Decline, 2)).ok) << c.name;
        }
        EXPECT_EQ(s.phase, Phase::Over) << c.name;
        EXPECT_EQ(s.end, EndKind::Fight) << c.name;
        EXPECT_EQ(s.winner, c.winner) << c.name;
        EXPECT_EQ(s.fight[0], FightRole::Caller) << c.name;
        EXPECT_EQ(s.fight[1], c.role1) << c.name;
        EXPECT_EQ(s.fight[2], c.role2) << c.name;
        EXPECT_TRUE(s.Conserved()) << c.name;
    }
}

TEST(Fight, WhoMayCall) {
    // A call needs three things: the caller's own meld on the table, the draw step, and the
    // caller's turn. Each setup below drops one of these.
    RoundState noMeld = Table(0, Phase::Draw, "9C", "2D", "3H");
    FillStock(noMeld);
    ExpectRefusedUnchanged(noMeld, P(PlayKind::Fight, 0), "no meld on the table");

    RoundState drawn = Table(0, Phase::Play, "9C", "2D", "3H");
    AddMeld(drawn, 0, "JS QS KS");
    FillStock(drawn);
    ExpectRefusedUnchanged(drawn, P(PlayKind::Fight, 0), "after drawing");
    ExpectRefusedUnchanged(drawn, P(PlayKind::Answer, 1), "an answer without a call");

    RoundState other = Table(0, Phase::Draw, "9C", "2D", "3H");
    AddMeld(other, 1, "JS QS KS");
    FillStock(other);
    ExpectRefusedUnchanged(other, P(PlayKind::Fight, 1), "out of turn");
}

TEST(Fight, BlockedAfterALayOffUntilTheOwnTurnEnds) {
    // Seat 0 lays off onto seat 1's meld: seat 1 may not fight on its next turn,
    // and may again on the turn after.
    RoundState s = Table(0, Phase::Play, "5S KC AD", "2D 9H", "3H 9C");
    AddMeld(s, 1, "5C 5D 5H");
    FillStock(s);
    game::Play lay = P(PlayKind::LayOff, 0, "5S");
    lay.other = 1;
    lay.meldId = 1;
    // This lay-off onto seat 1's meld sets blocked[1].
    ASSERT_TRUE(game::Apply(s, lay).ok);
    game::Play d = P(PlayKind::Discard, 0);
    d.card = C("KC");
    ASSERT_TRUE(game::Apply(s, d).ok);
    ASSERT_EQ(s.turn, 1);
    // Seat 1's very next turn: the block refuses the call.
    ExpectRefusedUnchanged(s, P(PlayKind::Fight, 1), "blocked");
    ASSERT_TRUE(game::Apply(s, P(PlayKind::Draw, 1)).ok);
    game::Play d1 = P(PlayKind::Discard, 1);
    d1.card = C("9H");
    ASSERT_TRUE(game::Apply(s, d1).ok);
    // The block ends with seat 1's discard, at the close of its own turn.
    EXPECT_FALSE(s.blocked[1]);
    ASSERT_TRUE(game::Apply(s, P(PlayKind::Draw, 2)).ok);
    game::Play d2 = P(PlayKind::Discard, 2);
    d2.card = C("9C");
    ASSERT_TRUE(game::Apply(s, d2).ok);
    ASSERT_TRUE(game::Apply(s, P(PlayKind::Draw, 0)).ok);
    game::Play d0 = P(PlayKind::Discard, 0);
    d0.card = C("AD");
    ASSERT_TRUE(game::Apply(s, d0).ok);
    ASSERT_EQ(s.turn, 1);
    // A full round of turns later, seat 1 may call again, since it owns a meld and it is its draw
    // step.
    EXPECT_TRUE(game::Apply(s, P(PlayKind::Fight, 1)).ok);
    EXPECT_TRUE(s.Conserved());
}

}  // namespace
