// The name plates: the local player's under the table with the balance and its own
// card count, the two opponents' in the top corners with theirs (the number beside
// the card icon is always that seat's cards), names coloured by fight, status and
// crown. The crown shows only beside a seated player who won the table's last round.
#include <cstdio>

#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "table/layout.h"

namespace table {
namespace {

constexpr std::uint8_t kPlateAlpha = 250;
constexpr float kCornerInset = 1.8f;       // corner plates sit Wp / 1.8, Hp / 1.8 from the corner
constexpr float kCrownRise = 1.6f;         // the crown sits h / 1.6 above the name's centre
constexpr float kSideNameInset = 1.5f;     // an opponent's name starts w / 1.5 in from the plate's left edge
constexpr float kCountInset = 1.2f;        // an opponent's number ends w / 1.2 in from the plate's right edge
constexpr std::int32_t kNameSize = 16;
constexpr std::int32_t kNumberSize = 18;
constexpr SDL_Color kWhite{245, 245, 245, 255};
constexpr SDL_Color kFightRed{250, 0, 0, 255};
constexpr SDL_Color kGrey{102, 102, 102, 255};
constexpr SDL_Color kGold{248, 211, 25, 255};
constexpr std::size_t kNumberText = 16;    // room for any formatted number

std::string Number(const char* format, int value) {
    char text[kNumberText];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

SDL_Color NameColour(std::int32_t seat) {
    const TableModel& m = Model();
    SDL_Color c = kWhite;
    if (m.fightBanners[seat].active != 0) c = kFightRed;
    if (m.seatInfo[seat].statusByte == 0) c = kGrey;
    else if (WearsCrown(seat)) c = kGold;
    return c;
}

void DrawCrown(float x, float y) {
    gfx::DrawSprite(gfx::kSpriteCrown, x, y, kTableState, gfx::kCursorNo, gfx::kActionNone, kOpaque);
}

// An opponent's name, crown and plate number on a corner plate.
void DrawOpponent(std::int32_t seat, std::int32_t plateId) {
    const gfx::Sprite* plate = gfx::FindSprite(plateId);
    if (plate == nullptr) return;
    const Size p = DrawnSize(plateId);
    TextLine name = RenderLine(SeatName(seat), kNameSize, NameColour(seat));
    const float nameX = plate->centerX - p.w * 0.5f + name.w / kSideNameInset;
    const float h = static_cast<float>(name.h);
    DrawLine(name, nameX, plate->centerY);
    if (WearsCrown(seat)) DrawCrown(nameX, plate->centerY - h / kCrownRise);
    TextLine count = RenderLine(Number("%02d", Model().seatInfo[seat].plateCount), kNumberSize, kWhite);
    DrawLine(count, p.w * 0.5f + plate->centerX - count.w / kCountInset, plate->centerY);
}

}  // namespace

void DrawPlates() {
    TableModel& m = Model();
    if (m.localSeat < 0 || m.localSeat >= kSeatCount) return;
    const float W = static_cast<float>(gfx::kWindowWidth);
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const std::int32_t ownId = OwnPlateSprite();
    const Size own = DrawnSize(ownId);
    const Size left = DrawnSize(gfx::kSpritePlateLeft);
    const Size right = DrawnSize(gfx::kSpritePlateRight);
    gfx::Sprite* ownPlate = gfx::DrawSprite(ownId, W / 2, table.h * 0.5f + t.y + own.h, kTableState, gfx::kCursorNo,
                                            gfx::kActionNone, kPlateAlpha);
    gfx::DrawSprite(gfx::kSpritePlateLeft, left.w / kCornerInset, left.h / kCornerInset, kTableState, gfx::kCursorNo,
                    gfx::kActionNone, kPlateAlpha);
    gfx::DrawSprite(gfx::kSpritePlateRight, W - right.w / kCornerInset, right.h / kCornerInset, kTableState,
                    gfx::kCursorNo, gfx::kActionNone, kPlateAlpha);

    const std::int32_t local = m.localSeat;
    const std::int32_t leftSeat = LeftSeat();
    const std::int32_t rightSeat = RightSeat();
    if (SeatName(local).empty() || ownPlate == nullptr) return;

    TextLine name = RenderLine(SeatName(local), kNameSize, NameColour(local));
    const float nameX = ownPlate->centerX - own.w * 0.5f + static_cast<float>(name.w);
    const float h = static_cast<float>(name.h);
    DrawLine(name, nameX, ownPlate->centerY);
    if (WearsCrown(local)) DrawCrown(nameX, ownPlate->centerY - h / kCrownRise);
    else if (ownPlate->tintOn) ownPlate->tintReset = true;
    TextLine balance = RenderLine(Number("%d", static_cast<int>(m.seatInfo[local].balance)), kNumberSize, kWhite);
    DrawLine(balance, static_cast<float>(balance.w) / 2 + ownPlate->centerX, ownPlate->centerY);
    // The stock's count stands on the stock pile (table_frame.cpp).
    TextLine cards = RenderLine(Number("%02d", m.seatInfo[local].plateCount), kNumberSize, kWhite);
    DrawLine(cards, own.w * 0.5f + ownPlate->centerX - static_cast<float>(cards.w), ownPlate->centerY);

    if (SeatName(leftSeat).empty()) return;
    DrawOpponent(leftSeat, gfx::kSpritePlateLeft);
    if (SeatName(rightSeat).empty()) return;
    DrawOpponent(rightSeat, gfx::kSpritePlateRight);
}

}  // namespace table
