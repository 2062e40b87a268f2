// Play banners: packet F3/0B queues "Hit!", "Sagasa!" or "Blocked!" for a player;
// the first queued banner jitters around the table's centre with its icon, and at
// most one banner older than two seconds leaves per frame.
#include <cstdio>
#include <cstdlib>

#include "core/random.h"
#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "platform/clock.h"
#include "table/events.h"
#include "table/layout.h"
#include "wire/frame.h"
#include "table/table.h"

namespace table {
namespace {

namespace kinds = net::rx::play_banner;   // kHit, kSagasa, kBlocked
constexpr std::uint32_t kBannerLifeMs = 2000;
constexpr int kJitterSpan = 10;              // a new target lies base - 5 .. base + 4
constexpr float kJitterHalf = 5.0f;
constexpr float kJitterStep = 1.0f;          // units per frame towards the target
constexpr std::int32_t kTextSize = 18;
constexpr SDL_Color kTextWhite{245, 245, 245, 255};
constexpr SDL_Color kBox{10, 10, 10, 150};
constexpr std::uint8_t kIconAlpha = 250;
constexpr int kBoxPadX = 20;                 // the caption box reaches 20 past the text on each side
constexpr int kBoxPadY = 10;
constexpr std::size_t kCaptionBytes = 64;    // names are at most 20 bytes

// An unknown kind gives an empty caption. The formatted text is cut to 63 bytes plus the
// terminator.
std::string Caption(const Banner& b) {
    const char* format = nullptr;
    switch (b.kind) {
        case kinds::kBlocked: format = "%s Blocked!"; break;
        case kinds::kHit: format = "%s Hit!"; break;
        case kinds::kSagasa: format = "%s Sagasa!"; break;
        default: return {};
    }
    char text[kCaptionBytes];
    std::snprintf(text, sizeof text, format, b.text.c_str());
    return text;
}

// A new target is picked only once v has reached the old one. It is base - 5 plus the random value
// mod 10: with base 640 and a random 17, the target is 642. dir 1 means v rises toward it.
void Jitter(float v, float base, float& target, std::uint8_t& dir) {
    if (v != target) return;
    target = static_cast<float>(core::TableRandom().Next() % kJitterSpan) + base - kJitterHalf;
    dir = v <= target ? 1 : 0;
}

// Moves one unit per frame toward the target; at the target it stays until Jitter picks the next
// one.
void Step(float& v, float target, std::uint8_t dir) {
    if (v != target) v += dir == 1 ? kJitterStep : -kJitterStep;
}

}  // namespace

void OnPlayBanner(const wire::FrameReader& f) {
    using namespace net::rx::play_banner;
    std::string name;
    std::uint8_t kind = 0;
    // A frame missing the name or the kind queues nothing.
    if (!f.Text(kName, kNameWidth, name) || !f.U8(kKind, kind)) return;
    TableModel& m = Model();
    // Past kMaxBanners queued, new banners are dropped, not queued.
    if (m.banners.size() >= kMaxBanners) return;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    Banner b;
    b.text = std::move(name);
    b.kind = kind;
    b.created = table::NowMs();
    // Position, base and target all start at the table's centre, so the first draw's Jitter
    // immediately picks a target.
    b.baseX = b.x = b.targetX = t.x;
    b.baseY = b.y = b.targetY = t.y;
    m.banners.push_back(std::move(b));
}

void DrawBanners() {
    TableModel& m = Model();
    if (!m.banners.empty()) {
        // Only the front banner is drawn and moved; the others wait their turn.
        Banner& b = m.banners.front();
        Jitter(b.x, b.baseX, b.targetX, b.dirX);
        Jitter(b.y, b.baseY, b.targetY, b.dirY);
        TextLine text = RenderLine(Caption(b), kTextSize, kTextWhite);
        const float th = static_cast<float>(text.h);
        const std::int32_t icon = b.kind == kinds::kBlocked ? gfx::kSpriteSapaw : gfx::kSpriteHit;
        // The icon stands one text height above the banner's point.
        gfx::DrawSprite(icon, b.x, b.y - th, kTableState, gfx::kCursorArrow, gfx::kActionNone, kIconAlpha);
        const Point ic = CentreOf(icon);
        const float ih = DrawnSize(icon).h;
        // The box and caption are placed from the icon's centre and drawn height, padded 20 across
        // and 10 down.
        gfx::FillRect(SDL_Rect{static_cast<int>(ic.x - text.w * 0.5f - kBoxPadX),
                          static_cast<int>(ih * 0.5f + ic.y + th - th * 0.5f - kBoxPadY), text.w + 2 * kBoxPadX,
                          text.h + 2 * kBoxPadY},
                 kBox);
        DrawLine(text, ic.x, ih * 0.5f + ic.y + th);
        Step(b.x, b.targetX, b.dirX);
        Step(b.y, b.targetY, b.dirY);
    }
    const std::uint32_t now = table::NowMs();
    // Each queued banner asks for a redraw just after its two seconds end, so expiry happens even
    // on an idle screen. A banner made at 10000 asks for 12001 and goes on the first frame after
    // 12000. The erase invalidates the iterator, hence the break: one removal per frame.
    for (auto it = m.banners.begin(); it != m.banners.end(); ++it) {
        gfx::RedrawAt(static_cast<std::uint32_t>(it->created) + kBannerLifeMs + 1);
        if (static_cast<std::uint32_t>(it->created) + kBannerLifeMs < now) {
            m.banners.erase(it);
            break;
        }
    }
}

}  // namespace table
