// Bots and idle play: the sensible choice in each situation, and always a legal play.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "game/bot.h"
#include "game/meld.h"
#include "game_cards.h"

namespace {

using game::Phase;
using game::PlayKind;
using game::RoundState;
using game::SeatView;
using gametest::C;
using gametest::Cs;
using gametest::FillStock;

RoundState Turn(Phase phase, const char* hand) {
    RoundState s;
    s.turn = 1;
    s.phase = phase;
    s.hands[0].loose = Cs("2C 3C");
    s.hands[1].loose = Cs(hand);
    s.hands[2].loose = Cs("4C");
    return s;
}

// The bot's play, checked to be legal by applying it to a copy.
game::Play LegalBotPlay(const RoundState& s, int seat, game::BotLevel level = game::BotLevel::Normal) {
    const auto p = game::BotPlay(s, seat, level);
    EXPECT_TRUE(p.has_value());
    if (!p) return {};
    RoundState copy = s;
    const auto o = game::Apply(copy, *p);
    EXPECT_TRUE(o.ok) << o.reason;
    return *p;
}

TEST(Bot, TakesADiscardThatCompletesAMeld) {
    RoundState s = Turn(Phase::Draw, "5H 6H KS 9D");
    s.discards[0] = Cs("7H");
    FillStock(s);
    const game::Play p = LegalBotPlay(s, 1);
    EXPECT_EQ(p.kind, PlayKind::TakeDiscard);
    EXPECT_EQ(p.card, C("7H"));
    EXPECT_EQ(p.cards, Cs("5H 6H"));
}

TEST(Bot, DrawsWhenTheDiscardDoesNotHelp) {
    RoundState s = Turn(Phase::Draw, "5H 6H KS 9D");
    s.discards[0] = Cs("2D");
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1).kind, PlayKind::Draw);
}

TEST(Bot, MeldsThenLaysOffThenDiscardsTheLeastUseful) {
    RoundState s = Turn(Phase::Play, "5C 5D 5H 6S KD 9H 8C");
    s.melds.push_back({1, 0, Cs("3S 4S 5S")});
    FillStock(s);
    const game::Play meld = LegalBotPlay(s, 1);
    ASSERT_EQ(meld.kind, PlayKind::Meld);
    EXPECT_EQ(meld.cards, Cs("5C 5D 5H"));
    ASSERT_TRUE(game::Apply(s, meld).ok);
    const game::Play lay = LegalBotPlay(s, 1);
    ASSERT_EQ(lay.kind, PlayKind::LayOff);
    EXPECT_EQ(lay.cards, Cs("6S"));
    ASSERT_TRUE(game::Apply(s, lay).ok);
    const game::Play discard = LegalBotPlay(s, 1);
    ASSERT_EQ(discard.kind, PlayKind::Discard);
    EXPECT_EQ(discard.card, C("KD"));   // the highest card with no partner
}

TEST(Bot, LeastUsefulKeepsPairsNeighboursAndJokers) {
    struct Case {
        const char* hand;
        const char* discard;
    };
    const Case cases[] = {
        {"KD KH 9C", "9C"},          // the pair stays
        {"TD JD 4C", "4C"},          // neighbours stay even when high
        {"X1 QS 2C", "QS"},          // never a joker while another card is left
        {"X1 X2", "X2"},             // only jokers: the higher rank goes
        {"7C 7D QS KS", "KS"},       // two neighbours of ten points: the higher rank goes
        {"KS AS 9C", "9C"},          // king and ace are neighbours (Q-K-A)
        {"QH AH 8C 2D", "8C"},       // queen and ace two apart: still a link
    };
    for (const Case& c : cases) EXPECT_EQ(game::LeastUseful(Cs(c.hand)), C(c.discard)) << c.hand;
}

TEST(Bot, EasyFightsWhenNearlyOutAndAnswersOnlyWhenLow) {
    RoundState s = Turn(Phase::Draw, "2H 3D");   // 5 points
    s.melds.push_back({1, 1, Cs("9C 9D 9H")});
    s.melds.push_back({2, 0, Cs("JS QS KS")});
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Easy).kind, PlayKind::Fight);
    s.blocked[1] = true;
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Easy).kind, PlayKind::Draw);   // blocked: no call

    RoundState high = Turn(Phase::Draw, "KH KD");
    high.melds = s.melds;
    FillStock(high);
    EXPECT_EQ(LegalBotPlay(high, 1, game::BotLevel::Easy).kind, PlayKind::Draw);

    // Seat 0 answers a call from seat 1 with 5 points (2C 3C), and declines with more.
    RoundState called = s;
    called.blocked = {};
    ASSERT_TRUE(game::Apply(called, LegalBotPlay(called, 1, game::BotLevel::Easy)).ok);
    EXPECT_EQ(LegalBotPlay(called, 0, game::BotLevel::Easy).kind, PlayKind::Answer);
    called.hands[0].loose = Cs("KC QC");
    EXPECT_EQ(LegalBotPlay(called, 0, game::BotLevel::Easy).kind, PlayKind::Decline);
    EXPECT_FALSE(game::BotPlay(called, 2, game::BotLevel::Easy).has_value());   // burned: nothing to do
}

// A fighter calls as soon as it holds a meld. Whether to answer depends on what the
// caller can hold: no more than its card count lets it, and no more than a caller who
// plays as normal would call with against the answerer's own card count. With eight
// cards of 36 points against a nine-card caller that is worth the fight; with two cards
// of 20 it is not (a caller who calls against two cards holds little). The easy bot
// answers only when low, whatever the caller holds.
TEST(Bot, NormalAnswersByWhatTheCallerCanHold) {
    struct Case {
        const char* callerHand;
        const char* ownHand;
        game::BotLevel level;
        PlayKind expected;
    };
    const char* nine = "KC QD JH 9S 8C 7D 6H 5S 4C";
    const Case cases[] = {
        {nine, "AD 2D 3H 4H 5D 6D 7H 8H", game::BotLevel::Normal, PlayKind::Answer},   // 36 in 8 cards
        {nine, "AD 2D 3H 4H 5D 6D 7H 8H", game::BotLevel::Easy, PlayKind::Decline},
        {nine, "TD TH", game::BotLevel::Normal, PlayKind::Decline},                     // 20 in 2 cards
        {nine, "KD KH QC QH JD", game::BotLevel::Normal, PlayKind::Decline},            // 50 in 5 cards
        {"KC 4C", "2D 3H", game::BotLevel::Normal, PlayKind::Answer},                   // 5 against 2 cards
        {"KC 4C", "TD TH", game::BotLevel::Normal, PlayKind::Decline},
        {"KC 4C", "2D 3H", game::BotLevel::Easy, PlayKind::Answer},                     // low: easy answers
    };
    for (const Case& c : cases) {
        RoundState s;
        s.turn = 1;
        s.phase = Phase::Draw;
        s.hands[1].loose = Cs(c.callerHand);
        s.hands[0].loose = Cs(c.ownHand);
        s.hands[2].loose = Cs("2S 3S 4S 6S 7S");
        s.melds.push_back({1, 1, Cs("9C 9D 9H")});
        s.melds.push_back({2, 0, Cs("JS QS KS")});
        FillStock(s);
        ASSERT_EQ(LegalBotPlay(s, 1, game::BotLevel::Fighter).kind, PlayKind::Fight) << c.callerHand;
        ASSERT_TRUE(game::Apply(s, LegalBotPlay(s, 1, game::BotLevel::Fighter)).ok);
        EXPECT_EQ(LegalBotPlay(s, 0, c.level).kind, c.expected)
            << c.ownHand << " against " << c.callerHand << " at level " << game::BotLevelName(c.level);
    }
}

// normal calls when nobody can answer; never with one card (a Hit is near and pays
// twice); with two only at 3 points or fewer; with more at 22 or fewer and below 0.9 of
// every possible answerer's expected points.
TEST(Bot, NormalCallsWhenNobodyCanAnswerOrItsHandIsLowAgainstTheOthers) {
    struct Case {
        const char* hand;          // seat 1's, the caller's
        const char* answerer;      // seat 0's, with a meld on the table; "" for no meld
        PlayKind expected;
    };
    const char* seven = "2C 3C 4D 5D 6H 7H 8S";
    const Case cases[] = {
        {"KH KD QC", "", PlayKind::Fight},               // nobody else has a meld: a sure win
        {"KH", "", PlayKind::Fight},                     // even with one card
        {"KH KD QC", seven, PlayKind::Draw},             // 30 points: too many
        {"9D 4H 8C", seven, PlayKind::Fight},            // 21 against seven cards (about 45)
        {"9D 4H 8C", "2C 3C 4D", PlayKind::Draw},        // 21 against three cards (about 20)
        {"AD 2D", seven, PlayKind::Fight},               // two cards, 3 points
        {"2D 3D", seven, PlayKind::Draw},                // two cards, 5 points
        {"AD", seven, PlayKind::Draw},                   // one card: wait for the Hit
    };
    for (const Case& c : cases) {
        RoundState s = Turn(Phase::Draw, c.hand);
        s.melds.push_back({1, 1, Cs("9C 9H 9S")});
        s.hands[2].loose = Cs("2H 3H 4H 5C 6C 7C 8D TH JH");
        const bool answerer = c.answerer[0] != '\0';
        s.hands[0].loose = answerer ? Cs(c.answerer) : Cs("2C 3C 4D 5D 6H 7H 8S 9D TS JC");
        if (answerer) s.melds.push_back({2, 0, Cs("JS QS KS")});
        FillStock(s);
        EXPECT_EQ(LegalBotPlay(s, 1).kind, c.expected) << c.hand << " against " << c.answerer;
    }
    // easy calls only when nearly out, whoever could answer.
    RoundState s = Turn(Phase::Draw, "KH KD QC");
    s.melds.push_back({1, 1, Cs("9C 9H 9S")});
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Easy).kind, PlayKind::Draw);
}

// The discard of the levels that read the table: a link whose completing cards are all
// in sight (piles, melds) counts for nothing, a kept ace or king costs, and a card the
// next seat is likely to take into a meld is kept back.
TEST(Bot, SpareCardReadsTheTable) {
    auto view = [](const char* loose, const char* piles, int nextCards) {
        SeatView v;
        v.seat = 0;
        v.turn = 0;
        v.phase = Phase::Play;
        v.loose = Cs(loose);
        v.discards[2] = Cs(piles);
        v.cardCounts = {static_cast<int>(v.loose.size()), nextCards, 10};
        return v;
    };
    // 8C 8D are a pair while 8H, 8S or a joker may come; once all are in the piles it is dead.
    EXPECT_EQ(game::SpareCard(view("8C 8D 6S", "KD", 10), {}), C("6S"));
    EXPECT_EQ(game::SpareCard(view("8C 8D 6S", "8H 8S X1 X2", 10), {}), C("8C"));
    // An ace costs a stake when it is left in a losing hand.
    EXPECT_EQ(game::SpareCard(view("AS 9D", "KD", 10), {0, 0}), C("9D"));
    EXPECT_EQ(game::SpareCard(view("AS 9D", "KD", 10), {10, 0}), C("AS"));
    // The next seat takes a card into a meld with two of its own: the more hidden partners
    // a card has and the more cards that seat holds, the likelier.
    const char* sight = "5C 5D 5S 4H 6H 3H 7H X1 X2";
    const SeatView v = view("5H 9C", sight, 10);
    const game::Outlook o = game::OutlookOf(v);
    EXPECT_EQ(game::TakeChance(v, o, C("5H")), 0) << "every partner of 5H is in sight";
    EXPECT_GT(game::TakeChance(v, o, C("9C")), 0);
    const SeatView fewer = view("5H 9C", sight, 2);
    EXPECT_LT(game::TakeChance(fewer, game::OutlookOf(fewer), C("9C")), game::TakeChance(v, o, C("9C")));
    EXPECT_EQ(game::SpareCard(v, {0, 0}), C("9C"));
    EXPECT_EQ(game::SpareCard(v, {0, 100}), C("5H"));
}

// The quick checks in front of the meld finder say what the full search says.
TEST(Bot, TheMeldFindersQuickPathsAgreeWithTheFullSearch) {
    game::Rng rng(17);
    for (int i = 0; i < 3000; ++i) {
        game::Cards pack = game::FullPack();
        game::Shuffle(pack, rng);
        const game::Cards hand(pack.begin(), pack.begin() + 1 + rng.Below(12));
        const std::vector<game::Cards> all = game::FindMelds(hand);
        ASSERT_EQ(game::HoldsMeld(hand), !all.empty()) << game::CardsName(hand);
        const std::optional<game::Cards> best = game::BestMeld(hand);
        ASSERT_EQ(best.has_value(), !all.empty()) << game::CardsName(hand);
        if (best) {
            EXPECT_EQ(*best, all.front()) << game::CardsName(hand);
        }
        const game::Card card = pack[20];
        game::Cards with = hand;
        with.push_back(card);
        std::optional<game::Cards> expected;
        for (const game::Cards& m : game::FindMelds(with)) {
            if (game::IndexOf(m, card) >= 0) {
                expected = m;
                break;
            }
        }
        EXPECT_EQ(game::MeldWith(hand, card), expected) << game::CardsName(hand) << " + " << game::CardName(card);
    }
}

// tuned, the review's rule: calls at 1.1 times the first normal bot's share whatever its
// card count (one card of 9 against seven cards), and throws a kept ace or king.
TEST(Bot, TunedPlaysTheReviewsRule) {
    RoundState s = Turn(Phase::Draw, "9D");
    s.melds.push_back({1, 1, Cs("9C 9H 9S")});
    s.melds.push_back({2, 0, Cs("JS QS KS")});
    s.hands[0].loose = Cs("2C 3C 4D 5D 6H 7H 8S");
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Tuned).kind, PlayKind::Fight);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Normal).kind, PlayKind::Draw);
    s.hands[0].loose = Cs("2C");   // 9 against one card (about 7): not below
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Tuned).kind, PlayKind::Draw);
    RoundState play = Turn(Phase::Play, "AS 9D 4C");
    FillStock(play);
    EXPECT_EQ(LegalBotPlay(play, 1, game::BotLevel::Tuned).card, C("AS"));
    EXPECT_EQ(LegalBotPlay(play, 1, game::BotLevel::Easy).card, C("9D"));
}

// hard plays its choices out on worlds dealt from what it sees: a call nobody can answer
// is a sure win; an answer with one point beats any caller holding two cards, one with
// sixty-odd points beats none; the same view and salt give the same play.
TEST(Bot, HardTakesTheSureChoicesAndRepeatsItself) {
    RoundState s = Turn(Phase::Draw, "KH KD QC 9S");
    s.melds.push_back({1, 1, Cs("9C 9D 9H")});
    s.hands[0].loose = Cs("2C 3C 4D 5D 6H 7H 8S 9D TS JC");
    s.hands[2].loose = Cs("2H 3H 4H 5C 6C 7C 8D TH JH QH");
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Hard).kind, PlayKind::Fight);

    for (const char* own : {"AC", "KC QD JD TD 9H 8H 7D 6D 5S"}) {
        RoundState fight = Turn(Phase::Draw, "KH 4S");
        fight.melds.push_back({1, 1, Cs("9C 9D 9H")});
        fight.melds.push_back({2, 0, Cs("JS QS KS")});
        fight.hands[0].loose = Cs(own);
        fight.hands[2].loose = Cs("2H 3H 4H 5C 6C 7C 8D TH JH QH");
        FillStock(fight);
        ASSERT_TRUE(game::Apply(fight, gametest::P(PlayKind::Fight, 1)).ok);
        const bool low = game::HandPoints(fight.hands[0].loose) < 3;
        EXPECT_EQ(LegalBotPlay(fight, 0, game::BotLevel::Hard).kind, low ? PlayKind::Answer : PlayKind::Decline)
            << own;
    }

    game::Rng rng(23);
    RoundState round = game::Deal(0, rng);
    for (int plays = 0; plays < 30 && round.phase != Phase::Over; ++plays) {
        const int seat = game::NextToPlay(round);
        const std::optional<game::Play> a = game::BotPlay(round, seat, game::BotLevel::Hard, 99);
        const std::optional<game::Play> b = game::BotPlay(round, seat, game::BotLevel::Hard, 99);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->kind, b->kind);
        EXPECT_EQ(a->card, b->card);
        EXPECT_EQ(a->cards, b->cards);
        ASSERT_TRUE(game::Apply(round, *a).ok);
    }
}

// Two neighbours and a joker make a run whichever end the joker takes, the ace high
// one included; the meld finder must offer it.
TEST(Bot, FindsRunsWithAJokerAtAnEnd) {
    const char* hands[] = {"5H 6H X1", "QS KS X2", "KD AD X1", "AC 2C X2", "9D KC 5H 6H X1"};
    for (const char* hand : hands) {
        const game::Cards cards = Cs(hand);
        const std::vector<game::Cards> melds = game::FindMelds(cards);
        bool usesJoker = false;
        for (const game::Cards& m : melds) {
            EXPECT_TRUE(game::IsMeld(m)) << hand;
            for (game::Card c : m) usesJoker = usesJoker || c.IsJoker();
        }
        EXPECT_TRUE(usesJoker) << "no meld with the joker in " << hand;
    }
    // A taken discard completes it too: 5H 6H in hand, the joker... and K-A with a joker on the pile.
    EXPECT_TRUE(game::MeldWith(Cs("KD AD 4C"), C("X1")).has_value());
    EXPECT_FALSE(game::MeldWith(Cs("KD 2D 4C"), C("X1")).has_value());   // K and 2 are not neighbours
}

TEST(Idle, DrawThenDiscardUngroupingWhenNeeded) {
    RoundState s = Turn(Phase::Draw, "5H 6H 7H");
    s.hands[1].loose.clear();
    s.hands[1].groups.push_back({1, Cs("5H 6H 7H")});
    FillStock(s, Cs("KS"));
    auto p = game::IdlePlay(s, 1);
    ASSERT_TRUE(p && p->kind == PlayKind::Draw);
    ASSERT_TRUE(game::Apply(s, *p).ok);
    p = game::IdlePlay(s, 1);
    ASSERT_TRUE(p && p->kind == PlayKind::Discard);   // the drawn KS is loose
    EXPECT_EQ(p->card, C("KS"));
    game::Play group = gametest::P(PlayKind::Group, 1, "KS");
    s.hands[1].groups[0].cards.push_back(C("KS"));
    s.hands[1].loose.clear();
    p = game::IdlePlay(s, 1);
    ASSERT_TRUE(p && p->kind == PlayKind::Ungroup);
    EXPECT_EQ(p->groupId, 1);
    EXPECT_FALSE(game::IdlePlay(s, 0).has_value());   // not seat 0's turn
}

TEST(Bot, ThinkDelayStaysInItsWindowAndVaries) {
    game::Rng rng(3);
    for (PlayKind kind : {PlayKind::Draw, PlayKind::Meld, PlayKind::Discard, PlayKind::Answer}) {
        const game::ThinkWindow w = game::BotThinkWindow(kind);
        ASSERT_LT(w.minMs, w.maxMs);
        EXPECT_LT(w.maxMs, game::kAnswerMs);
        std::set<std::uint32_t> seen;
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t ms = game::BotThinkMs(rng, kind);
            EXPECT_GE(ms, w.minMs);
            EXPECT_LE(ms, w.maxMs);
            seen.insert(ms);
        }
        EXPECT_GT(seen.size(), 50u) << "a bot that always waits the same time";
    }
    // A discard is weighed longer than a meld is placed.
    EXPECT_GT(game::BotThinkWindow(PlayKind::Discard).maxMs, game::BotThinkWindow(PlayKind::Meld).maxMs);
}

}  // namespace
