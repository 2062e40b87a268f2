// Round settlement: what each loser pays the winner by category, the house's cut,
// and every seat's change of balance. docs/rules.md has the table.
#pragma once

#include <array>
#include <cstdint>

#include "game/engine.h"

namespace game {

// The amounts one loser pays, in eCoins, by category (all 0 for the winner).
struct Categories {
    std::int64_t base = 0;
    std::int64_t quadra = 0;
    std::int64_t royal = 0;
    std::int64_t ace = 0;
    std::int64_t king = 0;
    std::int64_t joker = 0;
    std::int64_t fight = 0;
    std::int64_t burned = 0;
    std::int64_t Total() const { return base + quadra + royal + ace + king + joker + fight + burned; }
    friend bool operator==(const Categories&, const Categories&) = default;
};

struct SeatScore {
    int cards = 0;            // cards the seat still held
    int points = 0;           // their hand points
    bool burned = false;
    Categories paid;          // what this seat paid (a loser), after the balance cap
    std::int64_t delta = 0;   // change of this seat's balance
};

// One round's settlement: the server applies every delta and the house's cut in
// one transaction. The deltas and the cut add up to 0.
struct Settlement {
    int winner = -1;
    EndKind end = EndKind::None;
    bool sagasa = false;
    std::int64_t stake = 0;
    std::array<SeatScore, kSeats> seats{};
    std::int64_t house = 0;   // the house's cut (kept by the house account)
    std::int64_t Sum() const;  // deltas plus the cut: always 0
};

// The settlement of an ended round at a table of the given stake, with each seat's
// balance before it (a loser pays at most its balance).
Settlement Settle(const RoundState& state, std::int64_t stake, const std::array<std::int64_t, kSeats>& balances);

}  // namespace game
