// Where a seat's melds lie: a pure layout, from the seat's side, each meld's number of
// cards and whether it shows spread out, the part of the felt the seat may use, the
// boxes nothing may cover (piles, the stock, plates) and a table card's size, to one
// box per meld. Melds never cover each other nor a reserved box, and stay inside the
// seat's area and the window: when they do not all fit, the layout tries smaller
// cards, then folds every meld into a stack, then smaller stacks.
#pragma once

#include <cstddef>
#include <vector>

#include "table/model.h"

namespace table {

// A box on the canvas: left, top, width, height.
struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
};
// True when a and b share some area (boxes that only touch do not).
bool Overlaps(const Box& a, const Box& b);
// True when inner lies inside outer (edges may touch).
bool Contains(const Box& outer, const Box& inner);

struct MeldLayoutIn {
    SeatSide side = SeatSide::Local;   // Local: rows from the area's bottom up; Left, Right: columns from that edge in
    std::vector<std::size_t> cards;    // each meld's number of cards, in the order laid
    std::vector<bool> open;            // each meld shown spread out (else folded into a stack); missing = folded
    Box area;                          // the part of the felt this seat's melds may use
    std::vector<Box> reserved;         // what no meld may cover
    float window_w = 0.0f;             // the canvas: every box stays inside it
    float window_h = 0.0f;
    float cardW = 0.0f;                // an upright table card's drawn size
    float cardH = 0.0f;
};

struct MeldSpot {
    Box box;             // what the meld covers; empty when it found no room (see MeldLayout::fits)
    float scale = 1.0f;  // drawn card size over the full one
    float step = 0.0f;   // between neighbouring card centres along the meld; 0: folded into a stack
};

struct MeldLayout {
    std::vector<MeldSpot> spots;   // one per meld
    bool fits = true;              // false: some meld found no room at all and is not shown
};

// A spread meld's cards lie this share of a card's width apart (every card's corner shows).
inline constexpr float kMeldFanStep = 0.45f;

MeldLayout LayOutMelds(const MeldLayoutIn& in);

// The centre of card i of a meld at spot, for a seat on side: along its row (Local)
// or down its column (Left, Right; the cards lie turned).
Point MeldCardCentre(const MeldSpot& spot, SeatSide side, std::size_t i, float cardW);

}  // namespace table
