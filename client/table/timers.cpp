// The turn bar, shrinking across the plate of the seat whose turn it is, and the
// round countdown along the bottom edge, which clears the table when it runs out.
#include <string>

#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "table/layout.h"
#include "table/table.h"

namespace table {
namespace {

constexpr SDL_Color kTurnBar{245, 245, 245, 150};
constexpr SDL_Color kCountdownGreen{10, 200, 10, 100};
constexpr SDL_Color kCountdownRed{250, 0, 0, 100};
constexpr double kRedBelow = 0.3;          // the countdown turns red with 30 per cent left
constexpr float kCountdownHeight = 20.0f;  // in units of GlobalScale
constexpr std::int32_t kCountdownLabelSize = 16;
constexpr SDL_Color kCountdownLabel{245, 245, 245, 255};
constexpr int kCountdownLabelInset = 12;   // the label starts this far from the left edge
constexpr std::int32_t kSecondsShownFromMs = 10000;   // the last ten seconds of a turn show in figures
constexpr float kSecondsGap = 24.0f;       // the figures stand this far beside the plate

// The plate a seat's turn bar runs across; 0 for a seat that is none of the three.
std::int32_t PlateOf(std::int32_t seat) {
    switch (SideOf(seat)) {
        case SeatSide::Local: return OwnPlateSprite();
        case SeatSide::Right: return gfx::kSpritePlateRight;
        case SeatSide::Left: return gfx::kSpritePlateLeft;
        case SeatSide::None: break;
    }
    return 0;
}

}  // namespace

void DrawTurnBar() {
    TableModel& m = Model();
    if (m.turnDuration == 0) return;
    const float elapsed = static_cast<float>(table::NowMs() - m.turnStart);
    const float f = 1.0f - elapsed / static_cast<float>(m.turnDuration);
    if (f <= 0.0f) {
        m.turnDuration = 0;
        return;
    }
    const std::int32_t plate = PlateOf(m.turnSeat);
    if (plate == 0) return;   // not seated: an empty rectangle
    const Point c = CentreOf(plate);
    const Size s = DrawnSize(plate);
    const SDL_Rect r{static_cast<int>(c.x - s.w * 0.5f), static_cast<int>(c.y - s.h * 0.5f),
                     static_cast<int>(s.w * f), static_cast<int>(s.h)};
    gfx::FillRect(r, kTurnBar);

    // The last ten seconds in figures, beside the plate on the side towards the table's
    // middle (left of the own plate, right of the top-left one, left of the top-right one).
    const std::int32_t left = m.turnDuration - static_cast<std::int32_t>(elapsed);
    if (left > kSecondsShownFromMs) return;
    const int seconds = (left + 999) / 1000;
    const float x = SideOf(m.turnSeat) == SeatSide::Left ? c.x + s.w * 0.5f + kSecondsGap
                                                         : c.x - s.w * 0.5f - kSecondsGap;
    DrawCountBadge(x, c.y, seconds, kBadgeUrgent);
}

void DrawRoundCountdown() {
    TableModel& m = Model();
    if (m.roundTimerDuration == 0) return;
    const double elapsed = static_cast<double>(static_cast<std::uint64_t>(table::NowMs()) - m.roundTimerStart);
    const double v = 1.0 - elapsed / static_cast<double>(m.roundTimerDuration);
    if (v <= 0.0) {
        m.roundTimerDuration = 0;
        // The revealed hands stay until the next deal begins (or the player dismisses them).
        ResetTableKeepingRevealedHands();
        return;
    }
    const float s = gfx::Sprites().GlobalScale;
    const float H = static_cast<float>(gfx::kWindowHeight);
    const SDL_Rect r{0, static_cast<int>(H - s * kCountdownHeight), static_cast<int>(gfx::kWindowWidth * v),
                     static_cast<int>(s * kCountdownHeight)};
    gfx::FillRect(r, v > kRedBelow ? kCountdownGreen : kCountdownRed);

    // What the bar counts, in seconds, at its left end; drawn again when the figure changes.
    const std::uint64_t leftMs = m.roundTimerDuration - static_cast<std::uint64_t>(elapsed);
    const std::uint64_t seconds = (leftMs + 999) / 1000;
    TextLine label = RenderLine("Next deal in " + std::to_string(seconds) + " s", kCountdownLabelSize, kCountdownLabel);
    DrawLine(label, static_cast<float>(kCountdownLabelInset) + static_cast<float>(label.w) / 2.0f,
             H - s * kCountdownHeight / 2.0f);
    gfx::RedrawAt(static_cast<std::uint32_t>(m.roundTimerStart + m.roundTimerDuration - (seconds - 1) * 1000 + 1));
}

}  // namespace table
