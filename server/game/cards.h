// Cards of the practice server's game: the two-byte card the wire carries, the
// 54-card pack, hand points, and the seeded generator that shuffles it.
//
// A card is (suit, rank): suits 1..4, ranks 1..13 (ace 1, king 13); suit 5 is a
// joker of rank 1 or 2; suit 0 means no card. One pack, so every card is unique.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game {

inline constexpr std::uint8_t kSuitNone = 0;
inline constexpr std::uint8_t kSuitFirst = 1;
inline constexpr std::uint8_t kSuitLast = 4;
inline constexpr std::uint8_t kSuitJoker = 5;
inline constexpr std::uint8_t kRankAce = 1;
inline constexpr std::uint8_t kRankJack = 11;
inline constexpr std::uint8_t kRankQueen = 12;
inline constexpr std::uint8_t kRankKing = 13;
inline constexpr std::uint8_t kJokerCount = 2;
inline constexpr int kPackSize = 54;

struct Card {
    std::uint8_t suit = kSuitNone;
    std::uint8_t rank = 0;

    constexpr bool IsJoker() const { return suit == kSuitJoker; }
    constexpr bool IsReal() const {
        return (suit >= kSuitFirst && suit <= kSuitLast && rank >= kRankAce && rank <= kRankKing) ||
               (suit == kSuitJoker && rank >= 1 && rank <= kJokerCount);
    }
    friend bool operator==(const Card&, const Card&) = default;
};

using Cards = std::vector<Card>;

// The 54 cards in a fixed order (suits 1..4 ace to king, then the two jokers).
Cards FullPack();
// Points a card counts in a hand at the round's end.
int CardPoints(Card card);
int HandPoints(std::span<const Card> cards);
// "5H", "QS", "J1": for test messages and notices.
std::string CardName(Card card);
std::string CardsName(std::span<const Card> cards);

// A card's place 0..53 in FullPack's order (naturals suit by suit, then the jokers),
// or -1 for a card that is not real: a bit of a 64-bit set of cards.
constexpr int CardBit(Card card) {
    if (!card.IsReal()) return -1;
    return card.IsJoker() ? 52 + card.rank - 1 : (card.suit - kSuitFirst) * kRankKing + card.rank - 1;
}

// Whether the cards are pairwise different.
bool AllDistinct(std::span<const Card> cards);
// Index of card in cards, or -1.
int IndexOf(std::span<const Card> cards, Card card);

// A small seeded generator (splitmix64): the same seed gives the same deal and the
// same bot timing on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [0, bound); bound 0 gives 0.
    std::uint32_t Below(std::uint32_t bound);
    std::uint64_t State() const { return state_; }

private:
    std::uint64_t state_;
};

// Shuffles in place (Fisher-Yates).
void Shuffle(Cards& cards, Rng& rng);

}  // namespace game
