// The hard bot: decisions made by sampling the cards it cannot see and playing each
// sample out.
#pragma once

#include <optional>

#include "game/bot.h"

namespace game {

std::optional<Play> HardDecide(const SeatView& view, Rng& rng);

}  // namespace game
