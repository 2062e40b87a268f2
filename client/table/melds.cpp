// Melds: packets F3/02 (a meld with a taken discard), F3/03 (a meld from the hand)
// and F3/04 (a lay-off) lay cards out in a seat's area; every frame turns the side
// seats' cards, slides them to their spread-out places and, 2.5 s after they came to
// rest, draws each meld as one stack in the seat's compact row.
#include <algorithm>

#include "gfx/draw.h"
#include "gfx/sound.h"
#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "platform/clock.h"
#include "table/actions.h"
#include "table/card.h"
#include "table/events.h"
#include "table/layout.h"
#include "wire/frame.h"

namespace table {
namespace {

constexpr std::size_t kCardBytes = 2;          // a card pair: suit, rank
constexpr float kStep = 1.1f;                  // a meld's cards lie 1.1 card widths apart
constexpr float kSideInset = 1.8f;             // a side seat's melds lie 1.8 card widths in from the table's edge
constexpr float kSideTurn = 90.0f;             // degrees a right seat's card turns (left: the negative)
constexpr float kTurnPerFrame = 2.0f;          // degrees per frame
constexpr std::uint32_t kCollapseAfterMs = 2500;   // a meld at rest shows spread out this long
constexpr float kColumnRise = 1.5f;            // a side seat's compact column: nm * cw * 1.1 / 1.5 above the anchor

// The layout of card i of a meld of n cards owned by seat s (targets, turn, anchor).
struct MeldPlace {
    Point target;
    float pendingRotation = 0.0f;
    Point anchor;
};

MeldPlace PlaceInMeld(std::int32_t owner, std::size_t i, std::size_t n, bool takenDiscard) {
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const Size card = TableCardSize();
    const float cw = card.w;
    const float fi = static_cast<float>(i);
    const float fn = static_cast<float>(n);
    MeldPlace p;
    const float sideY = fn * cw * 0.5f + t.y - cw - fi * cw * kStep;
    switch (SideOf(owner)) {
        case SeatSide::Local: {
            const float bottom = Model().tableBottomY - card.h;
            p.target = {t.x - fn * cw * 0.5f + cw * 0.5f + fi * cw * kStep, bottom};
            p.anchor = {t.x, bottom};
            break;
        }
        case SeatSide::Right:
        case SeatSide::Left: {
            const bool right = SideOf(owner) == SeatSide::Right;
            const float x = right ? t.x + table.w * 0.5f - cw * kSideInset : t.x - table.w * 0.5f + cw * kSideInset;
            p.target = {x, sideY};
            p.pendingRotation = right ? kSideTurn : -kSideTurn;
            p.anchor = {x, takenDiscard ? t.y - cw : t.y};
            break;
        }
        case SeatSide::None: break;
    }
    return p;
}

MeldCard NewMeldCard(std::int32_t owner, std::uint8_t meldId, Card c, Point start, const MeldPlace& place) {
    MeldCard mc;
    mc.owner = static_cast<std::uint8_t>(owner);
    mc.meldId = meldId;
    mc.card = c;
    mc.x = start.x;
    mc.y = start.y;
    mc.targetX = place.target.x;
    mc.targetY = place.target.y;
    mc.dirX = DirTo(mc.x, mc.targetX);
    mc.dirY = DirTo(mc.y, mc.targetY);
    mc.pendingRotation = place.pendingRotation;
    mc.anchorX = place.anchor.x;
    mc.anchorY = place.anchor.y;
    return mc;
}

// The n card pairs from offset (the dispatcher has checked the frame holds them).
std::vector<Card> CardPairs(const wire::FrameReader& f, std::size_t offset, std::size_t n) {
    std::vector<Card> cards;
    cards.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Card c;
        if (!f.U8(offset + i * kCardBytes, c.suit) || !f.U8(offset + i * kCardBytes + 1, c.rank)) break;
        cards.push_back(c);
    }
    return cards;
}

// Where the compact stacks' centres may lie: a card's length inside the table
// picture, so a long row or column stays on the felt and off the name plates.
struct Felt {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

Felt FeltOf() {
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const float inset = TableCardSize().h;
    return {t.x - table.w * 0.5f + inset, t.x + table.w * 0.5f - inset, t.y - table.h * 0.5f + inset,
            t.y + table.h * 0.5f - inset};
}

// Stack fm of nm in a compact row: first + dir * fm * step while the whole row fits
// between lo and hi; a row that would not fit is squeezed (a smaller step) and moved
// inside them.
float CompactPlace(float first, float step, float dir, float nm, float fm, float lo, float hi) {
    const float span = (nm - 1.0f) * step;
    const float from = dir > 0.0f ? first : first - span;   // the row's lowest centre
    if (nm <= 1.0f || (from >= lo && from + span <= hi) || hi <= lo) return first + dir * fm * step;
    const float squeezed = std::min(step, (hi - lo) / (nm - 1.0f));
    const float length = (nm - 1.0f) * squeezed;
    const float low = std::clamp(dir > 0.0f ? first : first - length, lo, hi - length);
    return dir > 0.0f ? low + fm * squeezed : low + length - fm * squeezed;
}

void FinishLocalPlay(std::int32_t seat, const std::vector<Card>& cards) {
    if (seat != Model().localSeat) return;
    ClearLocalPick();
    RemoveFromHand(cards);
    Report();
}

}  // namespace

void OnMeldWithDiscard(const wire::FrameReader& f) {
    using namespace net::rx::meld_with_discard;
    std::uint8_t meldId = 0, seat = 0, giver = 0, count = 0;
    Card taken;
    if (!f.U8(kMeldId, meldId) || !f.U8(kSeat, seat) || !f.U8(kGiver, giver) || !f.U8(kTaken, taken.suit) ||
        !f.U8(kTaken + 1, taken.rank) || !f.U8(kCount, count) || seat >= kSeatCount || giver >= kSeatCount) {
        return;
    }
    TableModel& m = Model();
    std::vector<Meld>& melds = m.seats[seat].melds;
    if (melds.size() >= kMaxMelds) return;
    const std::vector<Card> listed = CardPairs(f, kCards, std::min<std::size_t>(count, kMaxMeldCards));

    // The taken card leaves the pile and starts where it lay.
    std::vector<DiscardCard>& pile = m.seats[giver].discards;
    bool found = false;
    Point takenAt;
    for (auto it = pile.begin(); it != pile.end(); ++it) {
        if (it->card == taken) {
            takenAt = {it->x, it->y};
            pile.erase(it);
            found = true;
            break;
        }
    }
    const std::vector<Card> cards = FitOnTable(seat, listed);
    const Point anchor = SeatAnchor(seat);
    Meld meld;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Point start = found && cards[i] == taken ? takenAt : anchor;
        meld.push_back(NewMeldCard(seat, meldId, cards[i], start, PlaceInMeld(seat, i, cards.size(), true)));
    }
    melds.push_back(std::move(meld));
    FinishLocalPlay(seat, cards);
    gfx::PlaySound(gfx::SoundSlot::Chow);
}

void OnMeldFromHand(const wire::FrameReader& f) {
    using namespace net::rx::meld_from_hand;
    std::uint8_t meldId = 0, seat = 0, atOnce = 0, count = 0;
    if (!f.U8(kMeldId, meldId) || !f.U8(kSeat, seat) || !f.U8(kPlaceAtOnce, atOnce) || !f.U8(kCount, count) ||
        seat >= kSeatCount) {
        return;
    }
    TableModel& m = Model();
    std::vector<Meld>& melds = m.seats[seat].melds;
    if (melds.size() >= kMaxMelds) return;
    const std::vector<Card> cards =
        FitOnTable(seat, CardPairs(f, kCards, std::min<std::size_t>(count, kMaxMeldCards)));
    const bool inPlace = m.resumeMode || atOnce == 1;
    const Point anchor = SeatAnchor(seat);
    Meld meld;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const MeldPlace place = PlaceInMeld(seat, i, cards.size(), false);
        meld.push_back(NewMeldCard(seat, meldId, cards[i], inPlace ? place.target : anchor, place));
    }
    // An empty meld still takes its slot in the compact row.
    melds.push_back(std::move(meld));
    FinishLocalPlay(seat, cards);
    gfx::PlaySound(gfx::SoundSlot::Down);
}

void OnLayOff(const wire::FrameReader& f) {
    using namespace net::rx::lay_off;
    std::uint8_t meldId = 0, player = 0, owner = 0, count = 0;
    if (!f.U8(kMeldId, meldId) || !f.U8(kPlayer, player) || !f.U8(kOwner, owner) || !f.U8(kCount, count) ||
        player >= kSeatCount || owner >= kSeatCount || count == 0) {
        return;
    }
    TableModel& m = Model();
    std::vector<Meld>& melds = m.seats[owner].melds;
    // The meld spreads out again at once.
    for (Meld& meld : melds) {
        for (MeldCard& c : meld) {
            if (c.meldId != meldId) continue;
            c.collapseAt = 0;
            c.x = c.targetX;
            c.y = c.targetY;
        }
    }
    const std::vector<Card> cards = FitOnTable(player, CardPairs(f, kCards, count));
    Meld* target = nullptr;
    for (Meld& meld : melds) {
        if (std::any_of(meld.begin(), meld.end(), [&](const MeldCard& c) { return c.meldId == meldId; })) {
            target = &meld;
            break;
        }
    }
    if (target != nullptr) {
        const MeldCard first = *std::find_if(target->begin(), target->end(),
                                             [&](const MeldCard& c) { return c.meldId == meldId; });
        const float cw = TableCardSize().w;
        const bool localPlayer = SideOf(player) == SeatSide::Local;
        const Point start = SeatAnchor(player);
        for (std::size_t j = 0; j < cards.size() && target->size() < kMaxMeldCards; ++j) {
            const float fj = static_cast<float>(j);
            MeldCard mc = first;
            mc.collapseAt = 0;
            mc.card = cards[j];
            mc.x = start.x;
            mc.y = start.y;
            if (localPlayer) {
                mc.targetX = first.targetX - cw * 0.5f - fj * cw * 0.5f;
                mc.targetY = first.targetY;
            } else {
                mc.targetX = first.targetX;
                mc.targetY = first.targetY + cw * 0.5f + fj * cw * 0.5f;
            }
            mc.dirX = DirTo(mc.x, mc.targetX);
            mc.dirY = DirTo(mc.y, mc.targetY);
            target->push_back(mc);
        }
    }
    FinishLocalPlay(player, cards);
    gfx::PlaySound(gfx::SoundSlot::Block);
}

void DrawMelds() {
    TableModel& m = Model();
    if (m.revealActive) return;
    const float cw = TableCardSize().w;
    const Felt felt = FeltOf();
    const std::uint32_t now = platform::TicksMs();
    for (int seat = 0; seat < kSeatCount; ++seat) {
        std::vector<Meld>& melds = m.seats[seat].melds;
        const float nm = static_cast<float>(melds.size());
        for (std::size_t mi = 0; mi < melds.size(); ++mi) {
            const float fm = static_cast<float>(mi);
            for (MeldCard& c : melds[mi]) {
                if (c.pendingRotation < 0.0f) {
                    c.rotation -= kTurnPerFrame;
                    c.pendingRotation += kTurnPerFrame;
                } else if (c.pendingRotation > 0.0f) {
                    c.rotation += kTurnPerFrame;
                    c.pendingRotation -= kTurnPerFrame;
                }
                if (c.collapseAt != 0 && now <= c.collapseAt) gfx::RedrawAt(c.collapseAt + 1);
                if (c.collapseAt != 0 && now > c.collapseAt) {
                    if (SideOf(c.owner) == SeatSide::Local) {
                        const float first = c.anchorX - nm * cw * kStep * 0.5f + cw * 0.5f;
                        c.x = CompactPlace(first, cw * kStep, 1.0f, nm, fm, felt.left, felt.right);
                        c.y = c.anchorY;
                    } else {
                        c.x = c.anchorX;
                        const float first = nm * cw * kStep / kColumnRise + c.anchorY - cw;
                        c.y = CompactPlace(first, cw * kStep, -1.0f, nm, fm, felt.top, felt.bottom);
                    }
                }
                gfx::Sprite* s = gfx::DrawSprite(CardSprite(c.card, CardSeries::Table), c.x, c.y, 0.0f, kTableState,
                                                 gfx::kCursorHand, static_cast<std::uint8_t>(kActMeldSeat0 + seat),
                                                 kOpaque, std::nullopt, c.rotation);
                if (s != nullptr) {
                    gfx::MarkDrawnOnTop(s);
                    s->cardIndex = static_cast<std::int32_t>(mi);
                    s->cardTagA = c.meldId;
                    s->cardTagB = c.owner;
                    s->card = c.card;
                    if (s->tintOn) s->tintReset = true;
                }
                const bool movedX = SlideAxis(c.x, c.targetX, c.dirX, kSlideStep);
                const bool movedY = SlideAxis(c.y, c.targetY, c.dirY, kSlideStep);
                if (!movedX && !movedY && c.collapseAt == 0) c.collapseAt = now + kCollapseAfterMs;
            }
        }
    }
}

}  // namespace table
