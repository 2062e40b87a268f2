// Melds: packets F3/02 (a meld with a taken discard), F3/03 (a meld from the hand)
// and F3/04 (a lay-off) lay cards out in a seat's area; every frame turns the side
// seats' cards, slides them to their spread-out places and, 2.5 s after they came to
// rest, folds each meld into one stack in the seat's compact row. A folded stack
// shows how many cards it holds, and the stack under the pointer shows its cards
// spread out beside it. With the "keep melds spread out" setting, a seat whose melds
// fit its area side by side (each fanned so every card's corner shows) lays them out
// so instead of folding them.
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
#include "wire/frame.h"
#include "table/table.h"

namespace table {
namespace {

constexpr std::size_t kCardBytes = 2;          // a card pair: suit, rank
constexpr float kStep = 1.1f;                  // a meld's cards lie 1.1 card widths apart
constexpr float kSideInset = 1.8f;             // a side seat's melds lie 1.8 card widths in from the table's edge
constexpr float kSideTurn = 90.0f;             // degrees a right seat's card turns (left: the negative)
constexpr float kTurnPerFrame = 2.0f;          // degrees per frame
constexpr std::uint32_t kCollapseAfterMs = 2500;   // a meld at rest shows spread out this long
constexpr float kColumnRise = 1.5f;            // a side seat's compact column: nm * cw * 1.1 / 1.5 above the anchor
constexpr float kFanStep = 0.45f;              // a fanned meld's cards lie this share of a card width apart
constexpr float kFanGap = 0.3f;                // and fanned melds this share apart
constexpr float kPeekStep = 0.6f;              // the cards of a folded meld under the pointer, spread beside it
constexpr float kTurnedFrom = 45.0f;           // a card turned further than this lies across
constexpr float kPeekGap = 12.0f;              // the spread stands this far from the stack
constexpr int kPeekPad = 6;
constexpr SDL_Color kPeekBox{10, 10, 10, 200};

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

// The length one fanned meld of n cards takes along its row or column.
float FanLength(std::size_t n, float cw) {
    return n == 0 ? 0.0f : cw + static_cast<float>(n - 1) * cw * kFanStep;
}

// Where each card of a seat's melds lies when they stay spread out: a row along the
// own edge of the felt, a column down a side seat's edge, each meld fanned; nothing
// when the seat's melds do not fit there (they fold as usual).
std::optional<std::vector<std::vector<Point>>> FanLayout(std::int32_t seat, const std::vector<Meld>& melds) {
    if (melds.empty()) return std::nullopt;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const Size card = TableCardSize();
    const float cw = card.w;
    const bool local = SideOf(seat) == SeatSide::Local;
    float total = 0.0f;
    for (const Meld& meld : melds) total += FanLength(meld.size(), cw);
    total += static_cast<float>(melds.size() - 1) * cw * kFanGap;
    // The felt inside the rim: a row keeps a card's height from each end, a column
    // (turned cards, a card's width long each) half a card's height from each end.
    const float room = local ? table.w - 2.0f * card.h : table.h - card.h;
    if (total > room || cw <= 0.0f) return std::nullopt;
    // A side seat's column stands where its stacks do (every card carries it).
    const auto held = std::find_if(melds.begin(), melds.end(), [](const Meld& meld) { return !meld.empty(); });
    if (held == melds.end()) return std::nullopt;
    const float columnX = held->front().anchorX;
    const float rowY = Model().tableBottomY - card.h;
    std::vector<std::vector<Point>> places;
    float along = -total * 0.5f + cw * 0.5f;   // centre of the next card, from the row's middle
    for (const Meld& meld : melds) {
        std::vector<Point> cards;
        for (std::size_t i = 0; i < meld.size(); ++i) {
            const float d = along + static_cast<float>(i) * cw * kFanStep;
            cards.push_back(local ? Point{t.x + d, rowY} : Point{columnX, t.y + d});
        }
        along += FanLength(meld.size(), cw) + cw * kFanGap;
        places.push_back(std::move(cards));
    }
    return places;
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
    const Size card = TableCardSize();
    const float cw = card.w;
    const Felt felt = FeltOf();
    const std::uint32_t now = table::NowMs();
    std::vector<FoldedStack> folded;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        std::vector<Meld>& melds = m.seats[seat].melds;
        const float nm = static_cast<float>(melds.size());
        const std::optional<std::vector<std::vector<Point>>> fan =
            Prefs().keepMeldsSpread ? FanLayout(seat, melds) : std::nullopt;
        for (std::size_t mi = 0; mi < melds.size(); ++mi) {
            const float fm = static_cast<float>(mi);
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
                const bool rested = c.collapseAt != 0 && now > c.collapseAt;
                if (rested && fan) {
                    c.x = (*fan)[mi][ci].x;
                    c.y = (*fan)[mi][ci].y;
                } else if (rested) {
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
                if (rested && !fan && ci + 1 == melds[mi].size()) {
                    // A turned card covers a card's height across and a card's width down.
                    const bool turned = std::fabs(c.rotation) > kTurnedFrom;
                    folded.push_back({seat, mi, Point{c.x, c.y}, (turned ? card.h : cw) * 0.5f,
                                      (turned ? cw : card.h) * 0.5f});
                }
                const bool movedX = SlideAxis(c.x, c.targetX, c.dirX, kSlideStep);
                const bool movedY = SlideAxis(c.y, c.targetY, c.dirY, kSlideStep);
                if (!movedX && !movedY && c.collapseAt == 0) c.collapseAt = now + kCollapseAfterMs;
            }
        }
    }
    // Each stack shows its number of cards on its top right corner; the one under the
    // pointer (the last drawn, when stacks overlap) shows its cards.
    const FoldedStack* pointed = nullptr;
    for (const FoldedStack& f : folded) {
        DrawCountBadge(f.at.x + f.halfW, f.at.y - f.halfH, static_cast<int>(m.seats[f.seat].melds[f.meld].size()),
                       kBadgeBox);
        if (Under(f, m.pointer)) pointed = &f;
    }
    if (pointed != nullptr) DrawSpreadOf(*pointed, m.seats[pointed->seat].melds[pointed->meld]);
}

}  // namespace table
