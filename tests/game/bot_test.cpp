// Bots and idle play: the sensible choice in each situation, and always a legal play.
#include <gtest/gtest.h>

#include <set>

#include "game/bot.h"
#include "game/meld.h"
#include "game_cards.h"

namespace {

using game::Phase;
using game::PlayKind;
using game::RoundState;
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
// caller can still hold: with many cards it is likely to hold many points, so a hand
// of 20 is worth the fight; with two cards it is not. The easy bot ignores the caller.
TEST(Bot, NormalAnswersAFighterByWhatItsCardCountCanHold) {
    struct Case {
        const char* callerHand;
        const char* ownHand;
        game::BotLevel level;
        PlayKind expected;
    };
    const Case cases[] = {
        {"KC QD JH 9S 8C 7D 6H 5S 4C", "TD TH", game::BotLevel::Normal, PlayKind::Answer},    // 9 cards vs 20
        {"KC QD JH 9S 8C 7D 6H 5S 4C", "TD TH", game::BotLevel::Easy, PlayKind::Decline},
        {"KC 4C", "TD TH", game::BotLevel::Normal, PlayKind::Decline},                       // 2 cards vs 20
        {"KC QD JH 9S 8C 7D 6H 5S 4C", "KD KH QC QH JD", game::BotLevel::Normal, PlayKind::Decline},   // 50
        {"KC 4C", "2D 3H", game::BotLevel::Normal, PlayKind::Answer},                        // low always answers
    };
    for (const Case& c : cases) {
        RoundState s;
        s.turn = 1;
        s.phase = Phase::Draw;
        s.hands[1].loose = Cs(c.callerHand);
        s.hands[0].loose = Cs(c.ownHand);
        s.hands[2].loose = Cs("2S 3S 4S 5S 6S");
        s.melds.push_back({1, 1, Cs("9C 9D 9H")});
        s.melds.push_back({2, 0, Cs("JS QS KS")});
        FillStock(s);
        ASSERT_EQ(LegalBotPlay(s, 1, game::BotLevel::Fighter).kind, PlayKind::Fight) << c.callerHand;
        ASSERT_TRUE(game::Apply(s, LegalBotPlay(s, 1, game::BotLevel::Fighter)).ok);
        EXPECT_EQ(LegalBotPlay(s, 0, c.level).kind, c.expected)
            << c.ownHand << " against " << c.callerHand << " at level " << game::BotLevelName(c.level);
    }
}

TEST(Bot, NormalCallsWhenNobodyCanAnswerAndWhenWellBelowTheOthers) {
    RoundState s = Turn(Phase::Draw, "KH KD QC");   // 30 points
    s.melds.push_back({1, 1, Cs("9C 9D 9H")});
    s.hands[0].loose = Cs("2C 3C 4D 5D 6H 7H 8S 9S TS JC");
    s.hands[2].loose = Cs("2H 3H 4H 5C 6C 7C 8D 9D TH JH");
    FillStock(s);
    // Nobody else has a meld: both would be burned, a sure win.
    EXPECT_EQ(LegalBotPlay(s, 1).kind, PlayKind::Fight);
    EXPECT_EQ(LegalBotPlay(s, 1, game::BotLevel::Easy).kind, PlayKind::Draw);
    // Seat 0 has a meld and three cards left: 30 points are not low enough against it.
    s.melds.push_back({2, 0, Cs("JS QS KS")});
    s.hands[0].loose = Cs("2C 3C 4D");
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1).kind, PlayKind::Draw);
    s.hands[1].loose = Cs("2D 3D");   // 5 points: well below
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1).kind, PlayKind::Fight);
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
