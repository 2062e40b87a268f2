// Bots and idle play: the sensible choice in each situation, and always a legal play.
#include <gtest/gtest.h>

#include "game/bot.h"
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
game::Play LegalBotPlay(const RoundState& s, int seat) {
    const auto p = game::BotPlay(s, seat);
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
    };
    for (const Case& c : cases) EXPECT_EQ(game::LeastUseful(Cs(c.hand)), C(c.discard)) << c.hand;
}

TEST(Bot, FightWhenAheadAnswerOnlyWhenLow) {
    RoundState s = Turn(Phase::Draw, "2H 3D");   // 5 points
    s.melds.push_back({1, 1, Cs("9C 9D 9H")});
    s.melds.push_back({2, 0, Cs("JS QS KS")});
    FillStock(s);
    EXPECT_EQ(LegalBotPlay(s, 1).kind, PlayKind::Fight);
    s.blocked[1] = true;
    EXPECT_EQ(LegalBotPlay(s, 1).kind, PlayKind::Draw);   // blocked: no call

    RoundState high = Turn(Phase::Draw, "KH KD");
    high.melds = s.melds;
    FillStock(high);
    EXPECT_EQ(LegalBotPlay(high, 1).kind, PlayKind::Draw);

    // Seat 0 answers a call from seat 1 with 5 points (2C 3C), and declines with more.
    RoundState called = s;
    called.blocked = {};
    ASSERT_TRUE(game::Apply(called, LegalBotPlay(called, 1)).ok);
    EXPECT_EQ(LegalBotPlay(called, 0).kind, PlayKind::Answer);
    called.hands[0].loose = Cs("KC QC");
    EXPECT_EQ(LegalBotPlay(called, 0).kind, PlayKind::Decline);
    EXPECT_FALSE(game::BotPlay(called, 2).has_value());   // burned: nothing to do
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

TEST(Bot, ThinkDelayStaysInItsWindow) {
    game::Rng rng(3);
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t ms = game::BotThinkMs(rng);
        EXPECT_GE(ms, game::kBotThinkMinMs);
        EXPECT_LT(ms, game::kBotThinkMinMs + game::kBotThinkSpreadMs);
    }
}

}  // namespace
