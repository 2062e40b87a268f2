// The bots are honest by construction: every decision is handed a SeatView, never the
// round, and a SeatView holds only what its seat may see. The first is checked by the
// compiler (below, and the compile tests of tests/compile/decide_with_round.cc); the
// second by dealing the hidden cards differently and finding the same view and the same
// play, for every level, at every decision of many rounds.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <type_traits>

#include "game/bot.h"
#include "game/bot_hard.h"
#include "game/bot_parts.h"
#include "game/view.h"
#include "game_cards.h"

namespace {

using game::BotLevel;
using game::Play;
using game::RoundState;
using game::SeatView;

// ---- What the compiler holds to ------------------------------------------------------------
template <typename F>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <typename F>
using ArgsOf = typename Signature<F>::Args;

// Every decision takes the view (and at most the level and the bot's own generator).
static_assert(std::is_same_v<ArgsOf<decltype(&game::Decide)>, std::tuple<const SeatView&, BotLevel, game::Rng&>>);
static_assert(std::is_same_v<ArgsOf<decltype(&game::RuleDecide)>, std::tuple<const SeatView&, BotLevel>>);
static_assert(std::is_same_v<ArgsOf<decltype(&game::HardDecide)>, std::tuple<const SeatView&, game::Rng&>>);
static_assert(std::is_same_v<ArgsOf<decltype(&game::TurnStartPlay)>, std::tuple<const SeatView&, bool>>);
static_assert(std::is_same_v<ArgsOf<decltype(&game::PlacingPlay)>, std::tuple<const SeatView&>>);
// ... and a round is not a view: nothing turns one into the other on the way in.
static_assert(!std::is_convertible_v<const RoundState&, SeatView>);
static_assert(!std::is_constructible_v<SeatView, const RoundState&>);
static_assert(!std::is_invocable_v<decltype(&game::Decide), const RoundState&, BotLevel, game::Rng&>);
static_assert(!std::is_invocable_v<decltype(&game::RuleDecide), const RoundState&, BotLevel>);
static_assert(!std::is_invocable_v<decltype(&game::HardDecide), const RoundState&, game::Rng&>);
// A view owns its cards (a copy), so it cannot reach back into the round it was built from.
static_assert(std::is_same_v<decltype(SeatView::loose), game::Cards>);
static_assert(std::is_same_v<decltype(SeatView::melds), std::vector<game::TableMeld>>);

// ---- What the view holds -----------------------------------------------------------------
// The round with the cards seat cannot see dealt again: the other hands (their sizes and
// their groups' sizes kept) and the stock shuffled together.
RoundState RedealHidden(const RoundState& round, int seat, game::Rng& rng) {
    RoundState other = round;
    game::Cards hidden = other.stock;
    for (int s = 0; s < game::kSeats; ++s) {
        if (s == seat) continue;
        const game::Cards held = other.hands[s].AllCards();
        hidden.insert(hidden.end(), held.begin(), held.end());
    }
    game::Shuffle(hidden, rng);
    std::size_t next = 0;
    auto refill = [&](game::Cards& cards) {
        for (game::Card& c : cards) c = hidden[next++];
    };
    for (int s = 0; s < game::kSeats; ++s) {
        if (s == seat) continue;
        refill(other.hands[s].loose);
        for (game::Group& g : other.hands[s].groups) refill(g.cards);
    }
    refill(other.stock);
    return other;
}

TEST(SeatView, ShowsTheOwnHandTheTableAndTheCountsButNoHiddenCard) {
    RoundState s;
    s.turn = 1;
    s.phase = game::Phase::Draw;
    s.hands[0].loose = gametest::Cs("2C 3C 9H");
    s.hands[0].groups.push_back({4, gametest::Cs("KS KH KD")});
    s.hands[1].loose = gametest::Cs("5H 6H");
    s.hands[2].loose = gametest::Cs("4C QS");
    s.discards[2] = gametest::Cs("TD 8S");
    s.melds.push_back({1, 2, gametest::Cs("7D 7H 7S")});
    s.blocked[2] = true;
    gametest::FillStock(s);
    const SeatView v = game::ViewOf(s, 0);
    EXPECT_EQ(v.loose, s.hands[0].loose);
    EXPECT_EQ(v.groups.size(), 1u);
    EXPECT_EQ(v.cardCounts, (std::array<int, game::kSeats>{6, 2, 2}));
    EXPECT_EQ(v.stockSize, static_cast<int>(s.stock.size()));
    EXPECT_EQ(v.discards[2], s.discards[2]);
    EXPECT_TRUE(v.blocked[2]);
    EXPECT_EQ(v.OwnPoints(), 2 + 3 + 9 + 30);
    // What seat 0 cannot see: seat 1 and 2's hands and the stock, and nothing else.
    const game::Cards unseen = v.Unseen();
    EXPECT_EQ(unseen.size(), s.stock.size() + 4);
    for (game::Card c : gametest::Cs("5H 6H 4C QS")) EXPECT_GE(game::IndexOf(unseen, c), 0) << game::CardName(c);
    for (game::Card c : gametest::Cs("2C KS TD 7D")) EXPECT_LT(game::IndexOf(unseen, c), 0) << game::CardName(c);
}

// Another seat's decline is not announced: the view shows it still pending.
TEST(SeatView, ShowsAnotherSeatsDeclineAsPending) {
    RoundState s;
    s.phase = game::Phase::FightAnswer;
    s.fightCaller = 0;
    s.fight = {game::FightRole::Caller, game::FightRole::Declined, game::FightRole::Pending};
    EXPECT_EQ(game::ViewOf(s, 2).fight[1], game::FightRole::Pending);
    EXPECT_EQ(game::ViewOf(s, 1).fight[1], game::FightRole::Declined);
}

// Play rounds with every level; at each decision, deal the hidden cards again: the view
// and the play must not change. Hard decisions are slow, so they are checked on fewer rounds.
TEST(SeatView, RedealingTheHiddenCardsChangesNeitherTheViewNorThePlay) {
    game::Rng deals(41), redeals(43);
    int checked = 0, hardChecked = 0;
    for (int round = 0; round < 24; ++round) {
        const bool withHard = round % 8 == 0;
        const std::array<BotLevel, game::kSeats> levels =
            withHard ? std::array<BotLevel, game::kSeats>{BotLevel::Hard, BotLevel::Normal, BotLevel::Tuned}
                     : std::array<BotLevel, game::kSeats>{BotLevel::Easy, BotLevel::Normal, BotLevel::Fighter};
        RoundState s = game::Deal(round % game::kSeats, deals);
        for (int plays = 0; s.phase != game::Phase::Over && plays < 400; ++plays) {
            const int seat = game::NextToPlay(s);
            ASSERT_GE(seat, 0);
            const RoundState other = RedealHidden(s, seat, redeals);
            const SeatView v = game::ViewOf(s, seat);
            ASSERT_EQ(v, game::ViewOf(other, seat)) << "the view shows a hidden card";
            const std::optional<Play> p = game::BotPlay(s, seat, levels[seat], 7);
            const std::optional<Play> q = game::BotPlay(other, seat, levels[seat], 7);
            ASSERT_TRUE(p.has_value());
            ASSERT_TRUE(q.has_value());
            EXPECT_EQ(p->kind, q->kind) << game::BotLevelName(levels[seat]);
            EXPECT_EQ(p->card, q->card) << game::BotLevelName(levels[seat]);
            EXPECT_EQ(p->cards, q->cards) << game::BotLevelName(levels[seat]);
            ++checked;
            hardChecked += levels[seat] == BotLevel::Hard ? 1 : 0;
            ASSERT_TRUE(game::Apply(s, *p).ok);
        }
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(hardChecked, 10);
}

// A sampled world looks, from the view's seat, exactly like the view; its cards are all
// there once; weights deal the cards they favour to a hand more often.
TEST(SeatView, ASampledRoundLooksLikeTheViewItCameFrom) {
    game::Rng rng(5);
    RoundState s = game::Deal(1, rng);
    for (int plays = 0; plays < 12 && s.phase != game::Phase::Over; ++plays) {
        const int seat = game::NextToPlay(s);
        const std::optional<Play> p = game::BotPlay(s, seat, BotLevel::Normal);
        ASSERT_TRUE(p.has_value());
        ASSERT_TRUE(game::Apply(s, *p).ok);
    }
    ASSERT_NE(s.phase, game::Phase::Over);
    const int seat = s.turn;
    const SeatView v = game::ViewOf(s, seat);
    double plain = 0, leaning = 0;
    constexpr int kSamples = 400;
    const int other = game::NextSeat(seat);
    game::HandWeights lowCards{};
    for (game::Card c : game::FullPack()) lowCards[game::CardBit(c)] = game::CardPoints(c) < 10 ? 1.0 : 0.2;
    std::array<const game::HandWeights*, game::kSeats> weights{};
    weights[other] = &lowCards;
    for (int i = 0; i < kSamples; ++i) {
        const RoundState a = game::SampleRound(v, rng);
        const RoundState b = game::SampleRound(v, rng, weights);
        ASSERT_TRUE(a.Conserved());
        ASSERT_TRUE(b.Conserved());
        ASSERT_EQ(game::ViewOf(a, seat), v);
        ASSERT_EQ(game::ViewOf(b, seat), v);
        plain += game::HandPoints(a.hands[other].AllCards());
        leaning += game::HandPoints(b.hands[other].AllCards());
    }
    EXPECT_LT(leaning, plain * 0.9) << "the weights did not lower the hand";
}

}  // namespace
