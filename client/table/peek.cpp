// The peek overlay: a click on a pile or a meld with nothing selected shows its
// cards in the middle of the screen for two seconds.
#include "gfx/draw.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "table/card.h"
#include "table/layout.h"
#include "table/peek.h"
#include "table/table.h"

namespace table {
namespace {

constexpr std::uint32_t kPeekMs = 2000;
constexpr float kBoxWidthPerCard = 1.5f;    // the box is 1.5 card widths per card
constexpr float kBoxHeight = 1.5f;          // and 1.5 card heights tall
constexpr float kCardStep = 1.1f;           // cards lie 1.1 widths apart
constexpr SDL_Color kBox{10, 10, 10, 200};

}  // namespace

void PeekDiscards(std::int32_t seat) {
    TableModel& m = Model();
    if (m.revealActive || seat < 0 || seat >= kSeatCount) return;
    m.peekCards.clear();
    for (const DiscardCard& d : m.seats[seat].discards) m.peekCards.push_back(d.card);
    m.peekUntil = table::NowMs() + kPeekMs;
}

void PeekMeld(std::int32_t seat, std::int32_t meldId) {
    TableModel& m = Model();
    if (seat < 0 || seat >= kSeatCount) return;
    m.peekCards.clear();
    for (const Meld& meld : m.seats[seat].melds) {
        for (const MeldCard& c : meld) {
            if (c.meldId == meldId) m.peekCards.push_back(c.card);
        }
    }
    m.peekUntil = table::NowMs() + kPeekMs;
}

void DrawPeekOverlay() {
    TableModel& m = Model();
    if (m.revealActive || m.peekCards.empty()) return;
    if (m.peekUntil < table::NowMs()) {
        m.peekCards.clear();
        return;
    }
    gfx::RedrawAt(m.peekUntil + 1);
    const Size card = HandCardSize();
    const float n = static_cast<float>(m.peekCards.size());
    const float W = static_cast<float>(gfx::kWindowWidth);
    const float H = static_cast<float>(gfx::kWindowHeight);
    const int w = static_cast<int>(n * card.w * kBoxWidthPerCard);
    const int h = static_cast<int>(card.h * kBoxHeight);
    gfx::FillRect(SDL_Rect{static_cast<int>(W * 0.5f - w * 0.5f), static_cast<int>(H * 0.5f - h * 0.5f), w, h}, kBox);
    for (std::size_t i = 0; i < m.peekCards.size(); ++i) {
        const float x = W * 0.5f - n * (card.w * kCardStep) * 0.5f + card.w * 0.5f +
                        static_cast<float>(i) * card.w * kCardStep;
        gfx::DrawSprite(CardSprite(m.peekCards[i], CardSeries::Hand), x, H * 0.5f, kTableState, gfx::kCursorArrow,
                        gfx::kActionNone, kOpaque);
    }
}

}  // namespace table
