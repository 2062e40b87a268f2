// The bots, and the play made for an idle or absent player.
//
// A bot decides from a SeatView (game/view.h): its own cards, the table, the piles,
// the card counts, the stock's size and the fight, never the round itself, so it
// cannot read a hidden card even by mistake. It returns the one next play; the host
// applies it after the think delay and asks again. A bot never returns an illegal play.
//
// Levels (docs/bots.md has the figures):
//   easy     calls a fight only when nearly out and answers only when low
//   normal   the server's default: plays a middle game, calling when its hand is low
//            against what the others can still hold, answering when the caller's
//            card count (and the call itself) say it is likely ahead
//   hard     samples the cards it cannot see consistently with everything public and
//            plays each sample out, for its calls, answers, takes and discards
//   fighter  a scripted test player for the simulator: plays as normal but calls
//            fight whenever it may
//   tuned    a scripted test player for the simulator: the best simple rule a review
//            found against the first normal bot (see kTuned* below)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/engine.h"
#include "game/view.h"

namespace game {

enum class BotLevel : std::uint8_t { Easy, Normal, Hard, Fighter, Tuned };
inline constexpr BotLevel kBotLevels[] = {BotLevel::Easy, BotLevel::Normal, BotLevel::Hard, BotLevel::Fighter,
                                          BotLevel::Tuned};

// "easy", "normal", "hard", "fighter", "tuned"; false for any other name.
bool ParseBotLevel(std::string_view name, BotLevel& level);
const char* BotLevelName(BotLevel level);
// The levels a server's tables may use (the scripted test players are not among them).
bool ServerBotLevel(BotLevel level);

// ---- The decision --------------------------------------------------------------------
// The next play of the view's seat, when it has one to make now (its turn, or a fight
// call to answer); nothing otherwise. The view is all it is given; rng is only for the
// levels that sample (hard).
std::optional<Play> Decide(const SeatView& view, BotLevel level, Rng& rng);

// Decide on the seat's view of the round, with a generator seeded from that view and
// salt alone: the same view and salt always give the same play.
std::optional<Play> BotPlay(const RoundState& state, int seat, BotLevel level = BotLevel::Normal,
                            std::uint64_t salt = 0);

// The play made for a player whose time ran out or who is away: draw, then discard
// the least useful card (ungrouping first when no loose card is left); a fight
// call is let pass.
std::optional<Play> IdlePlay(const SeatView& view);
std::optional<Play> IdlePlay(const RoundState& state, int seat);

// How long a bot waits before a play of the kind, in milliseconds: longer for a
// discard or a fight answer than for a meld that follows a draw, and never the same
// twice in a row (a triangle between the kind's shortest and longest wait).
std::uint32_t BotThinkMs(Rng& rng, PlayKind kind);
struct ThinkWindow {
    std::uint32_t minMs;
    std::uint32_t maxMs;
};
ThinkWindow BotThinkWindow(PlayKind kind);

// ---- What the bots look at, exposed for the tests -------------------------------------
// Melds the cards can make, best first by points removed (each a list of cards).
std::vector<Cards> FindMelds(const Cards& hand);
// The first of FindMelds(hand), found without listing the others.
std::optional<Cards> BestMeld(const Cards& hand);
// The best meld of hand cards with the given card (at least two hand cards), if any.
std::optional<Cards> MeldWith(const Cards& hand, Card card);
// The loose card a bot would discard: the highest score, where a card's score is
// its points less kLinkWeight for each link to another loose card (kPairLink for
// one of the same rank or a suit neighbour, king and ace included; kGapLink for one
// two ranks away in the suit), plus aceKingCost for an ace or a king (each one left in
// a losing hand costs a stake). Jokers are kept while anything else is left.
Card LeastUseful(const Cards& loose, int aceKingCost = 0);
inline constexpr int kLinkWeight = 4;
inline constexpr int kPairLink = 3;
inline constexpr int kGapLink = 1;

// The hand points at or below which the easy bot calls or answers a fight (the other
// levels call and answer there too).
inline constexpr int kBotCallPoints = 5;
inline constexpr int kBotAnswerPoints = 8;

// The points a seat's hidden cards are expected to hold, seen from the view's seat:
// its card count times the mean points of the cards the view cannot see (its own
// cards at their real points).
double ExpectedHandPoints(const SeatView& view, int seat);

// ---- normal -------------------------------------------------------------------------------
// Calls when its points are below kNormalCallShare of every possible answerer's
// expected points and at most kNormalCallCards cards are left, or when nobody can
// answer; answers when its points are below kNormalAnswerShare of what the caller can
// hold: the lower of the caller's expected points and kNormalCallShare of its own (a
// normal caller called because it was below that). An ace or a king costs
// kNormalAceKingCost in the discard's score.
inline constexpr double kNormalCallShare = 0.9;
inline constexpr double kNormalAnswerShare = 0.95;
inline constexpr int kNormalCallCards = 6;
inline constexpr int kNormalAceKingCost = 10;

// ---- tuned (the review's rule against the first normal bot) ------------------------------
// Calls when 1.1 times its points are below 0.9 of every possible answerer's expected
// points; answers when its points are below 0.95 of min(caller's expected points, 0.9 x
// its own expected points); an ace or a king costs 10 in the discard's score.
inline constexpr double kTunedCallFactor = 1.1;
inline constexpr double kTunedCallShare = 0.9;
inline constexpr double kTunedAnswerShare = 0.95;
inline constexpr int kTunedAceKingCost = 10;

}  // namespace game
