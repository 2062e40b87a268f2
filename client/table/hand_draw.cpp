// The local hand along the bottom edge, the groups to its left, the dragged card
// under the pointer and the group and ungroup buttons.
#include <algorithm>

#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "table/actions.h"
#include "table/card.h"
#include "table/layout.h"

namespace table {
namespace {

constexpr float kGroupStep = 0.55f;            // group cards overlap: 0.55 of a card width apart
constexpr float kHandStep = 1.1f;              // hand cards lie 1.1 card widths apart
constexpr float kDrawnShift = 0.5f;            // the card last drawn sits half a card to the right
constexpr std::uint8_t kButtonAlpha = 240;     // the group and ungroup buttons

void Mark(gfx::Sprite* s) {
    if (s != nullptr) gfx::MarkDrawnOnTop(s);
}

std::size_t GroupCardCount() {
    std::size_t n = 0;
    for (const CardGroup& entry : Model().groups) {
        for (const auto& [id, cards] : entry) n += cards.size();
    }
    return n;
}

// The left end of the hand row of n cards: the centre of its first card.
float HandStart(std::size_t n, float cw6) {
    return static_cast<float>(
        static_cast<int>(gfx::kWindowWidth * 0.5f - static_cast<float>(n) * (cw6 * kHandStep) * 0.5f));
}

Card LastDrawn() {
    const TableModel& m = Model();
    return m.localSeat >= 0 && m.localSeat < kSeatCount ? m.seats[m.localSeat].lastDrawn : Card{};
}

}  // namespace

void DrawHandAndGroups(bool buttons) {
    TableModel& m = Model();
    const bool inputLock = core::Screen().InputLock;
    if (GroupCardCount() == 0 && m.hand.empty()) return;

    const Size card = HandCardSize();
    const float cw6 = card.w;
    const float y = static_cast<float>(gfx::kWindowHeight) - card.h;

    // Groups, one card step apart and one empty step between groups.
    float g = 0.0f;
    for (const CardGroup& entry : m.groups) {
        for (const auto& [id, cards] : entry) {
            for (const Card& c : cards) {
                gfx::Sprite* s = gfx::DrawSprite(CardSprite(c, CardSeries::Group), cw6 * kGroupStep * g + cw6, y,
                                                 kTableState, gfx::kCursorHand, kActGroupCard, kOpaque);
                if (s != nullptr) {
                    gfx::MarkDrawnOnTop(s);
                    s->cardIndex = id;
                }
                g += 1.0f;
            }
            g += 1.0f;
        }
    }

    // The hand row, centred; the dragged card leaves its slot empty.
    const std::size_t n = m.hand.size();
    const Card lastDrawn = LastDrawn();
    const float start = HandStart(n, cw6);
    for (std::size_t i = 0; i < n; ++i) {
        const Card c = m.hand[i];
        if (c == m.drag.dragCard) continue;
        const float shift = c == lastDrawn ? cw6 * kDrawnShift : 0.0f;
        gfx::Sprite* s = gfx::DrawSprite(CardSprite(c, CardSeries::Hand),
                                         cw6 * kHandStep * static_cast<float>(i) + start + shift, y, kTableState,
                                         gfx::kCursorHand, HandCardAction(i), kOpaque);
        if (s == nullptr || inputLock) continue;
        gfx::MarkDrawnOnTop(s);
        s->card = c;
        if (s->tintOn && m.selection.empty()) s->tintReset = true;
    }
    if (inputLock) return;

    if (m.drag.dragCard.suit != kSuitNone) {
        std::size_t k = n;
        for (const Card& c : m.hand) {
            if (c != m.drag.dragCard) continue;
            gfx::DrawSprite(CardSprite(c, CardSeries::Hand), m.drag.dragX, y, kTableState, gfx::kCursorHand,
                            HandCardAction(k), kOpaque);
            ++k;
        }
    }

    if (!buttons) return;
    const ActionState& a = Actions();
    Mark(gfx::DrawSprite(gfx::kSpriteGroupButton, a.groupButtonX, a.groupButtonY, kTableState, gfx::kCursorHand,
                         kActGroupButton, kButtonAlpha));
    Mark(gfx::DrawSprite(gfx::kSpriteUngroupButton, a.ungroupButtonX, a.ungroupButtonY, kTableState,
                         gfx::kCursorHand, kActUngroupButton, kButtonAlpha));
}

SDL_Rect HandArea() {
    const TableModel& m = Model();
    const Size card = HandCardSize();
    const float cw6 = card.w;
    float left = 0.0f, right = 0.0f;
    bool any = false;
    const auto take = [&](float centre) {
        left = any ? std::min(left, centre - cw6 * 0.5f) : centre - cw6 * 0.5f;
        right = any ? std::max(right, centre + cw6 * 0.5f) : centre + cw6 * 0.5f;
        any = true;
    };
    // The groups take one step per card and one between groups, as drawn.
    float g = 0.0f;
    for (const CardGroup& entry : m.groups) {
        for (const auto& [id, cards] : entry) {
            for (std::size_t i = 0; i < cards.size(); ++i, g += 1.0f) take(cw6 * kGroupStep * g + cw6);
            g += 1.0f;
        }
    }
    const float start = HandStart(m.hand.size(), cw6);
    const Card lastDrawn = LastDrawn();
    for (std::size_t i = 0; i < m.hand.size(); ++i) {
        const float shift = m.hand[i] == lastDrawn ? cw6 * kDrawnShift : 0.0f;
        take(cw6 * kHandStep * static_cast<float>(i) + start + shift);
    }
    if (!any) return SDL_Rect{};
    const float top = static_cast<float>(gfx::kWindowHeight) - card.h * 1.5f;
    return SDL_Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(card.h)};
}

}  // namespace table
