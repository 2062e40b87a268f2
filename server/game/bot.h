// The bots, and the play made for an idle or absent player.
//
// A bot looks at the round as its seat may see it (its own cards, the table, the
// piles and the card counts) and returns the one next play; the host applies it
// after the think delay and asks again. A bot never returns an illegal play.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/engine.h"

namespace game {

// The next play of seat, when it has one to make now (its turn, or a fight call
// to answer); nothing otherwise.
std::optional<Play> BotPlay(const RoundState& state, int seat);

// The play made for a player whose time ran out or who is away: draw, then discard
// the least useful card (ungrouping first when no loose card is left); a fight
// call is let pass.
std::optional<Play> IdlePlay(const RoundState& state, int seat);

// How long a bot waits before its next play, in milliseconds.
std::uint32_t BotThinkMs(Rng& rng);

// ---- What the bots look at, exposed for the tests -------------------------------------
// Melds the cards can make, best first by points removed (each a list of cards).
std::vector<Cards> FindMelds(const Cards& hand);
// The best meld of hand cards with the given card (at least two hand cards), if any.
std::optional<Cards> MeldWith(const Cards& hand, Card card);
// The loose card a bot would discard: the highest points among the least connected.
Card LeastUseful(const Cards& loose);

// The hand points below which a bot calls or answers a fight.
inline constexpr int kBotCallPoints = 5;
inline constexpr int kBotAnswerPoints = 8;

}  // namespace game
