// Table entry points whose real bodies come with the table drawing and the table
// plays. Until then a play packet is accepted and changes nothing, and the table
// screen shows only the notices. Each function leaves this file when its body lands.
#include "screens/notices.h"
#include "table/actions.h"
#include "table/events.h"
#include "table/table_frame.h"

namespace table {

// Until the table drawing lands the table screen shows only the notices.
void DrawTableFrame() { screens::DrawNotices(); }

// -- table plays: slides, sounds and reports come with the table events --
void OnCardFromStock(const wire::FrameReader&) {}
void OnDiscard(const wire::FrameReader&) {}
void OnMeldWithDiscard(const wire::FrameReader&) {}
void OnMeldFromHand(const wire::FrameReader&) {}
void OnLayOff(const wire::FrameReader&) {}
void OnGroup(const wire::FrameReader&) {}
void OnUngroup(const wire::FrameReader&) {}
void OnFight(const wire::FrameReader&) {}
void OnFightConditional(const wire::FrameReader&) {}
void OnPlayBanner(const wire::FrameReader&) {}

// -- table actions: requests and local effects come with the table plays --
bool IsTableAction(std::uint8_t code) {
    return (code >= kActTable && code <= kActMeldSeat0 + 2) || code == kActGroupCard ||
           (code >= kActHandCard0 && code <= kActHandCardLast) || code == kActGroupButton ||
           code == kActUngroupButton || code == kActFightButton;
}
bool DropDraggedCard() { return false; }
void PressHandCard(gfx::Sprite&, std::int32_t, std::int32_t) {}
void RunTableAction(std::uint8_t, gfx::Sprite&) {}

}  // namespace table
