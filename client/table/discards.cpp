// The discard piles: packet F3/01 puts a card on a seat's pile, and every frame
// slides each pile card to its resting point and reports it once when it is there.
#include "gfx/sound.h"
#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "table/actions.h"
#include "table/card.h"
#include "table/events.h"
#include "table/layout.h"
#include "wire/frame.h"

namespace table {
namespace {

constexpr double kPileSideDivisor = 3.5;   // a side pile lies Wt / 3.5 from the table's centre
constexpr float kRightPileRise = 3.0f;     // the right seat's pile lies Ht / 3 above the centre

// Where a seat's discards start and come to rest: every discard of a seat has the
// same target, so a pile is a stack.
struct PilePath {
    Point start;
    Point target;
};

PilePath PilePathOf(std::int32_t seat) {
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const float ch = TableCardSize().h;
    const float side = static_cast<float>(table.w / kPileSideDivisor);
    PilePath p;
    p.start = SeatAnchor(seat);
    switch (SideOf(seat)) {
        case SeatSide::Local: p.target = {t.x + side, t.y + table.h * 0.5f - ch}; break;
        case SeatSide::Right: p.target = {t.x, t.y - table.h / kRightPileRise}; break;
        case SeatSide::Left: p.target = {t.x - side, t.y + table.h * 0.5f - ch}; break;
        case SeatSide::None: p.target = {}; break;
    }
    return p;
}

}  // namespace

Point PileRestOf(std::int32_t seat) { return PilePathOf(seat).target; }

void OnDiscard(const wire::FrameReader& f) {
    using namespace net::rx::discard;
    std::uint8_t seat = 0, tag = 0, suit = 0, rank = 0;
    if (!f.U8(kSeat, seat) || seat >= kSeatCount || !f.U8(kTag, tag) || !f.U8(kCard, suit) ||
        !f.U8(kCard + 1, rank)) {
        return;
    }
    TableModel& m = Model();
    std::vector<DiscardCard>& pile = m.seats[seat].discards;
    if (pile.size() >= kMaxDiscards) return;
    if (FitOnTable(seat, {Card{suit, rank}}).empty()) return;
    PilePath path = PilePathOf(seat);
    if (m.resumeMode) path.start = path.target;
    DiscardCard d;
    d.tag = tag;
    d.card = Card{suit, rank};
    d.x = path.start.x;
    d.y = path.start.y;
    d.targetX = path.target.x;
    d.targetY = path.target.y;
    d.dirX = DirTo(d.x, d.targetX);
    d.dirY = DirTo(d.y, d.targetY);
    pile.push_back(d);
    if (static_cast<std::int32_t>(seat) == m.localSeat) {
        ClearLocalPick();
        const Card played[] = {d.card};
        RemoveFromHand(played);
        // No report here: the landing reports.
    }
    gfx::PlaySound(gfx::SoundSlot::Down);
}

void DrawDiscardPiles() {
    TableModel& m = Model();
    if (m.revealActive) return;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        for (DiscardCard& d : m.seats[seat].discards) {
            gfx::Sprite* s = gfx::DrawSprite(CardSprite(d.card, CardSeries::Table), d.x, d.y, kTableState,
                                             gfx::kCursorHand, static_cast<std::uint8_t>(kActDiscardSeat0 + seat),
                                             kOpaque);
            if (s != nullptr) {
                gfx::MarkDrawnOnTop(s);
                s->card = d.card;
                if (s->tintOn) s->tintReset = true;
            }
            const bool movedX = SlideAxis(d.x, d.targetX, d.dirX, kSlideStep);
            const bool movedY = SlideAxis(d.y, d.targetY, d.dirY, kSlideStep);
            if (!movedX && !movedY && d.settled == 0) {
                d.settled = 1;
                Report();
            }
        }
    }
}

}  // namespace table
