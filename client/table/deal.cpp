// Cards from the stock: packet F3/00 queues a face-down card for a seat, and every
// frame flies the first queued card to its seat. A local card joins the hand when it
// lands; each landed card of the initial deal takes one off the stock, and every 36
// of them the deal is reported as shown.
#include "gfx/button.h"
#include "gfx/sound.h"
#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "table/events.h"
#include "table/layout.h"
#include "wire/frame.h"

namespace table {
namespace {

constexpr float kDealSpeed = 50.0f;          // units per frame of an initial-deal card
constexpr float kDrawSpeed = 30.0f;          // units per frame of a card drawn in play
constexpr float kSideRotation = 90.0f;       // a right seat's card flies turned (left: the negative)
constexpr std::uint8_t kDealReportEvery = 36;   // initial-deal landings per report

}  // namespace

void OnCardFromStock(const wire::FrameReader& f) {
    using namespace net::rx::card_from_stock;
    std::uint8_t seat = 0, kind = 0, suit = 0, rank = 0;
    if (!f.U8(kSeat, seat) || seat >= kSeatCount || !f.U8(kKind, kind) || !f.U8(kCard, suit) ||
        !f.U8(kCard + 1, rank)) {
        return;
    }
    TableModel& m = Model();
    // The first cards of a deal start a round: nothing picked in the last one carries over.
    // And the last round's result goes.
    if (kind == kInitialDeal) {
        ClearRoundPick();
        m.resultsOpen = false;
    }
    if (m.dealQueue.size() >= kMaxDealQueue) return;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    FlyingCard c;
    c.seat = seat;
    c.card = Card{suit, rank};
    c.kind = kind;
    c.x = t.x;
    c.y = t.y;
    const Point target = SeatAnchor(seat);
    c.targetX = target.x;
    c.targetY = target.y;
    switch (SideOf(seat)) {
        case SeatSide::Right: c.rotation = kSideRotation; break;
        case SeatSide::Left: c.rotation = -kSideRotation; break;
        case SeatSide::Local:
        case SeatSide::None: c.rotation = 0.0f; break;
    }
    c.dirX = DirTo(c.x, c.targetX);
    c.dirY = DirTo(c.y, c.targetY);
    m.dealQueue.push_back(c);
    if (kind != kInitialDeal) {
        gfx::Buttons().clear();
        gfx::PlaySound(gfx::SoundSlot::Draw);
    }
}

void DrawFlyingCards() {
    TableModel& m = Model();
    if (m.revealActive || m.dealQueue.empty()) return;
    FlyingCard& c = m.dealQueue.front();
    gfx::DrawSprite(gfx::kSpriteFaceDownCard, c.x, c.y, 0.0f, kTableState, gfx::kCursorNo, gfx::kActionNone, kOpaque,
                    std::nullopt, c.rotation);
    const float speed = c.kind == net::rx::card_from_stock::kInitialDeal ? kDealSpeed : kDrawSpeed;
    const bool movedX = SlideAxis(c.x, c.targetX, c.dirX, speed);
    const bool movedY = SlideAxis(c.y, c.targetY, c.dirY, speed);
    if (movedX || movedY) return;

    const FlyingCard landed = c;
    const bool initialDeal = landed.kind == net::rx::card_from_stock::kInitialDeal;
    if (static_cast<std::int32_t>(landed.seat) == m.localSeat && landed.card.suit != kSuitNone &&
        m.hand.size() < kMaxHeldCards && TableRoom() > 0) {
        m.hand.push_back(landed.card);
        if (landed.kind == 0) m.seats[landed.seat].lastDrawn = landed.card;
        else if (initialDeal) gfx::PlaySound(gfx::SoundSlot::Draw);
    }
    m.dealQueue.erase(m.dealQueue.begin());
    if (initialDeal) {
        // A stock count told while this card flew has left it out already.
        if (m.landingsCounted > 0) m.landingsCounted -= 1;
        else m.stockCount -= 1;
        m.dealtCount += 1;
    }
    if (m.dealtCount >= kDealReportEvery) {
        m.dealtCount = 0;
        Send(net::BuildDealDone());
    }
}

}  // namespace table
