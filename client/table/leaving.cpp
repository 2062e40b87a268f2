#include "table/leaving.h"

#include "core/screen.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "platform/clock.h"
#include "table/model.h"
#include "table/table.h"

namespace table {

bool HoldHomeForRoundEnd() {
    TableModel& m = Model();
    if (core::Screen().CurrentState != core::kScreenTable) return false;
    // Only a result still on show holds the trip home: between rounds, once the panel's
    // time is over, the player has seen the round's end already.
    const std::uint64_t now = table::NowMs();
    if (m.resultsUntil == 0 || now > m.resultsUntil) return false;
    // The panel shows out its time, then the revealed hands (when the round revealed any).
    m.homeAt = m.revealActive ? m.resultsUntil + kRevealedHandsHoldMs : m.resultsUntil;
    return true;
}

void NoteAskedToLeave() {
    if (core::Screen().CurrentState != core::kScreenTable || !RoundInPlay()) return;
    TableModel& m = Model();
    m.leaving = true;
    m.turnCueUntil = 0;
    // The fight button goes with its Button: a click where it stood does nothing.
    m.fightButtonVisible = false;
    if (gfx::Sprite* fight = gfx::FindSprite(gfx::kSpriteFightButton)) fight->visible = false;
}

bool IsHomeHeld() { return Model().homeAt != 0; }

bool TakeHeldHome(bool go) {
    TableModel& m = Model();
    if (m.homeAt == 0) return false;
    if (!go && static_cast<std::uint64_t>(table::NowMs()) < m.homeAt) return false;
    m.homeAt = 0;
    return true;
}

}  // namespace table
