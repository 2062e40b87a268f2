// The order a meld's cards are shown in: a run by rank, each joker in the place it
// stands for; a set by suit (clubs, diamonds, hearts, spades), its jokers last.
// Cards that form neither keep the order they came in (the server is the judge).
#pragma once

#include <span>
#include <vector>

#include "table/card.h"

namespace table {

// The cards in the order they are shown; the same cards, only moved.
std::vector<Card> ShownOrder(std::span<const Card> cards);

}  // namespace table
