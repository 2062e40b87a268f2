// Leaving the table after a round's end has been shown.
//
// The server sends the player home the moment a round it asked to leave is settled,
// right after the round's result and the revealed hands. Gone home at once, the player
// would never see what the round cost. So a go-home that arrives within 7.5 s of the
// round's result waits at the table: the result panel until then, then the revealed
// hands for kRevealedHandsHoldMs, then home. The way-out button goes home at once
// meanwhile. All on the main thread, like the rest of the table.
#pragma once

#include <cstdint>

namespace table {

inline constexpr std::uint32_t kRevealedHandsHoldMs = 4000;   // the revealed hands show this long before home

// The player asks to leave: during a round the server plays the seat to the round's end,
// so from now on the table prompts no turn (no rim, no "Your turn", no fight button, no
// turn sound). Between rounds (or away from the table) it changes nothing.
void NoteAskedToLeave();

// A go-home has arrived: true when the table holds it back, because the round's result
// is on show (the caller then stays); false when it may go now.
bool HoldHomeForRoundEnd();

// Whether a go-home is being held back.
bool IsHomeHeld();

// True once when a held-back go-home is due (its time has come, or go is set: the player
// asked to go); the hold is over then and the caller goes home.
bool TakeHeldHome(bool go = false);

}  // namespace table
