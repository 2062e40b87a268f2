/*
 * Small helpers the table's drawing and event code share: sizes and centres read from registered
 * sprites by id, the per-axis slide step, seat names, text measured and then drawn, requests
 * through the installed sender, and clickable boxes kept in step with their Buttons. A missing
 * sprite or seat yields a zero size, a zero point or an empty name rather than failing, so callers
 * need no checks of their own.
 */
#include "table/layout.h"

#include <algorithm>
#include <memory>

#include "gfx/button.h"
#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "table/actions.h"
#include "table/table.h"

namespace table {

Size DrawnSize(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr) return {};
    // Scale applies per axis: an 80 by 120 sprite at scale 0.5 measures 40 by 60.
    return {s->width * s->scaleX, s->height * s->scaleY};
}

Point CentreOf(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr) return {};
    return {s->centerX, s->centerY};
}

Size TableCardSize() { return DrawnSize(gfx::kSpriteTableSuitCards); }
Size HandCardSize() { return DrawnSize(gfx::kSpriteHandSuitCards); }

std::int32_t OwnPlateSprite() {
    constexpr std::uint8_t kLastMode = 1;   // two own plates: eCoins (0) and Jewels (1)
    const std::uint8_t mode = Model().currencyMode;
    // Modes 0 and 1 pick the plate at that offset from the base; any larger mode falls back to the
    // base plate.
    return mode <= kLastMode ? gfx::kSpritePlateOwn + mode : gfx::kSpritePlateOwn;
}

// Steps only in the direction fixed at the start, so once v passes target it stops: v 95, target
// 100, dir 1 gives 105 and true, then false from the next call on.
bool SlideAxis(float& v, float target, std::uint8_t dir, float step) {
    if (dir == 1 && target > v) {
        v += step;
        return true;
    }
    if (dir == 0 && v > target) {
        v -= step;
        return true;
    }
    return false;
}

const std::string& SeatName(std::int32_t seat) {
    // A static empty string, so the returned reference stays valid for out-of-range seats.
    static const std::string kNone;
    if (seat < 0 || seat >= kSeatCount) return kNone;
    return Model().seatInfo[seat].name;
}

TextLine RenderLine(const std::string& text, std::int32_t size, SDL_Color colour) {
    const gfx::TextSize measured = gfx::MeasureText(text, size, colour);
    return TextLine{text, size, colour, measured.w, measured.h};
}

void DrawLine(const TextLine& line, float x, float y) { gfx::DrawText(line.text, line.size, line.colour, x, y); }

void SetSender(Sender sender) { LiveTable().sender = sender; }

bool Send(const net::OutFrame& frame) {
    const Sender sender = Current().sender;
    return sender != nullptr && sender(frame);
}

void DrawCountBadge(float x, float y, int number, SDL_Color box) {
    constexpr std::int32_t kBadgeTextSize = 18;
    constexpr int kPad = 5;
    TextLine text = RenderLine(std::to_string(number), kBadgeTextSize, SDL_Color{245, 245, 245, 255});
    // At least as wide as tall: a 10 by 20 text gives max(20, 25) by 25, a square.
    const int w = std::max(text.w + 2 * kPad, text.h + kPad);
    const int h = text.h + kPad;
    gfx::FillRect(SDL_Rect{static_cast<int>(x) - w / 2, static_cast<int>(y) - h / 2, w, h}, box);
    DrawLine(text, x, y);
}

void DrawClickBox(std::int32_t id, const SDL_Rect& box, std::uint8_t action) {
    gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr) s = gfx::RegisterSprite(id, std::make_unique<gfx::Sprite>());
    s->width = static_cast<float>(box.w);
    s->height = static_cast<float>(box.h);
    s->visible = true;
    gfx::MarkDrawnOnTop(gfx::DrawSprite(id, box.x + box.w * 0.5f, box.y + box.h * 0.5f, kTableState,
                                        gfx::kCursorHand, action, kOpaque));
    // A Button keeps the size of its first draw: this box's size changes with its content.
    auto button = gfx::Buttons().find(id);
    if (button != gfx::Buttons().end()) {
        button->second.width = s->width;
        button->second.height = s->height;
        button->second.action = action;
    }
}

void HideClickBox(std::int32_t id) {
    if (gfx::Sprite* s = gfx::FindSprite(id)) s->visible = false;
}

// Nothing goes out when no sender is installed.
void Report() { Send(net::BuildReport()); }

void ClearLocalPick() {
    gfx::Buttons().clear();
    Model().selection.clear();
}

}  // namespace table
