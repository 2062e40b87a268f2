// Fight: packets F3/07 and F3/08 call fight for a seat; its label, the caller's name
// and " Fight!", flies from the seat to the table's centre, grows, rests for a second
// and goes. The fight button shows while the server allows a call.
#include "gfx/draw.h"
#include "gfx/sound.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "platform/clock.h"
#include "table/actions.h"
#include "table/events.h"
#include "table/layout.h"
#include "wire/frame.h"
#include "table/table.h"

namespace table {
namespace {

// The label starts at this size and grows kGrowPerFrame each drawn frame up to
// kFightLabelFullFontSize: from 14 to 50 takes 36 frames.
constexpr float kStartFontSize = 14.0f;
constexpr float kGrowPerFrame = 1.0f;
constexpr std::uint8_t kFightButtonAlpha = 200;
constexpr double kButtonInsetX = 1.8;            // the fight button sits Wf / 1.8 from the right edge
constexpr float kButtonInsetY = 1.5f;            // and Hf / 1.5 from the bottom edge
constexpr double kBoxMargin = 1.8;               // the label's box reaches w / 1.8, h / 1.8 from its centre
constexpr SDL_Color kLabelBox{10, 10, 10, 200};
constexpr SDL_Color kSeatColours[kSeatCount] = {
    {245, 187, 39, 255},
    {45, 158, 229, 255},
    {230, 16, 16, 255},
};
constexpr char kFightSuffix[] = " Fight!";

}  // namespace

// The first call while lastFighter is still kNoFighter plays the first sound and records
// firstFighter; later calls play the second. The seat's banner is rebuilt from scratch, so a
// repeat call restarts its flight, and fightOrder numbers the calls as they arrive.
void FightCall(std::int32_t seat) {
    TableModel& m = Model();
    if (seat < 0 || seat >= kSeatCount) return;
    if (m.lastFighter == kNoFighter) {
        gfx::PlaySound(gfx::SoundSlot::Fight);
        m.firstFighter = seat;
    } else {
        gfx::PlaySound(gfx::SoundSlot::Fight2);
    }
    m.lastFighter = seat;
    FightBanner& b = m.fightBanners[seat];
    b = FightBanner{};
    b.active = 1;
    b.fontSize = kStartFontSize;
    b.order = m.fightOrder;
    m.fightOrder += 1;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    b.targetX = t.x;
    b.targetY = t.y;
    b.finalY = t.y;
    // A seat without a side starts its label at (0, 0).
    const Point start = SideOf(seat) == SeatSide::None ? Point{} : SeatAnchor(seat);
    b.x = start.x;
    b.y = start.y;
    // Same rule as DirTo: a start equal to the target gets 0, and SlideAxis then leaves that axis
    // still.
    b.dirX = t.x > b.x ? 1 : 0;
    b.dirY = t.y > b.y ? 1 : 0;
}

void OnFight(const wire::FrameReader& f) {
    std::uint8_t seat = 0;
    // The seat byte goes through as read; FightCall drops values past the last seat.
    if (f.U8(net::rx::fight::kSeat, seat)) FightCall(seat);
}

void OnFightConditional(const wire::FrameReader& f) {
    using namespace net::rx::fight_conditional;
    std::uint8_t seat = 0, acts = 0;
    // Only the one acts value makes this a call; any other byte, or a frame too short to read, is
    // ignored.
    if (!f.U8(kSeat, seat) || !f.U8(kActs, acts) || acts != kActsValue) return;
    FightCall(seat);
}

void DrawFightButton() {
    const Size s = DrawnSize(gfx::kSpriteFightButton);
    // The inset is the button's own width divided: a 180-wide button sits 100 from the right edge.
    const float x = static_cast<float>(gfx::kWindowWidth - s.w / kButtonInsetX);
    const float y = static_cast<float>(gfx::kWindowHeight) - s.h / kButtonInsetY;
    gfx::DrawSprite(gfx::kSpriteFightButton, x, y, kTableState, gfx::kCursorHand, kActFightButton, kFightButtonAlpha);
}

void DrawFightLabels() {
    TableModel& m = Model();
    if (m.lastFighter == kNoFighter) return;
    const std::uint32_t now = table::NowMs();
    for (int seat = 0; seat < kSeatCount; ++seat) {
        FightBanner& b = m.fightBanners[seat];
        // A finished banner stays in the array, skipped, until FightCall rebuilds it.
        if (b.active == 0 || b.done != 0) continue;
        if (b.fontSize < kFightLabelFullFontSize) b.fontSize += kGrowPerFrame;
        TextLine line = RenderLine(SeatName(seat) + kFightSuffix, static_cast<std::int32_t>(b.fontSize),
                                   kSeatColours[seat]);
        b.targetY = b.finalY;
        // Half the box is the line's size over 1.8: a 180-wide line gets a 200-wide box, 10 pixels
        // beyond the text on each side.
        const double hw = line.w / kBoxMargin;
        const double hh = line.h / kBoxMargin;
        const int left = static_cast<int>(static_cast<float>(b.x - hw));
        const int top = static_cast<int>(static_cast<float>(b.y - hh));
        const int right = static_cast<int>(static_cast<float>(b.x + hw));
        const int bottom = static_cast<int>(static_cast<float>(b.y + hh));
        gfx::FillRect(SDL_Rect{left, top, right - left, bottom - top}, kLabelBox);
        DrawLine(line, b.x, b.y);
        if (b.holdUntil != 0) {
            // While resting, a frame just past holdUntil is requested so the label can end without
            // other redraws.
            if (now > b.holdUntil) b.done = 1;
            else gfx::RedrawAt(b.holdUntil + 1);
            continue;
        }
        const bool movedX = SlideAxis(b.x, b.targetX, b.dirX, kSlideStep);
        const bool movedY = SlideAxis(b.y, b.targetY, b.dirY, kSlideStep);
        // With no clamping the label may stop up to one step past the centre; the rest begins on
        // the first frame neither axis moves.
        if (!movedX && !movedY) b.holdUntil = now + kFightLabelHoldMs;
    }
}

}  // namespace table
