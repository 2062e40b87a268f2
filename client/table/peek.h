// The peek overlay's two openers, for the table actions.
#pragma once

#include <cstdint>

namespace table {

// Shows a seat's discard pile for two seconds (not while the hands are revealed).
void PeekDiscards(std::int32_t seat);
// Shows every card of a seat's melds with this id for two seconds.
void PeekMeld(std::int32_t seat, std::int32_t meldId);

}  // namespace table
