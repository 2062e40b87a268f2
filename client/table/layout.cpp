#include "table/layout.h"

#include "gfx/button.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "table/actions.h"

namespace table {

Size DrawnSize(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr) return {};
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
    return mode <= kLastMode ? gfx::kSpritePlateOwn + mode : gfx::kSpritePlateOwn;
}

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
    static const std::string kNone;
    if (seat < 0 || seat >= kSeatCount) return kNone;
    return Model().seatInfo[seat].name;
}

TextLine RenderLine(const std::string& text, std::int32_t size, SDL_Color colour) {
    TextLine line;
    line.texture = gfx::RenderText(text.c_str(), size, colour, line.w, line.h);
    return line;
}

void DrawLine(TextLine& line, float x, float y) {
    gfx::DrawTextureCentered(line.texture, x, y, static_cast<float>(line.w), static_cast<float>(line.h));
    line.texture = nullptr;
}

void FreeLine(TextLine& line) {
    if (line.texture != nullptr) SDL_DestroyTexture(line.texture);
    line.texture = nullptr;
}

namespace {
Sender g_sender = nullptr;   // guarded by NetLock
}  // namespace

void SetSender(Sender sender) { g_sender = sender; }

bool Send(const net::OutFrame& frame) { return g_sender != nullptr && g_sender(frame); }

void Report() { Send(net::BuildReport()); }

void ClearLocalPick() {
    gfx::Buttons().clear();
    Model().selection.clear();
}

}  // namespace table
