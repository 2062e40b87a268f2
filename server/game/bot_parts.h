// The pieces of a bot's turn that every level shares (the hard bot plays its samples
// out with them). Each takes the seat's view only.
#pragma once

#include <optional>

#include "game/bot.h"

namespace game {

// At the start of the own turn: the fight call when call is set; else the previous
// seat's discard taken into the best meld it makes; else a draw.
std::optional<Play> TurnStartPlay(const SeatView& view, bool call);
// After the draw: ungroup when only groups are left, then the best meld, then a lay-off
// (a joker only when nothing else is left); nothing when only a discard remains.
std::optional<Play> PlacingPlay(const SeatView& view);
// The whole decision of a level that follows simple rules (every level but hard).
std::optional<Play> RuleDecide(const SeatView& view, BotLevel level);

}  // namespace game
