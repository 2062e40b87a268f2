// What a bot sees in a hand: the melds it can make, the card it can best spare, and
// what the others are expected to hold. Every bot level and every play-out of the hard
// bot runs through here, so the meld finder works on fixed buffers and allocates only
// the meld it returns.
#include <algorithm>
#include <bit>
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
                        // Consecutive values from a natural to a natural, at most 13 of them:
                        // always a run once three cards long.
                        buf[n++] = byValue[v];
                        if (n >= kMinMeld) visit(buf, n);
                        if (n == kMinNaturals && jokersUsed < jokerCount) {
                            Card withJoker[kMinNaturals + 1] = {buf[0], buf[1], jokers[jokersUsed]};
                            visit(withJoker, kMinNaturals + 1);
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

constexpr std::uint64_t kEveryCard = ~std::uint64_t{0};

// Whether the natural of suit and value (the ace as 1 or 14) is among the cards.
bool Holds(std::uint64_t cards, int suit, int value) {
    if (value == kAceHigh) value = kRankAce;
    if (value < kRankAce || value > kRankKing) return false;
    return (cards >> CardBit(Card{static_cast<std::uint8_t>(suit), static_cast<std::uint8_t>(value)}) & 1) != 0;
}

int JokersAmong(std::uint64_t cards) {
    return static_cast<int>((cards >> CardBit({kSuitJoker, 1})) & 1) + static_cast<int>((cards >> CardBit({kSuitJoker, 2})) & 1);
}

// The links of c to the other loose cards; a link counts only while a card that would
// make it a meld (a third of the rank, the run's missing neighbour, a joker) is live.
int Connections(const Cards& loose, Card c, std::uint64_t live) {
    const bool jokerLive = JokersAmong(live) > 0;
    int links = 0;
    for (Card d : loose) {
        if (d == c || d.IsJoker()) continue;
        if (d.rank == c.rank) {
            bool third = jokerLive;
            for (int suit = kSuitFirst; suit <= kSuitLast && !third; ++suit)
                third = suit != c.suit && suit != d.suit && Holds(live, suit, c.rank);
            links += third ? kPairLink : 0;
        }
        if (d.suit != c.suit) continue;
        const int gap = RankGap(c, d);
        if (gap > 2) continue;
        int lo = std::min(c.rank, d.rank), hi = std::max(c.rank, d.rank);
        if (hi - lo != gap) {   // the ace above the king
            lo = hi;
            hi = kAceHigh;
        }
        const bool fills = jokerLive || (gap == 1 ? Holds(live, c.suit, lo - 1) || Holds(live, c.suit, hi + 1)
                                                  : Holds(live, c.suit, lo + 1));
        if (fills) links += gap == 1 ? kPairLink : kGapLink;
    }
    return links;
}

int SpareScore(const Cards& loose, Card c, int aceKingCost, std::uint64_t live) {
    int score = CardPoints(c) - Connections(loose, c, live) * kLinkWeight;
    if (!c.IsJoker() && (c.rank == kRankAce || c.rank == kRankKing)) score += aceKingCost;
    return score;
}

bool OnlyJokers(const Cards& cards) {
    return std::all_of(cards.begin(), cards.end(), [](Card c) { return c.IsJoker(); });
}

// The hand by suit (bit v of a suit's mask for value v, the ace at 1 and at 14), by rank,
// and its jokers.
struct HandMasks {
    std::uint16_t suit[kSuitLast + 1] = {};
    std::uint8_t rank[kRankKing + 1] = {};
    int jokers = 0;
    explicit HandMasks(std::span<const Card> cards) {
        for (Card c : cards) {
            if (c.IsJoker()) {
                ++jokers;
            } else if (c.IsReal()) {
                suit[c.suit] |= static_cast<std::uint16_t>(1u << c.rank);
                if (c.rank == kRankAce) suit[c.suit] |= static_cast<std::uint16_t>(1u << kAceHigh);
                ++rank[c.rank];
            }
        }
    }
};

// The bits set in a mask of at most 16 bits, in line: the build targets processors
// without a popcount instruction, where std::popcount is a call into the runtime
// library (a twentieth of a hard decision's time went there).
constexpr int Bits16(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}
constexpr bool Bits16AgreesWithPopcount() {
    for (unsigned x = 0; x <= 0xFFFFu; ++x) {
        if (Bits16(x) != std::popcount(x)) return false;
    }
    return true;
}
static_assert(Bits16AgreesWithPopcount());

// Whether some window of consecutive values (within 1..14) holds two naturals or more
// of the suit's mask and the jokers fill the rest, three cards at least.
bool HasRunWindow(unsigned m, int jokers) {
    for (int len = kMinMeld; len <= kMinMeld + jokers; ++len) {
        for (int start = 1; start + len - 1 <= kAceHigh; ++start) {
            const int naturals = Bits16(m & (((1u << len) - 1) << start));
            if (naturals >= kMinNaturals && len - naturals <= jokers) return true;
        }
    }
    return false;
}

// Whether the card and some of the hand could make a meld: two more of its rank (or one
// and a joker), or a window of consecutive values around it holding two naturals or
// more with jokers for the rest.
bool CanMeldWith(const HandMasks& h, Card card) {
    if (card.IsJoker()) return true;
    if (h.rank[card.rank] >= kMinNaturals || (h.rank[card.rank] >= 1 && h.jokers > 0)) return true;
    for (int v : {static_cast<int>(card.rank), card.rank == kRankAce ? kAceHigh : 0}) {
        if (v == 0) continue;
        const unsigned m = h.suit[card.suit] | (1u << v);
        for (int len = kMinMeld; len <= kMinMeld + h.jokers; ++len) {
            for (int start = std::max(1, v - len + 1); start <= v && start + len - 1 <= kAceHigh; ++start) {
                const unsigned window = ((1u << len) - 1) << start;
                const int naturals = Bits16(m & window);
                if (naturals >= kMinNaturals && len - naturals <= h.jokers) return true;
            }
        }
    }
    return false;
}

}  // namespace

bool FitsMeld(const Cards& meld, Card card) {
    // A natural goes only onto a set of its rank or a run of its suit: most cards are
    // turned away by the meld's first two naturals before the full check.
    if (!card.IsJoker()) {
        Card first{};
        for (Card c : meld) {
            if (c.IsJoker()) continue;
            if (first.suit == kSuitNone) {
                first = c;
                continue;
            }
            if (c.rank == first.rank ? card.rank != first.rank : card.suit != first.suit) return false;
            break;
        }
    }
    Card grown[kMaxRun + 1];
    if (meld.size() >= std::size(grown)) return false;
    std::copy(meld.begin(), meld.end(), grown);
    grown[meld.size()] = card;
    return IsMeld(std::span<const Card>(grown, meld.size() + 1));
}

bool HoldsMeld(const Cards& hand) {
    const HandMasks h(hand);
    for (int r = kRankAce; r <= kRankKing; ++r) {
        if (h.rank[r] >= kMinMeld || (h.rank[r] == kMinNaturals && h.jokers > 0)) return true;
    }
    for (int s = kSuitFirst; s <= kSuitLast; ++s) {
        if (HasRunWindow(h.suit[s], std::min(h.jokers, static_cast<int>(kJokerCount)))) return true;
    }
    return false;
}

std::vector<Cards> FindMelds(const Cards& hand) {
    std::vector<Cards> out;
    ForEachMeld(hand, [&out](const Card* cards, int n) { out.emplace_back(cards, cards + n); });
    std::stable_sort(out.begin(), out.end(),
                     [](const Cards& a, const Cards& b) { return MeldValue(a) > MeldValue(b); });
    return out;
}

namespace {

// The first meld of the highest value among those ForEachMeld finds in cards that
// keep(meld) accepts: the one FindMelds would list first.
template <typename Keep>
std::optional<Cards> FirstBest(std::span<const Card> cards, Keep&& keep) {
    Card best[kMaxMeldCards];
    int bestSize = 0, bestValue = 0;
    ForEachMeld(cards, [&](const Card* meld, int n) {
        const std::span<const Card> m(meld, static_cast<std::size_t>(n));
        if (!keep(m)) return;
        const int value = MeldValue(m);
        if (bestSize > 0 && value <= bestValue) return;
        std::copy(m.begin(), m.end(), best);
        bestSize = n;
        bestValue = value;
    });
    if (bestSize == 0) return std::nullopt;
    return Cards(best, best + bestSize);
}

}  // namespace

std::optional<Cards> BestMeld(const Cards& hand) {
    if (!HoldsMeld(hand)) return std::nullopt;
    return FirstBest(hand, [](std::span<const Card>) { return true; });
}

std::optional<Cards> MeldWith(const Cards& hand, Card card) {
    // Most cards make nothing with the hand: find that out from the masks first.
    if (!CanMeldWith(HandMasks(hand), card)) return std::nullopt;
    Card all[kMaxLooseForMove + kMaxMeldCards];
    if (hand.size() + 1 > std::size(all)) return std::nullopt;
    std::copy(hand.begin(), hand.end(), all);
    all[hand.size()] = card;
    return FirstBest(std::span<const Card>(all, hand.size() + 1), [card](std::span<const Card> m) {
        return static_cast<int>(m.size()) - 1 >= kMinTakeHandCards && IndexOf(m, card) >= 0;
    });
}

Card LeastUseful(const Cards& loose, int aceKingCost) {
    Card pick;
    int bestScore = 0;
    bool found = false;
    const bool onlyJokers = OnlyJokers(loose);
    for (Card c : loose) {
        if (c.IsJoker() && !onlyJokers) continue;
        const int score = SpareScore(loose, c, aceKingCost, kEveryCard);
        if (!found || score > bestScore || (score == bestScore && c.rank > pick.rank)) {
            pick = c;
            bestScore = score;
            found = true;
        }
    }
    return pick;
}

int DiscardRegret(const Cards& kept, Card thrown) {
    if (thrown.IsJoker()) return 0;
    Cards before = kept;
    before.push_back(thrown);
    const int thrownScore = SpareScore(before, thrown, 0, kEveryCard);
    int regret = 0;
    for (Card c : kept) {
        if (!c.IsJoker()) regret = std::max(regret, SpareScore(before, c, 0, kEveryCard) - thrownScore);
    }
    return regret;
}

Outlook OutlookOf(const SeatView& v) {
    std::uint64_t seen = 0;
    auto mark = [&seen](const Cards& cards) {
        for (Card c : cards) {
            const int bit = CardBit(c);
            if (bit >= 0) seen |= std::uint64_t{1} << bit;
        }
    };
    mark(v.loose);
    for (const Group& g : v.groups) mark(g.cards);
    for (const Cards& pile : v.discards) mark(pile);
    for (const TableMeld& m : v.melds) mark(m.cards);
    Outlook o;
    o.unseen = ~seen & ((std::uint64_t{1} << kPackSize) - 1);
    for (std::uint64_t rest = o.unseen; rest != 0; rest &= rest - 1) {
        const int bit = std::countr_zero(rest);
        ++o.count;
        o.points += bit >= kSuitLast * kRankKing ? kJokerPoints : std::min(bit % kRankKing + 1, 10);
    }
    return o;
}

double TakeChance(const SeatView& v, const Outlook& o, Card card) {
    if (card.IsJoker() || o.count == 0) return 0;
    const double q = static_cast<double>(v.cardCounts[NextSeat(v.seat)]) / o.count;
    const int jokers = JokersAmong(o.unseen);
    int k = 0;   // hidden naturals of the rank
    for (int suit = kSuitFirst; suit <= kSuitLast; ++suit) k += suit != card.suit && Holds(o.unseen, suit, card.rank);
    int pairs = k * (k - 1) / 2 + k * jokers;
    for (int value : {static_cast<int>(card.rank), card.rank == kRankAce ? kAceHigh : 0}) {
        if (value == 0) continue;
        for (int lo = std::max(1, value - 2); lo <= value && lo + 2 <= kAceHigh; ++lo) {
            int others[2], n = 0;
            for (int x = lo; x <= lo + 2; ++x)
                if (x != value) others[n++] = x;
            const bool a = Holds(o.unseen, card.suit, others[0]), b = Holds(o.unseen, card.suit, others[1]);
            pairs += (a && b ? 1 : 0) + jokers * ((a ? 1 : 0) + (b ? 1 : 0));
        }
    }
    return std::min(1.0, pairs * q * q);
}

std::vector<ScoredCard> ScoreDiscards(const SeatView& v, const Outlook& o, const DiscardCosts& costs) {
    std::vector<ScoredCard> out;
    const bool onlyJokers = OnlyJokers(v.loose);
    for (Card c : v.loose) {
        if (c.IsJoker() && !onlyJokers) continue;
        const double score = SpareScore(v.loose, c, costs.aceKing, o.unseen) - costs.feed * TakeChance(v, o, c);
        out.push_back({c, score});
    }
    // Best first; on a tie the higher rank goes first, then the hand's order.
    std::stable_sort(out.begin(), out.end(), [](const ScoredCard& a, const ScoredCard& b) {
        return a.score != b.score ? a.score > b.score : a.card.rank > b.card.rank;
    });
    return out;
}

Card SpareCard(const SeatView& v, const DiscardCosts& costs) {
    const std::vector<ScoredCard> scored = ScoreDiscards(v, OutlookOf(v), costs);
    return scored.empty() ? Card{} : scored.front().card;
}

double ExpectedHandPoints(const SeatView& v, const Outlook& o, int seat) {
    if (seat < 0 || seat >= kSeats) return 0;
    if (seat == v.seat) return v.OwnPoints();
    return o.count ? static_cast<double>(v.cardCounts[seat]) * o.points / o.count : 0;
}

double ExpectedHandPoints(const SeatView& v, int seat) { return ExpectedHandPoints(v, OutlookOf(v), seat); }

}  // namespace game
