// Emoji floaters: a seat's emoji appears at its place on the table, wobbles there
// one pixel per frame around where it started, and goes after two seconds.
#include <algorithm>
#include <cstdlib>

#include "core/random.h"
#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "platform/clock.h"
#include "screens/emojis.h"
#include "table/model.h"
#include "table/table.h"

namespace screens {
namespace {

constexpr std::int32_t kTableState = core::kScreenTable;
constexpr std::uint32_t kFloaterLifeMs = 2000;
constexpr int kWobbleSpan = 10;               // a new target lies base - 5 .. base + 4
constexpr float kWobbleHalf = 5.0f;
constexpr float kWobbleStep = 1.0f;           // pixels per frame per axis
constexpr std::uint8_t kOpaque = 255;

void Show(std::uint8_t emoji, bool visible) {
    if (gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteEmojiLarge + emoji)) s->visible = visible;
}

void NewTarget(float v, float base, float& target, std::uint8_t& dir) {
    if (target != v) return;
    target = static_cast<float>(core::TableRandom().Next() % kWobbleSpan) + base - kWobbleHalf;
    dir = v <= target ? 1 : 0;
}

void Step(float& v, float target, std::uint8_t dir) {
    if (v != target) v += dir == 1 ? kWobbleStep : -kWobbleStep;
}

}  // namespace

void AddEmojiFloater(std::uint8_t seat, std::uint8_t emoji) {
    EmojiState& e = Emojis();
    if (emoji > kMaxEmojiIndex) return;
    // The local player's own emoji shows only when it is the one this client sent last.
    const std::int32_t local = table::Model().localSeat;
    if (emoji != e.lastSentEmoji && seat == local) return;
    // Without a seat of our own no seat has a place on screen.
    const table::SeatSide side = table::SideOf(seat);
    if (side == table::SeatSide::None) return;
    const auto own = std::count_if(e.floaters.begin(), e.floaters.end(),
                                   [seat](const EmojiFloater& f) { return f.seat == seat; });
    if (static_cast<std::size_t>(own) >= kMaxEmojiFloatersPerSeat) return;
    Show(emoji, true);

    const gfx::Sprite* big = gfx::FindSprite(gfx::kSpriteEmojiLarge);
    const float ew = big ? big->width * big->scaleX : 0.0f;
    const float eh = big ? big->height * big->scaleY : 0.0f;
    const table::Point anchor = table::SeatAnchor(seat);
    table::Point start;
    switch (side) {
        case table::SeatSide::Local: start = {anchor.x, anchor.y - eh}; break;
        case table::SeatSide::Right: start = {anchor.x - ew, anchor.y}; break;
        case table::SeatSide::Left: start = {anchor.x + ew, anchor.y}; break;
        case table::SeatSide::None: break;
    }
    EmojiFloater f;
    f.emoji = emoji;
    f.seat = seat;
    f.created = table::NowMs();
    f.baseX = f.x = f.targetX = start.x;
    f.baseY = f.y = f.targetY = start.y;
    e.floaters.push_back(f);
}

void DrawEmojiFloaters() {
    std::vector<EmojiFloater>& list = Emojis().floaters;
    for (EmojiFloater& f : list) {
        NewTarget(f.x, f.baseX, f.targetX, f.dirX);
        NewTarget(f.y, f.baseY, f.targetY, f.dirY);
        gfx::DrawSprite(gfx::kSpriteEmojiLarge + f.emoji, f.x, f.y, kTableState, gfx::kCursorArrow, gfx::kActionNone,
                        kOpaque);
        Step(f.x, f.targetX, f.dirX);
        Step(f.y, f.targetY, f.dirY);
    }
    const std::uint32_t now = table::NowMs();
    for (auto it = list.begin(); it != list.end();) {
        if (now > it->created + kFloaterLifeMs) {
            Show(it->emoji, false);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace screens
