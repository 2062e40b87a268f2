/*
 * Builds the fixed 54-card pack, scores cards and hands, names cards for messages, and supplies
 * the seeded generator and shuffle. FullPack's order is the one CardBit numbers, so a card's bit
 * is its place in an unshuffled pack. Shuffle draws only from the Rng it is given, so the same
 * seed always yields the same pack order.
 */
#include "game/cards.h"

#include "game/rules.h"

namespace game {

Cards FullPack() {
    Cards pack;
    pack.reserve(kPackSize);
    for (std::uint8_t s = kSuitFirst; s <= kSuitLast; ++s) {
        for (std::uint8_t r = kRankAce; r <= kRankKing; ++r) pack.push_back({s, r});
    }
    for (std::uint8_t r = 1; r <= kJokerCount; ++r) pack.push_back({kSuitJoker, r});
    return pack;
}

int CardPoints(Card card) {
    if (card.IsJoker()) return kJokerPoints;
    // Ten and the jack, queen and king all count 10; lower ranks count their rank, so a queen (12)
    // scores 10, a 7 scores 7 and an ace scores 1.
    return card.rank >= 10 ? 10 : card.rank;
}

int HandPoints(std::span<const Card> cards) {
    int sum = 0;
    for (Card c : cards) sum += CardPoints(c);
    return sum;
}

std::string CardName(Card card) {
    if (card.IsJoker()) return "J" + std::to_string(card.rank);
    static const char* kRanks[] = {"?", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    static const char kSuits[] = {'?', 'C', 'D', 'H', 'S'};
    const char* rank = card.rank <= kRankKing ? kRanks[card.rank] : "?";
    const char suit = card.suit <= kSuitLast ? kSuits[card.suit] : '?';
    return std::string(rank) + suit;
}

std::string CardsName(std::span<const Card> cards) {
    std::string out;
    for (Card c : cards) {
        if (!out.empty()) out += ' ';
        out += CardName(c);
    }
    return out;
}

bool AllDistinct(std::span<const Card> cards) {
    // Compares every pair, which is cheap for hand-sized spans.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        for (std::size_t j = i + 1; j < cards.size(); ++j) {
            if (cards[i] == cards[j]) return false;
        }
    }
    return true;
}

int IndexOf(std::span<const Card> cards, Card card) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i] == card) return static_cast<int>(i);
    }
    return -1;
}

std::uint64_t Rng::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t Rng::Below(std::uint32_t bound) {
    if (bound == 0) return 0;
    return static_cast<std::uint32_t>(Next() % bound);
}

void Shuffle(Cards& cards, Rng& rng) {
    // Walks down from the end: slot i-1 swaps with a slot drawn from [0, i), itself included;
    // fewer than two cards leaves the vector as it is.
    for (std::size_t i = cards.size(); i > 1; --i) {
        const std::size_t j = rng.Below(static_cast<std::uint32_t>(i));
        std::swap(cards[i - 1], cards[j]);
    }
}

}  // namespace game
