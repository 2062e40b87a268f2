// What a bot sees in a hand: the melds it can make, the card it can best spare, and
// what the others are expected to hold. Every bot level and every play-out of the hard
// bot runs through here, so the meld finder works on fixed buffers and allocates only
// the meld it returns.
#include <algorithm>
#include <cstdlib>

#include "game/bot.h"
#include "game/meld.h"

namespace game {
namespace {

constexpr int kAceHigh = 14;
constexpr int kMaxMeldCards = kAceHigh + 2;   // a run of every value and both jokers

// Calls visit(cards, n) for every meld candidate the bots consider, in a fixed order:
// sets of one rank (all naturals of the rank, or a pair and a joker), then runs of one
// suit starting and ending on a natural, jokers filling gaps, and two neighbours with
// a spare joker at either end (5-6 + joker, Q-K + joker, K-A + joker: a meld's order
// does not matter).
template <typename Visit>
void ForEachMeld(std::span<const Card> hand, Visit&& visit) {
    Card jokers[kJokerCount];
    std::size_t jokerCount = 0;
    for (Card c : hand) {
        if (c.IsJoker() && jokerCount < kJokerCount) jokers[jokerCount++] = c;
    }
    Card buf[kMaxMeldCards];
    for (std::uint8_t r = kRankAce; r <= kRankKing; ++r) {
        int n = 0;
        for (Card c : hand) {
            if (!c.IsJoker() && c.rank == r && n < kMaxSet) buf[n++] = c;
        }
        if (n >= kMinMeld) visit(buf, n);
        if (n == 2 && jokerCount > 0) {
            buf[n++] = jokers[0];
            visit(buf, n);
        }
    }
    for (std::uint8_t suit = kSuitFirst; suit <= kSuitLast; ++suit) {
        for (int aceValue : {static_cast<int>(kRankAce), kAceHigh}) {
            Card byValue[kAceHigh + 1] = {};
            bool any = false;
            for (Card c : hand) {
                if (c.IsJoker() || c.suit != suit) continue;
                byValue[c.rank == kRankAce ? aceValue : c.rank] = c;
                any = true;
            }
            if (!any) continue;
            for (int start = 1; start <= kAceHigh; ++start) {
                if (byValue[start].suit == kSuitNone) continue;
                int n = 0;
                buf[n++] = byValue[start];
                std::size_t jokersUsed = 0;
                for (int v = start + 1; v <= kAceHigh; ++v) {
                    if (byValue[v].suit != kSuitNone) {
                        buf[n++] = byValue[v];
                        const std::span<const Card> run(buf, static_cast<std::size_t>(n));
                        if (n >= kMinMeld && IsMeld(run)) visit(buf, n);
                        if (n == kMinNaturals && jokersUsed < jokerCount) {
                            Card withJoker[kMinNaturals + 1] = {buf[0], buf[1], jokers[jokersUsed]};
                            if (IsMeld(withJoker)) visit(withJoker, kMinNaturals + 1);
                        }
                    } else if (jokersUsed < jokerCount) {
                        buf[n++] = jokers[jokersUsed++];
                    } else {
                        break;
                    }
                }
            }
        }
    }
}

// Points removed from the hand, less a little per joker spent.
int MeldValue(std::span<const Card> meld) {
    int value = 0;
    for (Card c : meld) value += c.IsJoker() ? -5 : CardPoints(c) + 1;
    return value;
}

// Ranks apart within a suit, the ace next to the two and to the king alike.
int RankGap(Card a, Card b) {
    const int gap = std::abs(static_cast<int>(a.rank) - static_cast<int>(b.rank));
    if (a.rank != kRankAce && b.rank != kRankAce) return gap;
    const int other = a.rank == kRankAce ? b.rank : a.rank;
    return std::min(gap, kAceHigh - other);   // the ace above the king
}

int Connections(const Cards& loose, Card c) {
    int links = 0;
    for (Card d : loose) {
        if (d == c || d.IsJoker()) continue;
        if (d.rank == c.rank) links += kPairLink;
        if (d.suit == c.suit) {
            const int gap = RankGap(c, d);
            if (gap == 1) links += kPairLink;
            if (gap == 2) links += kGapLink;
        }
    }
    return links;
}

}  // namespace

std::vector<Cards> FindMelds(const Cards& hand) {
    std::vector<Cards> out;
    ForEachMeld(hand, [&out](const Card* cards, int n) { out.emplace_back(cards, cards + n); });
    std::stable_sort(out.begin(), out.end(),
                     [](const Cards& a, const Cards& b) { return MeldValue(a) > MeldValue(b); });
    return out;
}

std::optional<Cards> BestMeld(const Cards& hand) {
    Card best[kMaxMeldCards];
    int bestSize = 0, bestValue = 0;
    ForEachMeld(hand, [&](const Card* cards, int n) {
        const int value = MeldValue({cards, static_cast<std::size_t>(n)});
        if (bestSize > 0 && value <= bestValue) return;
        std::copy(cards, cards + n, best);
        bestSize = n;
        bestValue = value;
    });
    if (bestSize == 0) return std::nullopt;
    return Cards(best, best + bestSize);
}

std::optional<Cards> MeldWith(const Cards& hand, Card card) {
    Card all[kMaxLooseForMove + kMaxMeldCards];
    if (hand.size() + 1 > std::size(all)) return std::nullopt;
    std::copy(hand.begin(), hand.end(), all);
    all[hand.size()] = card;
    Card best[kMaxMeldCards];
    int bestSize = 0, bestValue = 0;
    ForEachMeld(std::span<const Card>(all, hand.size() + 1), [&](const Card* cards, int n) {
        const std::span<const Card> meld(cards, static_cast<std::size_t>(n));
        if (n - 1 < kMinTakeHandCards || IndexOf(meld, card) < 0) return;
        const int value = MeldValue(meld);
        if (bestSize > 0 && value <= bestValue) return;
        std::copy(cards, cards + n, best);
        bestSize = n;
        bestValue = value;
    });
    if (bestSize == 0) return std::nullopt;
    return Cards(best, best + bestSize);
}

Card LeastUseful(const Cards& loose, int aceKingCost) {
    Card pick;
    int bestScore = 0;
    bool found = false;
    const bool onlyJokers = std::all_of(loose.begin(), loose.end(), [](Card c) { return c.IsJoker(); });
    for (Card c : loose) {
        if (c.IsJoker() && !onlyJokers) continue;
        int score = CardPoints(c) - Connections(loose, c) * kLinkWeight;
        if (!c.IsJoker() && (c.rank == kRankAce || c.rank == kRankKing)) score += aceKingCost;
        if (!found || score > bestScore || (score == bestScore && c.rank > pick.rank)) {
            pick = c;
            bestScore = score;
            found = true;
        }
    }
    return pick;
}

double ExpectedHandPoints(const SeatView& v, int seat) {
    if (seat < 0 || seat >= kSeats) return 0;
    if (seat == v.seat) return v.OwnPoints();
    const Cards unseen = v.Unseen();
    if (unseen.empty()) return 0;
    return static_cast<double>(v.cardCounts[seat]) * HandPoints(unseen) / static_cast<double>(unseen.size());
}

}  // namespace game
