// What one seat may see of a round: the only thing a bot's decision is handed.
//
// A player sees its own cards, every meld, every discard pile (a click peeks at a
// whole pile), how many cards each seat holds, how many are left in the stock, who
// is blocked, whose turn it is and how a fight stands. It never sees another seat's
// cards or the stock's order. SeatView holds exactly that and nothing more: two rounds
// that differ only in what this seat cannot see give equal views, so a decision that
// takes a SeatView cannot read a hidden card, not even by mistake.
//
//   ViewOf        the view of a seat, built from the round (the one place that reads it)
//   SampleRound   a whole round consistent with a view: the hidden cards dealt at random,
//                 for a bot that plays possible futures out
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/cards.h"
#include "game/engine.h"
#include "game/rules.h"

namespace game {

struct SeatView {
    int seat = 0;                               // whose view it is
    int firstSeat = 0;                          // who opened the round
    int turn = 0;
    Phase phase = Phase::Draw;
    bool turnHadMeld = false;                   // the turn seat had a meld when its turn began
    Cards loose;                                // the seat's own loose cards, in its order
    std::vector<Group> groups;                  // and its own groups
    std::array<int, kSeats> cardCounts{};       // cards each seat holds
    int stockSize = 0;
    std::array<Cards, kSeats> discards;         // every pile, whole (the top is the last)
    std::vector<TableMeld> melds;
    std::array<bool, kSeats> blocked{};
    int fightCaller = -1;
    // How the fight stands as the table shows it: another seat that let the call pass
    // still shows as Pending (only an answer is announced).
    std::array<FightRole, kSeats> fight{};

    bool HasMeld(int s) const;
    Cards OwnCards() const;                     // loose, then each group's cards
    int OwnPoints() const;
    // The cards this seat cannot see: the other hands and the stock, in pack order.
    Cards Unseen() const;
    friend bool operator==(const SeatView&, const SeatView&) = default;
};

SeatView ViewOf(const RoundState& round, int seat);
// The same into a view kept for the purpose (its storage is reused: for play-outs).
void ViewOf(const RoundState& round, int seat, SeatView& into);

// A round that looks exactly like the view from its seat: the view's own cards, melds,
// piles and counts, and the cards it cannot see dealt at random to the other hands
// (their counts kept) and the stock. With weights for seat s, a card goes to its hand
// with the weight of the card's CardBit (players keep some cards and throw others);
// without, every hidden card is as likely.
using HandWeights = std::array<double, kPackSize>;
RoundState SampleRound(const SeatView& view, Rng& rng, const std::array<const HandWeights*, kSeats>& weights = {});

// A number that depends on the view alone (to seed a bot's own randomness from what
// it sees, never from what it cannot).
std::uint64_t ViewHash(const SeatView& view);

}  // namespace game
