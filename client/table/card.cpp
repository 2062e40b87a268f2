/*
 * Turns a card and a series into a sprite id by adding an offset to the series' base id. A rank
 * its suit lacks gets the unknown-card picture. Example: hand series, suit kSuitClubs + 2, rank 5
 * gives kSpriteHandSuitCards + 2 × kRanksPerSuit + 4.
 */
#include "table/card.h"

#include "gfx/sprite_ids.h"

namespace table {

namespace {

// A rank no card of its suit has would index into another card's (or series') sprite.
bool IsKnownRank(Card card) {
    const std::int32_t ranks = card.suit == kSuitJoker ? gfx::kJokerCount : gfx::kRanksPerSuit;
    return card.rank >= 1 && card.rank <= ranks;
}

}  // namespace

std::int32_t CardSprite(Card card, CardSeries series) {
    if (!IsKnownRank(card)) return gfx::kSpriteUnknownCard;
    const bool handSeries = series != CardSeries::Table;
    const std::int32_t rankIndex = static_cast<std::int32_t>(card.rank) - 1;
    if (card.suit >= kSuitClubs && card.suit <= kSuitSpades) {
        const std::int32_t base = handSeries ? gfx::kSpriteHandSuitCards : gfx::kSpriteTableSuitCards;
        return base + gfx::kRanksPerSuit * (card.suit - kSuitClubs) + rankIndex;
    }
    if (card.suit == kSuitJoker) return (handSeries ? gfx::kSpriteHandCards : gfx::kSpriteTableCards) + rankIndex;
    return (series == CardSeries::Group ? gfx::kSpriteHandSuitCards : gfx::kSpriteTableSuitCards) + rankIndex;
}

}  // namespace table
