// Meld validity: sets and runs, with jokers wild.
#pragma once

#include <span>

#include "game/cards.h"

namespace game {

enum class MeldKind : std::uint8_t {
    None,   // not a meld
    Set,    // 3 or 4 cards of one rank
    Run,    // 3 to 13 cards of one suit in sequence; ace low or high, never both
};

// What the cards form (their order does not matter). Needs at least two natural
// cards; jokers stand for whatever the meld needs.
MeldKind ClassifyMeld(std::span<const Card> cards);
inline bool IsMeld(std::span<const Card> cards) { return ClassifyMeld(cards) != MeldKind::None; }

// A set of four cards.
bool IsQuadra(std::span<const Card> cards);
// A run that holds the natural jack, queen and king of its suit.
bool IsRoyal(std::span<const Card> cards);

}  // namespace game
