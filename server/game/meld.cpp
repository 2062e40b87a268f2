#include "game/meld.h"

#include <algorithm>
#include <cstdint>

#include "game/rules.h"

namespace game {
namespace {

constexpr int kAceHighValue = 14;

bool IsSet(std::span<const Card> cards, int naturals) {
    if (static_cast<int>(cards.size()) > kMaxSet) return false;
    std::uint8_t rank = 0;
    for (Card c : cards) {
        if (c.IsJoker()) continue;
        if (rank == 0) rank = c.rank;
        if (c.rank != rank) return false;
    }
    return naturals >= kMinNaturals;
}

// The naturals of one suit fit in a window of cards.size() consecutive values,
// with the ace counted as aceValue.
// (Called for every meld the bots weigh in their play-outs: it allocates nothing.)
bool FitsRun(std::span<const Card> cards, int aceValue) {
    int lo = 100, hi = -1;
    std::uint32_t values = 0;   // bit v: a natural of value v (1..14) seen
    for (Card c : cards) {
        if (c.IsJoker()) continue;
        const int v = c.rank == kRankAce ? aceValue : c.rank;
        if (values & (std::uint32_t{1} << v)) return false;
        values |= std::uint32_t{1} << v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo + 1 <= static_cast<int>(cards.size());
}

bool IsRun(std::span<const Card> cards, int naturals) {
    if (static_cast<int>(cards.size()) > kMaxRun || naturals < kMinNaturals) return false;
    std::uint8_t suit = 0;
    for (Card c : cards) {
        if (c.IsJoker()) continue;
        if (suit == 0) suit = c.suit;
        if (c.suit != suit) return false;
    }
    // With at most 13 cards a window that holds the naturals always fits inside
    // A..K or 2..A, so the jokers left over extend one end or the other.
    return FitsRun(cards, kRankAce) || FitsRun(cards, kAceHighValue);
}

}  // namespace

MeldKind ClassifyMeld(std::span<const Card> cards) {
    if (static_cast<int>(cards.size()) < kMinMeld || !AllDistinct(cards)) return MeldKind::None;
    int naturals = 0;
    for (Card c : cards) {
        if (!c.IsReal()) return MeldKind::None;
        if (!c.IsJoker()) ++naturals;
    }
    if (IsSet(cards, naturals)) return MeldKind::Set;
    if (IsRun(cards, naturals)) return MeldKind::Run;
    return MeldKind::None;
}

bool IsQuadra(std::span<const Card> cards) {
    return cards.size() == static_cast<std::size_t>(kMaxSet) && ClassifyMeld(cards) == MeldKind::Set;
}

bool IsRoyal(std::span<const Card> cards) {
    if (ClassifyMeld(cards) != MeldKind::Run) return false;
    bool jack = false, queen = false, king = false;
    for (Card c : cards) {
        if (c.IsJoker()) continue;
        jack |= c.rank == kRankJack;
        queen |= c.rank == kRankQueen;
        king |= c.rank == kRankKing;
    }
    return jack && queen && king;
}

}  // namespace game
