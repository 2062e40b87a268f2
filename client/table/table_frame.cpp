// One frame of the table screen, in its fixed order: background, seats, table,
// stock, hit vault, piles, melds and plates, emoji buttons, timers, the card layer
// and its overlays, the emoji panel, the notices, and the resume acknowledgement.
// The emoji buttons, the emoji panel and the notices belong to the screens, which
// the shell passes in as the frame's overlays.
#include "table/table_frame.h"

#include <cstdio>

#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "wire/packets_out.h"
#include "core/screen.h"
#include "table/actions.h"
#include "table/layout.h"

namespace table {
namespace {

constexpr std::uint8_t kBackgroundAlpha = 250;
constexpr float kAvatarGap = 2.2f;            // an avatar's centre lies Wa / 2.2 past the table's edge
constexpr float kHitsDrop = 3.0f;             // the hits text sits V.h / 3 below the vault's centre
constexpr std::int32_t kHitsSize = 15;
constexpr std::size_t kHitsBytes = 32;

void DrawSeatsAndTable() {
    TableModel& m = Model();
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    if (m.localSeat != kNotSeated) {
        const std::int32_t left = gfx::kSpriteAvatarLeft + LeftSeat();
        const std::int32_t right = gfx::kSpriteAvatarRight + RightSeat();
        gfx::DrawSprite(left, t.x - table.w / 2 - DrawnSize(left).w / kAvatarGap, t.y, kTableState, gfx::kCursorHand,
                        kActAvatar, kOpaque);
        gfx::DrawSprite(right, t.x + table.w / 2 + DrawnSize(right).w / kAvatarGap, t.y, kTableState,
                        gfx::kCursorHand, kActAvatar, kOpaque);
    }
    gfx::DrawSprite(gfx::kSpriteCardTable, static_cast<float>(gfx::kWindowWidth / 2), table.h / 2, kTableState,
                    gfx::kCursorHand, kActTable, kOpaque);
}

void DrawStockAndVault() {
    const TableModel& m = Model();
    if (!m.revealActive && m.stockCount > 0) {
        const Point t = CentreOf(gfx::kSpriteCardTable);
        gfx::MarkDrawnOnTop(
            gfx::DrawSprite(gfx::kSpriteStockPile, t.x, t.y, kTableState, gfx::kCursorHand, kActStock, kOpaque));
        // The cards left in the stock, on the pile's top right corner.
        const Size stock = DrawnSize(gfx::kSpriteStockPile);
        DrawCountBadge(t.x + stock.w * 0.5f, t.y - stock.h * 0.5f, m.stockCount, kBadgeBox);
    }
    const Size v = DrawnSize(gfx::kSpriteHitVault);
    gfx::DrawSprite(gfx::kSpriteHitVault, v.w, gfx::kWindowHeight / 2 + v.h / 2, kTableState, gfx::kCursorArrow,
                    gfx::kActionNone, kOpaque);
    const Point vc = CentreOf(gfx::kSpriteHitVault);
    char text[kHitsBytes];
    std::snprintf(text, sizeof text, "Hits %lld", static_cast<long long>(m.hits));
    TextLine hits = RenderLine(text, kHitsSize, SDL_Color{248, 211, 25, core::Screen().PulseAlpha});
    DrawLine(hits, vc.x, vc.y + v.h / kHitsDrop);
}

// A replayed game is acknowledged once per run of the program.
void AcknowledgeResume() {
    TableModel& m = Model();
    if (!m.resumeMode || m.resumeAcked) return;
    Send(net::BuildResumeAck(static_cast<std::uint8_t>(m.localSeat)));
    m.resumeAcked = true;
}

}  // namespace

void DrawTableFrame(const TableOverlays& overlays) {
    const TableModel& m = Model();
    // The background, the seats and the table are composed once while they stay put.
    gfx::BeginBackdrop();
    gfx::DrawSprite(gfx::kSpriteTableBackground, gfx::kWindowWidth / 2.0f, gfx::kWindowHeight / 2.0f, 0.0f, 0,
                    gfx::kCursorArrow, gfx::kActionNone, kBackgroundAlpha,
                    gfx::SizeOverride{gfx::kWindowWidth, gfx::kWindowHeight});
    DrawSeatsAndTable();
    gfx::EndBackdrop();
    DrawStockAndVault();
    DrawDiscardPiles();
    DrawMelds();
    DrawPlates();
    if (overlays.emojiButtons) overlays.emojiButtons();
    if (m.roundTimerStart == 0) DrawTurnBar();
    else DrawRoundCountdown();
    DrawPeekOverlay();
    if (overlays.playerButtons) DrawFightButton();
    DrawFightLabels();
    DrawFlyingCards();
    DrawHandAndGroups(overlays.playerButtons);
    DrawTurnCue();
    DrawResultPanel();
    DrawRevealedHands();
    DrawBanners();
    if (overlays.onTop) overlays.onTop();
    AcknowledgeResume();
}

}  // namespace table
