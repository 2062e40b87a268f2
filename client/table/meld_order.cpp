#include "table/meld_order.h"

#include <algorithm>
#include <optional>

namespace table {
namespace {

constexpr int kAce = 1;
constexpr int kKing = 13;
constexpr int kAceHigh = 14;

bool IsJoker(Card c) { return c.suit == kSuitJoker; }

// The value a natural stands at in a run, the ace low or high.
int ValueOf(Card c, bool aceHigh) { return c.rank == kAce && aceHigh ? kAceHigh : c.rank; }

// A run's places: the value the first card stands for, when the naturals (distinct
// values of one suit) fit a window of n places with the ace counted as aceHigh says.
// Jokers left over after the gaps lengthen the run upwards while there is room, then
// downwards.
std::optional<int> RunStart(const std::vector<Card>& naturals, std::size_t n, bool aceHigh) {
    int lo = kAceHigh + 1;
    int hi = 0;
    std::vector<int> seen;
    for (Card c : naturals) {
        const int v = ValueOf(c, aceHigh);
        if (std::find(seen.begin(), seen.end(), v) != seen.end()) return std::nullopt;
        seen.push_back(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const int places = static_cast<int>(n);
    if (hi - lo + 1 > places) return std::nullopt;
    const int top = aceHigh ? kAceHigh : kKing;
    const int bottom = aceHigh ? 2 : kAce;
    const int extra = places - (hi - lo + 1);
    const int up = std::min(extra, top - hi);
    const int start = lo - (extra - up);
    if (start < bottom) return std::nullopt;
    return start;
}

}  // namespace

std::vector<Card> ShownOrder(std::span<const Card> cards) {
    std::vector<Card> naturals;
    std::vector<Card> jokers;
    for (Card c : cards) (IsJoker(c) ? jokers : naturals).push_back(c);
    std::vector<Card> same(cards.begin(), cards.end());
    if (naturals.empty()) return same;
    for (Card c : naturals) {
        if (c.suit < kSuitClubs || c.suit > kSuitSpades || c.rank < kAce || c.rank > kKing) return same;
    }

    const bool oneRank = std::all_of(naturals.begin(), naturals.end(),
                                     [&](Card c) { return c.rank == naturals.front().rank; });
    if (oneRank) {
        std::vector<Card> out = naturals;
        std::stable_sort(out.begin(), out.end(), [](Card a, Card b) { return a.suit < b.suit; });
        out.insert(out.end(), jokers.begin(), jokers.end());
        return out;
    }

    const bool oneSuit = std::all_of(naturals.begin(), naturals.end(),
                                     [&](Card c) { return c.suit == naturals.front().suit; });
    if (!oneSuit) return same;
    bool aceHigh = false;
    std::optional<int> start = RunStart(naturals, cards.size(), false);
    if (!start) {
        aceHigh = true;
        start = RunStart(naturals, cards.size(), true);
    }
    if (!start) return same;
    std::vector<Card> out;
    std::size_t joker = 0;
    for (int v = *start; v < *start + static_cast<int>(cards.size()); ++v) {
        const auto it = std::find_if(naturals.begin(), naturals.end(),
                                     [&](Card c) { return ValueOf(c, aceHigh) == v; });
        if (it != naturals.end()) out.push_back(*it);
        else out.push_back(jokers[joker++]);
    }
    return out;
}

}  // namespace table
