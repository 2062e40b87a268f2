// The card pictures: which sprite shows a card in which series.
#pragma once

#include <cstdint>

#include "core/card.h"

namespace table {

using core::Card;
using core::kSuitClubs;
using core::kSuitDiamonds;
using core::kSuitHearts;
using core::kSuitJoker;
using core::kSuitNone;
using core::kSuitSpades;

// ---- Card pictures ----------------------------------------------------------------
// Two series of the same 54 pictures (gfx/sprite_ids.h), so a card on the table and
// the same card in the hand are separate sprites, each with its own Button.
enum class CardSeries : std::uint8_t {
    Table,   // discards, melds, the opponents' revealed cards
    Hand,    // the local hand and the peek overlay
    Group,   // the local hand's groups: the hand series, with its own fallback
};

// The sprite that shows card in a series. A suit outside 1..5 falls back to the
// table series' suit-1 picture of its rank, except in groups, which fall back to
// the hand series'. A rank its suit does not have (jokers 1..2, others 1..13) shows
// the unknown-card picture, so it never borrows another card's sprite and Button.
std::int32_t CardSprite(Card card, CardSeries series);

}  // namespace table
