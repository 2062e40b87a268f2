/*
 * Turns an ended round into money. Each loser pays the winner a stake multiple per category, and
 * every category is capped by what is left of that loser's balance. The house then takes a
 * percentage of the total collected, and the winner receives the rest. The winner's delta is
 * collected minus the cut, and each loser's delta is minus its payments, so Sum comes to 0 for
 * every settlement Settle returns.
 */
#include "game/scoring.h"

#include <algorithm>

#include "game/meld.h"

namespace game {

std::int64_t Settlement::Sum() const {
    std::int64_t sum = house;
    for (const SeatScore& s : seats) sum += s.delta;
    return sum;
}

namespace {

int CountRank(const Cards& cards, std::uint8_t rank) {
    return static_cast<int>(
        std::count_if(cards.begin(), cards.end(), [rank](Card c) { return !c.IsJoker() && c.rank == rank; }));
}

int CountJokers(const Cards& cards) {
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [](Card c) { return c.IsJoker(); }));
}

// Takes what fits under the balance left, category by category.
std::int64_t Cap(std::int64_t want, std::int64_t& left) {
    // Pays min(want, left) and never goes below 0, even if left or want is negative. For example,
    // want 30 with 20 left pays 20 and leaves 0, so every later category for that loser pays 0.
    const std::int64_t paid = std::clamp<std::int64_t>(want, 0, std::max<std::int64_t>(left, 0));
    left -= paid;
    return paid;
}

}  // namespace

Settlement Settle(const RoundState& state, std::int64_t stake, const std::array<std::int64_t, kSeats>& balances) {
    Settlement out;
    out.winner = state.winner;
    out.end = state.end;
    out.sagasa = state.sagasa;
    out.stake = stake;
    // A round that is not over, or that has no valid winner, settles to all zeros, which still
    // sums to 0.
    if (state.phase != Phase::Over || state.winner < 0 || state.winner >= kSeats) return out;

    int quadras = 0, royals = 0;
    for (const TableMeld& m : state.melds) {
        if (m.owner != state.winner) continue;
        quadras += IsQuadra(m.cards) ? 1 : 0;
        royals += IsRoyal(m.cards) ? 1 : 0;
    }
    // A Hit with sagasa is worth 3 stakes, a plain Hit 2, and any other end 1. At stake 5, a plain
    // Hit makes base want 10.
    const int baseStakes = state.end == EndKind::Hit ? (state.sagasa ? kSagasaStakes : kHitStakes) : kBaseStakes;

    std::int64_t collected = 0;
    for (int seat = 0; seat < kSeats; ++seat) {
        SeatScore& sc = out.seats[seat];
        const Cards held = state.hands[seat].AllCards();
        sc.cards = static_cast<int>(held.size());
        sc.points = HandPoints(held);
        if (seat == state.winner) continue;
        sc.burned = state.end == EndKind::Fight ? state.fight[seat] == FightRole::Burned : !state.HasMeld(seat);
        const bool lostFight = state.end == EndKind::Fight &&
                               (state.fight[seat] == FightRole::Caller || state.fight[seat] == FightRole::Answered);
        std::int64_t left = balances[seat];
        Categories& c = sc.paid;
        // The order of these calls is the priority: base is taken first and burned last. With
        // stake 5, a Hit and balance 12, base wants 10 and gets it, then one ace wants 5 and gets
        // only 2.
        c.base = Cap(stake * baseStakes, left);
        c.quadra = Cap(stake * kQuadraStakes * quadras, left);
        c.royal = Cap(stake * kRoyalStakes * royals, left);
        c.ace = Cap(stake * kAceStakes * CountRank(held, kRankAce), left);
        c.king = Cap(stake * kKingStakes * CountRank(held, kRankKing), left);
        c.joker = Cap(stake * kJokerStakes * CountJokers(held), left);
        c.fight = Cap(lostFight ? stake * kFightStakes : 0, left);
        c.burned = Cap(sc.burned ? stake * kBurnedStakes : 0, left);
        sc.delta = -c.Total();
        collected += c.Total();
    }
    // Integer division rounds the cut down: 39 collected gives a cut of 1 and leaves the winner
    // 38.
    out.house = collected * kHouseCutPercent / 100;
    out.seats[state.winner].delta = collected - out.house;
    return out;
}

}  // namespace game
