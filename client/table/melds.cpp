// Melds: packets F3/02 (a meld with a taken discard), F3/03 (a meld from the hand)
// and F3/04 (a lay-off) lay cards out in a seat's area; every meld shows its cards in
// order (a run by rank, a set by suit). Every frame lays each seat's melds out in its
// part of the felt (table/meld_layout.h: never over another meld, a pile, the stock,
// a plate or the felt's edge), turns the side seats' cards and slides them to their
// places; 2.5 s after a meld came to rest it folds into one stack. A folded stack
// shows how many cards it holds, and the stack under the pointer shows its cards
// spread out beside it. With the "keep melds spread out" setting every meld stays
// fanned (each card's corner shows) while the seat's area has room for that.
#include <algorithm>
#include <cmath>
#include <optional>

#include "gfx/draw.h"
#include "gfx/sound.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "platform/clock.h"
#include "table/actions.h"
#include "table/card.h"
#include "table/events.h"
#include "table/layout.h"
#include "table/meld_layout.h"
#include "table/meld_order.h"
#include "wire/frame.h"
#include "table/table.h"

namespace table {
namespace {

constexpr std::size_t kCardBytes = 2;          // a card pair: suit, rank
constexpr float kSideTurn = 90.0f;             // degrees a right seat's card turns (left: the negative)
constexpr float kTurnPerFrame = 2.0f;          // degrees per frame
constexpr std::uint32_t kCollapseAfterMs = 2500;   // a meld at rest shows spread out this long
constexpr float kPeekStep = 0.6f;              // the cards of a folded meld under the pointer, spread beside it
constexpr float kTurnedFrom = 45.0f;           // a card turned further than this lies across
constexpr float kPeekGap = 12.0f;              // the spread stands this far from the stack
constexpr float kBadgeInset = 15.0f;           // a stack's count: this far inside its top right corner
constexpr int kPeekPad = 6;
constexpr std::size_t kMinMeldCards = 3;       // a meld from the hand takes three cards at least
constexpr SDL_Color kPeekBox{10, 10, 10, 200};

// How a new meld card of seat s starts: turned towards the seat's side, with the
// seat's anchor. Where it goes is the seat's meld layout (PlaceMeldsOf).
struct MeldPlace {
    float pendingRotation = 0.0f;
    Point anchor;
};

MeldPlace PlaceInMeld(std::int32_t owner, bool takenDiscard) {
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const float cw = TableCardSize().w;
    MeldPlace p;
    switch (SideOf(owner)) {
        case SeatSide::Local: p.anchor = {t.x, Model().tableBottomY - TableCardSize().h}; break;
        case SeatSide::Right:
        case SeatSide::Left: {
            const bool right = SideOf(owner) == SeatSide::Right;
            p.pendingRotation = right ? kSideTurn : -kSideTurn;
            p.anchor = {right ? t.x + table.w * 0.5f : t.x - table.w * 0.5f, takenDiscard ? t.y - cw : t.y};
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
    mc.targetX = start.x;   // until the layout places it
    mc.targetY = start.y;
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

// The felt's outline in the table picture (900 x 500): how far in from the picture's
// side the felt begins at a distance from its middle row, both in picture pixels.
// The felt begins kRim in from every side where its edge runs straight.
constexpr float kPictureW = 900.0f;
constexpr float kPictureH = 500.0f;
constexpr float kRim = 33.0f;
constexpr float kEdgeMargin = 6.0f;          // kept clear inside the felt's edge
struct EdgeSample {
    float fromMiddle;
    float inset;
};
constexpr EdgeSample kFeltEdge[] = {{0, 33},    {50, 36},   {100, 51},  {150, 84},  {170, 104},
                                    {190, 133}, {200, 153}, {210, 182}, {217, 220}};
constexpr int kEdgeSlices = 12;               // boxes per rounded corner
constexpr float kSideSplit = 0.1f;            // the side seats' areas end this share of Ht below the middle
constexpr float kBadgeRoom = 18.0f;           // half a count badge, around the stock's corner

float InsetAt(float fromMiddle) {
    for (std::size_t i = 1; i < std::size(kFeltEdge); ++i) {
        const EdgeSample a = kFeltEdge[i - 1], b = kFeltEdge[i];
        if (fromMiddle <= b.fromMiddle) {
            return a.inset + (b.inset - a.inset) * (fromMiddle - a.fromMiddle) / (b.fromMiddle - a.fromMiddle);
        }
    }
    return kFeltEdge[std::size(kFeltEdge) - 1].inset;
}

Box BoxAround(Point c, float w, float h) { return {c.x - w * 0.5f, c.y - h * 0.5f, w, h}; }

Box SpriteBox(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr) return {};
    return BoxAround({s->centerX, s->centerY}, s->width * s->scaleX, s->height * s->scaleY);
}

// The felt inside its rim.
Box FeltBox() {
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const float rx = kRim * table.w / kPictureW;
    const float ry = kRim * table.h / kPictureH;
    return {t.x - table.w * 0.5f + rx, t.y - table.h * 0.5f + ry, table.w - 2.0f * rx, table.h - 2.0f * ry};
}

// What no meld may cover: the rounded ends of the felt (outside its edge), every
// seat's pile (where it is or will be), the stock and its count, the plates, the
// avatars and the hit vault.
std::vector<Box> ReservedBoxes() {
    std::vector<Box> out;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const Box felt = FeltBox();
    const float sx = table.w / kPictureW;
    const float sy = table.h / kPictureH;
    const float slice = felt.h / static_cast<float>(2 * kEdgeSlices);
    for (int i = 0; i < 2 * kEdgeSlices; ++i) {
        const float top = felt.y + slice * static_cast<float>(i);
        // The slice's row furthest from the middle has the widest rim.
        const float far = std::max(std::fabs(top - t.y), std::fabs(top + slice - t.y)) / sy;
        const float inset = InsetAt(far) * sx + kEdgeMargin - (felt.x - (t.x - table.w * 0.5f));
        if (inset <= 0.0f) continue;
        out.push_back({felt.x, top, inset, slice});
        out.push_back({felt.Right() - inset, top, inset, slice});
    }
    const Size card = TableCardSize();
    for (int seat = 0; seat < kSeatCount; ++seat) out.push_back(BoxAround(PileRestOf(seat), card.w, card.h));
    const Box stock = SpriteBox(gfx::kSpriteStockPile);
    out.push_back(BoxAround(t, stock.w, stock.h));
    out.push_back(BoxAround({t.x + stock.w * 0.5f, t.y - stock.h * 0.5f}, 2 * kBadgeRoom, 2 * kBadgeRoom));
    for (std::int32_t id : {gfx::kSpritePlateLeft, gfx::kSpritePlateRight, OwnPlateSprite(), gfx::kSpriteHitVault,
                            Model().leftAvatar, Model().rightAvatar}) {
        const Box b = SpriteBox(id);
        if (b.w > 0.0f) out.push_back(b);
    }
    return out;
}

// The part of the felt each seat's melds may use: the own seat the band along the
// felt's bottom, the left and right seats the halves of the felt above it.
Box SeatArea(std::int32_t seat) {
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Box felt = FeltBox();
    const float split = t.y + DrawnSize(gfx::kSpriteCardTable).h * kSideSplit;
    switch (SideOf(seat)) {
        case SeatSide::Local: return {felt.x, split, felt.w, felt.Bottom() - split};
        case SeatSide::Left: return {felt.x, felt.y, t.x - felt.x, split - felt.y};
        case SeatSide::Right: return {t.x, felt.y, felt.Right() - t.x, split - felt.y};
        case SeatSide::None: break;
    }
    return {};
}

// A meld shows spread out while it moves, for 2.5 s after it came to rest, and
// always with the "keep melds spread out" setting.
bool ShownOpen(const Meld& meld, std::uint32_t now) {
    if (Prefs().keepMeldsSpread) return true;
    return std::any_of(meld.begin(), meld.end(),
                       [&](const MeldCard& c) { return c.collapseAt == 0 || now <= c.collapseAt; });
}

// Moves v towards target by at most step; true when it moved.
bool SlideTo(float& v, float target, float step) {
    if (v == target) return false;
    v = std::fabs(target - v) <= step ? target : v + (target > v ? step : -step);
    return true;
}

// Puts a meld's cards in the order they are shown (a run by rank, a set by suit);
// each card keeps where it is, so a moved one slides to its new place.
void ShowInOrder(Meld& meld) {
    std::vector<Card> cards;
    for (const MeldCard& c : meld) cards.push_back(c.card);
    const std::vector<Card> order = ShownOrder(cards);
    Meld sorted;
    std::vector<bool> used(meld.size(), false);
    for (Card c : order) {
        for (std::size_t i = 0; i < meld.size(); ++i) {
            if (!used[i] && meld[i].card == c) {
                used[i] = true;
                sorted.push_back(meld[i]);
                break;
            }
        }
    }
    meld = std::move(sorted);
}

}  // namespace

MeldLayoutIn MeldLayoutInputOf(std::int32_t seat) {
    const TableModel& m = Model();
    const std::uint32_t now = table::NowMs();
    MeldLayoutIn in;
    in.side = SideOf(seat);
    in.area = SeatArea(seat);
    in.reserved = ReservedBoxes();
    in.window_w = static_cast<float>(gfx::kWindowWidth);
    in.window_h = static_cast<float>(gfx::kWindowHeight);
    const Size card = TableCardSize();
    in.cardW = card.w;
    in.cardH = card.h;
    if (seat < 0 || seat >= kSeatCount) return in;
    for (const Meld& meld : m.seats[seat].melds) {
        in.cards.push_back(meld.size());
        in.open.push_back(ShownOpen(meld, now));
    }
    return in;
}

namespace {

// Every card of a seat's melds gets its target from the seat's layout; the spot of
// each meld is kept for the drawing.
std::vector<MeldSpot> PlaceMeldsOf(std::int32_t seat) {
    const MeldLayout layout = LayOutMelds(MeldLayoutInputOf(seat));
    std::vector<Meld>& melds = Model().seats[seat].melds;
    const float cw = TableCardSize().w;
    for (std::size_t mi = 0; mi < melds.size() && mi < layout.spots.size(); ++mi) {
        for (std::size_t ci = 0; ci < melds[mi].size(); ++ci) {
            const Point p = MeldCardCentre(layout.spots[mi], SideOf(seat), ci, cw);
            melds[mi][ci].targetX = p.x;
            melds[mi][ci].targetY = p.y;
        }
    }
    return layout.spots;
}

// A folded meld as drawn this frame: its stack's place, its cards and the box it covers.
struct FoldedStack {
    std::int32_t seat = 0;
    std::size_t meld = 0;
    Point at;
    float halfW = 0.0f;
    float halfH = 0.0f;
};

bool Under(const FoldedStack& f, Point p) {
    return p.x >= f.at.x - f.halfW && p.x <= f.at.x + f.halfW && p.y >= f.at.y - f.halfH && p.y <= f.at.y + f.halfH;
}

// The cards of the folded meld under the pointer, spread out beside its stack on a
// dark box: above a stack of the own row, towards the table's middle from a side
// column; kept inside the window.
void DrawSpreadOf(const FoldedStack& f, const Meld& meld) {
    const Size card = TableCardSize();
    const float step = card.w * kPeekStep;
    const float length = card.w + static_cast<float>(meld.size() - 1) * step;
    float left = 0.0f;
    float y = f.at.y;
    switch (SideOf(f.seat)) {
        case SeatSide::Left: left = f.at.x + f.halfW + kPeekGap; break;
        case SeatSide::Right: left = f.at.x - f.halfW - kPeekGap - length; break;
        default:
            left = f.at.x - length * 0.5f;
            y = f.at.y - f.halfH - kPeekGap - card.h * 0.5f;
            break;
    }
    left = std::clamp(left, static_cast<float>(kPeekPad), gfx::kWindowWidth - length - kPeekPad);
    y = std::clamp(y, card.h * 0.5f + kPeekPad, gfx::kWindowHeight - card.h * 0.5f - kPeekPad);
    gfx::FillRect(SDL_Rect{static_cast<int>(left) - kPeekPad, static_cast<int>(y - card.h * 0.5f) - kPeekPad,
                           static_cast<int>(length) + 2 * kPeekPad, static_cast<int>(card.h) + 2 * kPeekPad},
                  kPeekBox);
    for (std::size_t i = 0; i < meld.size(); ++i) {
        const gfx::Sprite* s = gfx::FindSprite(CardSprite(meld[i].card, CardSeries::Table));
        if (s == nullptr || s->texture == nullptr) continue;
        // The card's own picture, upright; its sprite (and Button) stays with the stack.
        const float x = left + card.w * 0.5f + static_cast<float>(i) * step;
        gfx::DrawTexture(s->texture, nullptr,
                         SDL_Rect{static_cast<int>(x - card.w * 0.5f), static_cast<int>(y - card.h * 0.5f),
                                  static_cast<int>(card.w), static_cast<int>(card.h)});
    }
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
        meld.push_back(NewMeldCard(seat, meldId, cards[i], start, PlaceInMeld(seat, true)));
    }
    ShowInOrder(meld);
    melds.push_back(std::move(meld));
    PlaceMeldsOf(seat);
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
        meld.push_back(NewMeldCard(seat, meldId, cards[i], anchor, PlaceInMeld(seat, false)));
    }
    ShowInOrder(meld);
    // An empty meld still takes its slot in the compact row.
    melds.push_back(std::move(meld));
    PlaceMeldsOf(seat);
    if (inPlace) {
        for (MeldCard& c : melds.back()) {
            c.x = c.targetX;
            c.y = c.targetY;
        }
    }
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
        // The new cards come from the player's side and slide to their places in the
        // meld, which is shown in order again.
        const MeldCard first = *std::find_if(target->begin(), target->end(),
                                             [&](const MeldCard& c) { return c.meldId == meldId; });
        const Point start = SeatAnchor(player);
        for (std::size_t j = 0; j < cards.size() && target->size() < kMaxMeldCards; ++j) {
            MeldCard mc = first;
            mc.collapseAt = 0;
            mc.card = cards[j];
            mc.x = start.x;
            mc.y = start.y;
            target->push_back(mc);
        }
        ShowInOrder(*target);
        PlaceMeldsOf(owner);
        for (MeldCard& c : *target) {
            c.dirX = DirTo(c.x, c.targetX);
            c.dirY = DirTo(c.y, c.targetY);
        }
    }
    FinishLocalPlay(player, cards);
    gfx::PlaySound(gfx::SoundSlot::Block);
}

namespace {

constexpr SDL_Color kZoneFill{255, 255, 255, 40};
constexpr SDL_Color kZoneEdge{248, 211, 25, 220};
constexpr SDL_Color kZoneText{248, 211, 25, 255};
constexpr int kZoneEdgeWidth = 2;
constexpr std::int32_t kZoneTextSize = 15;

// While hand cards are picked, the place the next meld of the own seat goes: the
// first room of the own area beside the own melds, as long as a meld of the picked
// cards (three at least), spread out. A click there lays the picked cards as a meld.
void DrawMeldDropZone(const std::vector<Box>& localMelds) {
    const TableModel& m = Model();
    if (m.selection.empty() || m.revealActive || SideOf(m.localSeat) != SeatSide::Local) {
        HideClickBox(gfx::kSpriteMeldDropZone);
        return;
    }
    MeldLayoutIn in = MeldLayoutInputOf(m.localSeat);
    in.reserved.insert(in.reserved.end(), localMelds.begin(), localMelds.end());
    in.cards = {std::max<std::size_t>(m.selection.size(), kMinMeldCards)};
    in.open = {true};
    const MeldLayout zone = LayOutMelds(in);
    if (!zone.fits || zone.spots.empty()) {
        HideClickBox(gfx::kSpriteMeldDropZone);
        return;
    }
    const Box& b = zone.spots[0].box;
    const SDL_Rect r{static_cast<int>(std::ceil(b.x)), static_cast<int>(std::ceil(b.y)), static_cast<int>(b.w) - 1,
                     static_cast<int>(b.h) - 1};
    gfx::FillRect(r, kZoneFill);
    gfx::FillRect(SDL_Rect{r.x, r.y, r.w, kZoneEdgeWidth}, kZoneEdge);
    gfx::FillRect(SDL_Rect{r.x, r.y + r.h - kZoneEdgeWidth, r.w, kZoneEdgeWidth}, kZoneEdge);
    gfx::FillRect(SDL_Rect{r.x, r.y, kZoneEdgeWidth, r.h}, kZoneEdge);
    gfx::FillRect(SDL_Rect{r.x + r.w - kZoneEdgeWidth, r.y, kZoneEdgeWidth, r.h}, kZoneEdge);
    const TextLine text = RenderLine("New meld", kZoneTextSize, kZoneText);
    if (text.w + 2 * kZoneEdgeWidth < r.w) DrawLine(text, b.x + b.w * 0.5f, b.y + b.h * 0.5f);
    DrawClickBox(gfx::kSpriteMeldDropZone, r, kActTable);
}

}  // namespace

void DrawMelds() {
    TableModel& m = Model();
    if (m.revealActive) {
        HideClickBox(gfx::kSpriteMeldDropZone);
        return;
    }
    const Size card = TableCardSize();
    const float cw = card.w;
    const std::uint32_t now = table::NowMs();
    std::vector<FoldedStack> folded;
    std::vector<Box> localMelds;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const std::vector<MeldSpot> spots = PlaceMeldsOf(seat);
        if (seat == m.localSeat) {
            for (const MeldSpot& spot : spots) localMelds.push_back(spot.box);
        }
        std::vector<Meld>& melds = m.seats[seat].melds;
        for (std::size_t mi = 0; mi < melds.size(); ++mi) {
            const MeldSpot spot = mi < spots.size() ? spots[mi] : MeldSpot{};
            if (spot.box.w <= 0.0f) continue;   // no room at all: not drawn over anything
            const gfx::SizeOverride size{static_cast<int>(cw * spot.scale), static_cast<int>(card.h * spot.scale)};
            for (std::size_t ci = 0; ci < melds[mi].size(); ++ci) {
                MeldCard& c = melds[mi][ci];
                if (c.pendingRotation < 0.0f) {
                    c.rotation -= kTurnPerFrame;
                    c.pendingRotation += kTurnPerFrame;
                } else if (c.pendingRotation > 0.0f) {
                    c.rotation += kTurnPerFrame;
                    c.pendingRotation -= kTurnPerFrame;
                }
                if (c.collapseAt != 0 && now <= c.collapseAt) gfx::RedrawAt(c.collapseAt + 1);
                // A meld at rest lies at its place; a moving card slides there.
                if (c.collapseAt != 0) {
                    c.x = c.targetX;
                    c.y = c.targetY;
                }
                // A smaller card is drawn in a smaller box about the same centre.
                const float dx = (cw - static_cast<float>(size.w)) * 0.5f;
                const float dy = (card.h - static_cast<float>(size.h)) * 0.5f;
                const std::int32_t id = CardSprite(c.card, CardSeries::Table);
                gfx::Sprite* s = gfx::DrawSprite(id, c.x + dx, c.y + dy, 0.0f,
                                                 kTableState, gfx::kCursorHand,
                                                 static_cast<std::uint8_t>(kActMeldSeat0 + seat), kOpaque, size,
                                                 c.rotation);
                if (s != nullptr) {
                    gfx::MarkDrawnOnTop(s);
                    s->centerX = c.x;
                    s->centerY = c.y;
                    s->cardIndex = static_cast<std::int32_t>(mi);
                    s->cardTagA = c.meldId;
                    s->cardTagB = c.owner;
                    s->card = c.card;
                    if (s->tintOn) s->tintReset = true;
                    // The card's Button covers the card as drawn (turned, smaller) and
                    // lays off onto this meld, whatever the card was before.
                    auto button = gfx::Buttons().find(id);
                    if (button != gfx::Buttons().end()) {
                        const bool turned = std::fabs(c.rotation) > kTurnedFrom;
                        button->second.centerX = c.x;
                        button->second.centerY = c.y;
                        button->second.width = static_cast<float>(turned ? size.h : size.w);
                        button->second.height = static_cast<float>(turned ? size.w : size.h);
                        button->second.action = static_cast<std::uint8_t>(kActMeldSeat0 + seat);
                    }
                }
                if (c.collapseAt != 0 && spot.step == 0.0f && ci + 1 == melds[mi].size()) {
                    folded.push_back({seat, mi, Point{c.x, c.y}, spot.box.w * 0.5f, spot.box.h * 0.5f});
                }
                const bool movedX = SlideTo(c.x, c.targetX, kSlideStep);
                const bool movedY = SlideTo(c.y, c.targetY, kSlideStep);
                if (!movedX && !movedY && c.collapseAt == 0) c.collapseAt = now + kCollapseAfterMs;
            }
        }
    }
    // Each stack shows its number of cards on its top right corner; the one under the
    // pointer (the last drawn, when stacks overlap) shows its cards.
    const FoldedStack* pointed = nullptr;
    for (const FoldedStack& f : folded) {
        DrawCountBadge(f.at.x + f.halfW - kBadgeInset, f.at.y - f.halfH + kBadgeInset,
                       static_cast<int>(m.seats[f.seat].melds[f.meld].size()), kBadgeBox);
        if (Under(f, m.pointer)) pointed = &f;
    }
    if (pointed != nullptr) DrawSpreadOf(*pointed, m.seats[pointed->seat].melds[pointed->meld]);
    DrawMeldDropZone(localMelds);
}

}  // namespace table
