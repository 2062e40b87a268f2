// The player's card actions on the table screen: the press that arms a drag, the
// drop test that moves a dragged card, and every release action, each sending one
// request and emptying the selection. The server decides what happens next.
#include "table/actions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "wire/packets_out.h"
#include "platform/clock.h"
#include "table/layout.h"
#include "table/peek.h"
#include "table/table.h"

namespace table {
namespace {

// PressHandCard drops a press while NowMs() is at or before armAt, which it sets to now + 100. A
// press at 5000 arms until 5100, so a second press at 5080 starts nothing.
constexpr std::uint32_t kArmMs = 100;                // a new press within this of the last starts no drag
constexpr std::uint8_t kSelectedTint[4] = {170, 170, 170, 255};
constexpr std::size_t kGroupMin = 3;                 // a group (and a meld from the hand) takes three cards
// An inclusive range, so both end codes count: with the header's codes 46 to 59 this is 14.
constexpr std::size_t kHandCodes = kActHandCardLast - kActHandCard0 + 1;

void Show(std::int32_t id, bool visible) {
    if (gfx::Sprite* s = gfx::FindSprite(id)) s->visible = visible;
}
void HideGroupButton() { Show(gfx::kSpriteGroupButton, false); }
void HideUngroupButton() { Show(gfx::kSpriteUngroupButton, false); }

// The selected grey is undone elsewhere by setting tintReset, as ToggleHandCard does, not by
// clearing tintOn here.
void Tint(gfx::Sprite& s) {
    std::copy(std::begin(kSelectedTint), std::end(kSelectedTint), s.tint);
    s.tintOn = true;
}

void Deselect() { Model().selection.clear(); }

// Where a button offered for a hand or group card stands: above that card, clear of
// every card's corner (its bottom edge just above the row's top), inside the window.
Point ButtonAbove(const gfx::Sprite& card, std::int32_t buttonId) {
    // The button's x is clamped so its whole width stays inside the window. With a button 100
    // wide, a card centred at x 20 puts the button at x 50. Its y is the card's drawn top (height
    // times scaleY) minus 2, minus half the button's height.
    constexpr float kClearance = 2.0f;
    const Size b = DrawnSize(buttonId);
    const float rowTop = card.centerY - card.height * card.scaleY * 0.5f;
    const float x = std::clamp(card.centerX, b.w * 0.5f, static_cast<float>(gfx::kWindowWidth) - b.w * 0.5f);
    return {x, rowTop - kClearance - b.h * 0.5f};
}

bool IsHandCode(std::uint8_t code) { return code >= kActHandCard0 && code <= kActHandCardLast; }

// A card already picked is removed, otherwise it is added and tinted. The group button shows only
// from the third picked card on, above the card just picked. Removing a card only hides the button
// when fewer than three remain; it does not move it. Any hand click hides the ungroup button.
void ToggleHandCard(gfx::Sprite& s) {
    std::vector<Card>& sel = Model().selection;
    const auto it = std::find(sel.begin(), sel.end(), s.card);
    if (it != sel.end()) {
        sel.erase(it);
        if (sel.size() < kGroupMin) HideGroupButton();
        s.tintReset = true;
        HideUngroupButton();
        return;
    }
    sel.push_back(s.card);
    Tint(s);
    if (sel.size() < kGroupMin) {
        HideGroupButton();
    } else {
        const Point at = ButtonAbove(s, gfx::kSpriteGroupButton);
        Actions().groupButtonX = at.x;
        Actions().groupButtonY = at.y;
        Show(gfx::kSpriteGroupButton, true);
    }
    HideUngroupButton();
}

// A click on the felt or on the new-meld place. Only the new-meld place lays a meld;
// a click on the bare felt with cards picked says where they go and keeps them.
std::string TableClick(const gfx::Sprite& s) {
    // The new-meld place is recognised by comparing the hit sprite's address with the drop-zone
    // sprite's.
    const std::vector<Card>& sel = Model().selection;
    const bool zone = &s == gfx::FindSprite(gfx::kSpriteMeldDropZone);
    // An empty selection just clears the buttons. The new-meld place with three or more cards
    // sends the meld, then clears.
    if (sel.empty() || (zone && sel.size() >= kGroupMin)) {
        if (!sel.empty()) Send(net::BuildMeldFromHand(sel));
        Deselect();
        HideGroupButton();
        HideUngroupButton();
        return {};
    }
    // Refused: the picked cards and the group button stay as they are.
    if (zone) return "A new meld takes three cards or more.";
    // Every other case returns a hint chosen by how many cards are picked.
    switch (sel.size()) {
        case 1: return "To discard, click your own discard pile or drag the card onto it.";
        case 2: return "Two cards make no meld: pick one to discard, or three or more for a meld.";
        default: return "To lay these cards as a new meld, click the \"New meld\" place.";
    }
}

// The selection is emptied before the draw goes out, so nothing picked carries into the drawn
// hand.
void StockClick() {
    Deselect();
    HideGroupButton();
    HideUngroupButton();
    Send(net::BuildDraw());
}

std::string PileClick(std::int32_t seat, const gfx::Sprite& s) {
    const std::vector<Card>& sel = Model().selection;
    const std::size_t n = sel.size();
    // On the local seat's own pile: one picked card is discarded, none opens a peek at the pile,
    // and more are refused.
    if (seat == Model().localSeat) {
        if (n == 1) {
            Send(net::BuildDiscard(sel.front()));
            Deselect();
            HideGroupButton();
        } else if (n == 0) {
            PeekDiscards(seat);
        } else {
            return "Discard one card at a time.";
        }
        return {};
    }
    // On another seat's pile, two or more picked cards ask to meld with that pile's card (s.card),
    // and none opens a peek. A single card is refused, with the seat's name or "a" when the name
    // is empty.
    if (n >= 2) {
        Send(net::BuildMeldWithDiscard(static_cast<std::uint8_t>(seat), s.card, sel));
        Deselect();
        HideGroupButton();
    } else if (n == 0) {
        PeekDiscards(seat);
    } else {
        return "To take " + (SeatName(seat).empty() ? std::string("a") : SeatName(seat) + "'s") +
               " discard, pick two cards or more that meld with it.";
    }
    return {};
}

// With nothing picked the click peeks at the meld named by cardTagA. Otherwise the picked cards
// are sent to lay off with cardTagB and cardTagA, of any count; the server decides.
void MeldClick(std::int32_t seat, const gfx::Sprite& s) {
    const std::vector<Card>& sel = Model().selection;
    if (sel.empty()) {
        PeekMeld(seat, s.cardTagA);
        return;
    }
    Send(net::BuildLayOff(static_cast<std::uint8_t>(s.cardTagB), static_cast<std::uint8_t>(s.cardTagA), sel));
    Deselect();
    HideGroupButton();
}

// Records the clicked group card's cardIndex as ungroupId, which UngroupButton later sends, and
// places the ungroup button above that card.
void GroupCardClick(const gfx::Sprite& s) {
    ActionState& a = Actions();
    const Point at = ButtonAbove(s, gfx::kSpriteUngroupButton);
    a.ungroupButtonX = at.x;
    a.ungroupButtonY = at.y;
    a.ungroupId = s.cardIndex;
    HideGroupButton();
    Show(gfx::kSpriteUngroupButton, true);
}

// Fewer than three picked cards send nothing and only empty the selection.
void GroupButton() {
    const std::vector<Card>& sel = Model().selection;
    if (sel.size() >= kGroupMin) {
        Send(net::BuildGroup(sel));
        Deselect();
        HideGroupButton();
        HideUngroupButton();
        return;
    }
    Deselect();
}

void UngroupButton() {
    Deselect();
    HideUngroupButton();
    Send(net::BuildUngroup(static_cast<std::uint32_t>(Actions().ungroupId)));
}

// If no seat has called fight yet this sends the first call; if another seat has, it sends the
// second call. If the local seat called first, nothing is sent.
void FightButton() {
    Deselect();
    HideUngroupButton();
    const TableModel& m = Model();
    if (m.firstFighter == m.localSeat) return;   // the local player already called fight first
    if (m.firstFighter == kNoFighter) Send(net::BuildFight());
    else Send(net::BuildFightSecond());
}

}  // namespace

ActionState& Actions() {
    static ActionState state;
    return state;
}

void ResetActions() { Actions() = ActionState{}; }

// Position 3 gets kActHandCard0 + 3; position 14 or more gets kActionNone.
std::uint8_t HandCardAction(std::size_t position) {
    return position < kHandCodes ? static_cast<std::uint8_t>(kActHandCard0 + position) : gfx::kActionNone;
}

bool IsTableAction(std::uint8_t code) {
    // The first test takes the whole run of codes from kActTable through kActMeldSeat0 + 2. The
    // rest are single codes and the hand range.
    return (code >= kActTable && code <= kActMeldSeat0 + 2) || code == kActResultPanel || code == kActRevealedHands ||
           code == kActGroupCard || IsHandCode(code) || code == kActGroupButton || code == kActUngroupButton ||
           code == kActFightButton;
}

bool DropDraggedCard() {
    DragState& drag = Model().drag;
    // The drag point is cut to whole units first, so the hit test sees the same integer point a
    // click would.
    const float px = static_cast<float>(static_cast<std::int32_t>(drag.dragX));
    const float py = static_cast<float>(static_cast<std::int32_t>(drag.dragY));
    for (const auto& [id, b] : gfx::Buttons()) {
        // Only buttons of the current screen state that contain the point and carry a hand-card
        // code count.
        if (b.state != core::Screen().CurrentState || !gfx::Contains(b, px, py) || !IsHandCode(b.action)) continue;
        const gfx::Sprite* s = gfx::FindSprite(id);
        // An invisible sprite, or the dragged card itself, is passed over so a drop back in place
        // finds no target.
        if (s == nullptr || !s->visible || s->card == drag.dragCard) continue;
        // A move is sent only when both cards have a real suit. Either way the drag is cleared and
        // the drop counts as consumed.
        if (drag.dragCard.suit != kSuitNone && s->card.suit != kSuitNone) {
            Send(net::BuildMoveCard(drag.dragCard, s->card));
            Deselect();
            HideGroupButton();
            HideUngroupButton();
        }
        drag = DragState{};
        return true;
    }
    // A hand card dropped on the own discard pile is discarded.
    const TableModel& m = Model();
    // The pile test needs a valid local seat, no revealed-hands display, and the card still in the
    // hand. The hit box is one table card centred on the pile's rest point.
    if (drag.dragCard.suit != kSuitNone && m.localSeat >= 0 && m.localSeat < kSeatCount && !m.revealActive) {
        const Point pile = PileRestOf(m.localSeat);
        const Size card = TableCardSize();
        if (std::fabs(px - pile.x) <= card.w * 0.5f && std::fabs(py - pile.y) <= card.h * 0.5f &&
            std::find(m.hand.begin(), m.hand.end(), drag.dragCard) != m.hand.end()) {
            Send(net::BuildDiscard(drag.dragCard));
            Deselect();
            HideGroupButton();
            HideUngroupButton();
            drag = DragState{};
            return true;
        }
    }
    return false;
}

void PressHandCard(gfx::Sprite& s, std::int32_t x, std::int32_t y) {
    DragState& drag = Model().drag;
    // While still inside the arm window of the last press, the press is ignored and the earlier
    // drag stays.
    if (table::NowMs() <= drag.armAt) return;
    drag.dragCard = s.card;
    drag.armAt = table::NowMs() + kArmMs;
    drag.dragX = static_cast<float>(x);
    drag.dragY = static_cast<float>(y);
    Tint(s);
}

std::string RunTableAction(std::uint8_t code, gfx::Sprite& s) {
    // Hand codes are checked first because they form a range the switch cannot name.
    if (IsHandCode(code)) {
        ToggleHandCard(s);
        return {};
    }
    switch (code) {
        case kActTable: return TableClick(s);
        case kActStock: StockClick(); return {};
        case kActGroupCard: GroupCardClick(s); return {};
        case kActGroupButton: GroupButton(); return {};
        case kActUngroupButton: UngroupButton(); return {};
        case kActFightButton: FightButton(); return {};
        case kActResultPanel: CloseResultPanel(); return {};
        case kActRevealedHands: CloseRevealedHands(); return {};
        default: break;
    }
    // Seat codes are offsets from the seat-0 code: kActDiscardSeat0 + 2 opens seat 2's pile.
    if (code >= kActDiscardSeat0 && code < kActDiscardSeat0 + kSeatCount) return PileClick(code - kActDiscardSeat0, s);
    if (code >= kActMeldSeat0 && code < kActMeldSeat0 + kSeatCount) {
        MeldClick(code - kActMeldSeat0, s);
        return {};
    }
    // The avatars and anything else: the default.
    Deselect();
    return {};
}

}  // namespace table
