// A card on the wire: two bytes, suit then rank.
//
// Suits 1..4 are clubs, diamonds, hearts and spades; 5 is a joker (rank 1 or 2);
// suit 0 marks no card (an empty slot in a packet). Ranks run 1..13, ace = 1,
// king = 13. Two cards are equal when both bytes are equal: there is no identity
// beyond (suit, rank). The client's vocabulary (core/card.h) is this very type.
#pragma once

#include <cstdint>

namespace wire {

inline constexpr std::uint8_t kSuitNone = 0;    // no card
inline constexpr std::uint8_t kSuitClubs = 1;
inline constexpr std::uint8_t kSuitDiamonds = 2;
inline constexpr std::uint8_t kSuitHearts = 3;
inline constexpr std::uint8_t kSuitSpades = 4;
inline constexpr std::uint8_t kSuitJoker = 5;

struct Card {
    std::uint8_t suit = kSuitNone;
    std::uint8_t rank = 0;

    friend bool operator==(const Card&, const Card&) = default;
    // In lists a card is one 16-bit value: suit in the low byte, rank in the high byte.
    std::uint16_t Packed() const { return static_cast<std::uint16_t>(suit | (rank << 8)); }
};

}  // namespace wire
