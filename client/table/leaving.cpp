#include "table/leaving.h"

#include "core/screen.h"
#include "platform/clock.h"
#include "table/model.h"

namespace table {

bool HoldHomeForRoundEnd() {
    TableModel& m = Model();
    if (core::Screen().CurrentState != core::kScreenTable) return false;
    const std::uint64_t now = platform::TicksMs();
    const bool panel = m.resultsUntil != 0 && now <= m.resultsUntil;
    if (!panel && !m.revealActive) return false;
    // The panel shows out its time; the revealed hands show after it (or from now, when
    // the panel is already gone).
    const std::uint64_t handsFrom = panel ? m.resultsUntil : now;
    m.homeAt = m.revealActive ? handsFrom + kRevealedHandsHoldMs : handsFrom;
    return true;
}

bool IsHomeHeld() { return Model().homeAt != 0; }

bool TakeHeldHome(bool go) {
    TableModel& m = Model();
    if (m.homeAt == 0) return false;
    if (!go && static_cast<std::uint64_t>(platform::TicksMs()) < m.homeAt) return false;
    m.homeAt = 0;
    return true;
}

}  // namespace table
