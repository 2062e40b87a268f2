// The bots, and the play made for an idle or absent player.
//
// A bot looks at the round as its seat may see it (its own cards, the table, the
// piles and the card counts) and returns the one next play; the host applies it
// after the think delay and asks again. A bot never returns an illegal play.
//
// Levels: `easy` calls a fight only when nearly out and answers only when low,
// whatever the caller holds; `normal` (the server's default) weighs its hand against
// what the others can still hold. `fighter` is a scripted test player for the
// simulator: it plays as `normal` but calls fight whenever it may.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/engine.h"

namespace game {

enum class BotLevel : std::uint8_t { Easy, Normal, Fighter };

// "easy", "normal", "fighter"; false for any other name.
bool ParseBotLevel(std::string_view name, BotLevel& level);
const char* BotLevelName(BotLevel level);

// The next play of seat, when it has one to make now (its turn, or a fight call
// to answer); nothing otherwise.
std::optional<Play> BotPlay(const RoundState& state, int seat, BotLevel level = BotLevel::Normal);

// The play made for a player whose time ran out or who is away: draw, then discard
// the least useful card (ungrouping first when no loose card is left); a fight
// call is let pass.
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
// The best meld of hand cards with the given card (at least two hand cards), if any.
std::optional<Cards> MeldWith(const Cards& hand, Card card);
// The loose card a bot would discard: the highest score, where a card's score is
// its points less kLinkWeight for each link to another loose card (kPairLink for
// one of the same rank or a suit neighbour, king and ace included; kGapLink for one
// two ranks away in the suit). Jokers are kept while anything else is left.
Card LeastUseful(const Cards& loose);
inline constexpr int kLinkWeight = 4;
inline constexpr int kPairLink = 3;
inline constexpr int kGapLink = 1;

// The hand points at or below which the easy bot calls or answers a fight.
inline constexpr int kBotCallPoints = 5;
inline constexpr int kBotAnswerPoints = 8;

// The points a seat's hidden cards are expected to hold, seen from `viewer`: its
// card count times the mean points of the cards the viewer cannot see.
double ExpectedHandPoints(const RoundState& state, int viewer, int seat);
// The normal bot answers a call when its points are below this share of the
// caller's expected points (or at most kBotAnswerPoints), and calls when its
// points are below kNormalCallShare of every answerer's expected points.
inline constexpr double kNormalAnswerShare = 0.65;
inline constexpr double kNormalCallShare = 0.9;

}  // namespace game
