/*
 * Builds what one seat can know of a round, rebuilds full rounds that agree with that knowledge,
 * and hashes a view. ViewOf copies the public state plus the seat's own cards and only the other
 * seats' card counts. SampleRound runs the other way: from a view and a generator it deals the
 * cards the seat has not seen to the other seats, up to their counts, and shuffles the rest into
 * the stock. ViewHash reduces a view to a 64-bit key.
 */
#include "game/view.h"

#include <algorithm>
#include <cmath>

namespace game {

bool SeatView::HasMeld(int s) const {
    return std::any_of(melds.begin(), melds.end(), [s](const TableMeld& m) { return m.owner == s; });
}

Cards SeatView::OwnCards() const {
    Cards all = loose;
    for (const Group& g : groups) all.insert(all.end(), g.cards.begin(), g.cards.end());
    return all;
}

int SeatView::OwnPoints() const {
    int points = HandPoints(loose);
    for (const Group& g : groups) points += HandPoints(g.cards);
    return points;
}

// Marks every card the seat can see (own loose and grouped cards, every discard pile, every table
// meld) in a 64-bit mask, then returns the pack's cards whose bit is not set.
Cards SeatView::Unseen() const {
    std::uint64_t seen = 0;
    auto mark = [&seen](std::span<const Card> cards) {
        for (Card c : cards) {
            const int bit = CardBit(c);
            if (bit >= 0) seen |= std::uint64_t{1} << bit;
        }
    };
    mark(loose);
    for (const Group& g : groups) mark(g.cards);
    for (const Cards& pile : discards) mark(pile);
    for (const TableMeld& m : melds) mark(m.cards);
    Cards out;
    for (Card c : FullPack()) {
        if (!(seen & (std::uint64_t{1} << CardBit(c)))) out.push_back(c);
    }
    return out;
}

void ViewOf(const RoundState& round, int seat, SeatView& v) {
    v.seat = seat;
    v.firstSeat = round.firstSeat;
    v.turn = round.turn;
    v.phase = round.phase;
    v.turnHadMeld = round.turnHadMeld;
    // A seat outside 0..kSeats-1 gets no own cards but still gets all the public state and counts.
    if (seat >= 0 && seat < kSeats) {
        v.loose = round.hands[seat].loose;
        v.groups = round.hands[seat].groups;
    } else {
        v.loose.clear();
        v.groups.clear();
    }
    for (int s = 0; s < kSeats; ++s) v.cardCounts[s] = round.hands[s].CardCount();
    v.stockSize = static_cast<int>(round.stock.size());
    v.discards = round.discards;
    v.melds = round.melds;
    v.blocked = round.blocked;
    v.fightCaller = round.fightCaller;
    v.fight = round.fight;
    for (int s = 0; s < kSeats; ++s) {
        // Another seat's declined fight answer is shown as still pending, so a view never reveals
        // that decline.
        if (s != seat && v.fight[s] == FightRole::Declined) v.fight[s] = FightRole::Pending;
    }
}

SeatView ViewOf(const RoundState& round, int seat) {
    SeatView v;
    ViewOf(round, seat, v);
    return v;
}

RoundState SampleRound(const SeatView& v, Rng& rng, const std::array<const HandWeights*, kSeats>& weights) {
    RoundState r;
    r.firstSeat = v.firstSeat;
    r.turn = v.turn;
    r.phase = v.phase;
    r.turnHadMeld = v.turnHadMeld;
    r.discards = v.discards;
    r.melds = v.melds;
    r.blocked = v.blocked;
    r.fightCaller = v.fightCaller;
    r.fight = v.fight;
    // Starts new meld ids one past the highest on the table, so melds made in the sampled round
    // never reuse an id.
    for (const TableMeld& m : v.melds) r.nextMeldId = std::max<std::uint8_t>(r.nextMeldId, m.id + 1);
    Cards hidden = v.Unseen();
    for (int s = 0; s < kSeats; ++s) {
        if (s == v.seat) {
            r.hands[s].loose = v.loose;
            r.hands[s].groups = v.groups;
            continue;
        }
        // The count is clamped to 0..hidden.size(): a count of 5 with 3 hidden cards draws 3.
        const std::size_t n = std::min<std::size_t>(std::max(v.cardCounts[s], 0), hidden.size());
        Cards& hand = r.hands[s].loose;
        if (weights[s] == nullptr) {
            // n uniform draws without replacement.
            for (std::size_t i = 0; i < n; ++i) {
                // A partial Fisher-Yates shuffle: after step i, positions 0..i hold a uniform pick
                // without replacement.
                const std::size_t j = i + rng.Below(static_cast<std::uint32_t>(hidden.size() - i));
                std::swap(hidden[i], hidden[j]);
            }
        } else {
            // Weighted draws without replacement: the n largest keys u^(1/w).
            std::vector<std::pair<double, Card>> keyed;
            keyed.reserve(hidden.size());
            for (Card c : hidden) {
                // The half offset keeps u strictly above zero and below one, so log(u) is finite
                // and negative.
                const double u = (static_cast<double>(rng.Next() >> 11) + 0.5) / 9007199254740992.0;
                const double w = std::max((*weights[s])[CardBit(c)], 1e-6);
                // log(u)/w orders cards the same way as u^(1/w), since log is increasing; a larger
                // weight pulls the key toward zero, so that card is more likely among the n
                // largest. The 1e-6 floor keeps w from being zero.
                keyed.push_back({std::log(u) / w, c});
            }
            std::partial_sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(n), keyed.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
            // Writes the whole ordering back, so the first n are this seat's draws and the rest
            // stay for later seats and the stock.
            for (std::size_t i = 0; i < hidden.size(); ++i) hidden[i] = keyed[i].second;
        }
        hand.assign(hidden.begin(), hidden.begin() + static_cast<std::ptrdiff_t>(n));
        hidden.erase(hidden.begin(), hidden.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Shuffle(hidden, rng);
    r.stock = std::move(hidden);
    return r;
}

// Every list is hashed with its length first, so the same cards split differently between lists
// give different input.
std::uint64_t ViewHash(const SeatView& v) {
    // FNV-1a over everything the view holds.
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](std::uint64_t x) {
        h ^= x;
        h *= 0x100000001B3ull;
    };
    auto addCards = [&](std::span<const Card> cards) {
        add(cards.size());
        for (Card c : cards) add(static_cast<std::uint64_t>(CardBit(c) + 1));
    };
    add(static_cast<std::uint64_t>(v.seat));
    add(static_cast<std::uint64_t>(v.firstSeat));
    add(static_cast<std::uint64_t>(v.turn));
    add(static_cast<std::uint64_t>(v.phase));
    add(v.turnHadMeld);
    addCards(v.loose);
    for (const Group& g : v.groups) {
        add(static_cast<std::uint64_t>(g.id));
        addCards(g.cards);
    }
    for (int s = 0; s < kSeats; ++s) {
        add(static_cast<std::uint64_t>(v.cardCounts[s]));
        addCards(v.discards[s]);
        add(v.blocked[s]);
        add(static_cast<std::uint64_t>(v.fight[s]));
    }
    add(static_cast<std::uint64_t>(v.stockSize));
    for (const TableMeld& m : v.melds) {
        add(m.id);
        add(static_cast<std::uint64_t>(m.owner));
        addCards(m.cards);
    }
    add(static_cast<std::uint64_t>(v.fightCaller + 1));
    return h;
}

}  // namespace game
