#include "game/bot_hard.h"

#include "game/bot_parts.h"

namespace game {

std::optional<Play> HardDecide(const SeatView& view, Rng&) { return RuleDecide(view, BotLevel::Normal); }

}  // namespace game
