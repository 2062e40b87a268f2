// The own turn, hard to miss: while it lasts a pulsing gold rim runs round the own
// plate and the hand, and as it begins "Your turn" shows above the stock for a moment
// (the turn sound plays with the turn packet, model_events.cpp).
#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "platform/clock.h"
#include "table/layout.h"
#include "table/table.h"

namespace table {
namespace {

constexpr int kRimWidth = 3;
constexpr int kPlateMargin = 4;         // the rim lies this far outside the plate
constexpr int kHandMargin = 6;          // and this far outside the cards
constexpr std::uint8_t kGold = 248;
constexpr SDL_Color kCueText{248, 211, 25, 255};
constexpr SDL_Color kCueBox{10, 10, 10, 210};
constexpr std::int32_t kCueSize = 28;
constexpr int kCuePadX = 22;
constexpr int kCuePadY = 8;
constexpr float kCueAboveStock = 0.8f;  // the cue's centre lies this many stock heights above the table's centre
constexpr char kCue[] = "Your turn";

void Rim(SDL_Rect r, int margin, SDL_Color colour) {
    r.x -= margin;
    r.y -= margin;
    r.w += 2 * margin;
    r.h += 2 * margin;
    gfx::FillRect(SDL_Rect{r.x, r.y, r.w, kRimWidth}, colour);
    gfx::FillRect(SDL_Rect{r.x, r.y + r.h - kRimWidth, r.w, kRimWidth}, colour);
    gfx::FillRect(SDL_Rect{r.x, r.y + kRimWidth, kRimWidth, r.h - 2 * kRimWidth}, colour);
    gfx::FillRect(SDL_Rect{r.x + r.w - kRimWidth, r.y + kRimWidth, kRimWidth, r.h - 2 * kRimWidth}, colour);
}

}  // namespace

void DrawTurnCue() {
    const TableModel& m = Model();
    if (!IsOwnTurn()) return;
    const SDL_Color rim{kGold, 211, 25, core::Screen().PulseAlpha};
    const std::int32_t plate = OwnPlateSprite();
    const Point p = CentreOf(plate);
    const Size ps = DrawnSize(plate);
    if (ps.w > 0.0f) {
        Rim(SDL_Rect{static_cast<int>(p.x - ps.w * 0.5f), static_cast<int>(p.y - ps.h * 0.5f), static_cast<int>(ps.w),
                     static_cast<int>(ps.h)},
            kPlateMargin, rim);
    }
    const SDL_Rect hand = HandArea();
    if (hand.w > 0) Rim(hand, kHandMargin, rim);

    if (m.turnCueUntil == 0 || table::NowMs() >= m.turnCueUntil) return;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const float y = t.y - DrawnSize(gfx::kSpriteStockPile).h * kCueAboveStock - kCuePadY;
    TextLine text = RenderLine(kCue, kCueSize, kCueText);
    gfx::FillRect(SDL_Rect{static_cast<int>(t.x) - text.w / 2 - kCuePadX, static_cast<int>(y) - text.h / 2 - kCuePadY,
                           text.w + 2 * kCuePadX, text.h + 2 * kCuePadY},
                  kCueBox);
    DrawLine(text, t.x, y);
}

}  // namespace table
