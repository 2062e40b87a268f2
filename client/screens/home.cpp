// The home screen (state 10): the top bar of icons and the central game buttons.
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "account/account.h"
#include "screens/actions.h"
#include "screens/home.h"
#include "screens/screens.h"
#include "core/screen.h"

namespace screens {
namespace {

constexpr float kW = static_cast<float>(gfx::kWindowWidth);
constexpr float kHalfW = static_cast<float>(gfx::kWindowWidth / 2);
constexpr float kHalfH = static_cast<float>(gfx::kWindowHeight / 2);
constexpr std::uint8_t kIconAlpha = 240;
constexpr std::uint8_t kButtonAlpha = 255;
constexpr float kIconGap = 1.9f;          // icons stand one help width plus this share of it apart
constexpr float kButtonSpacing = 1.2f;    // the game buttons take 1.2 of their widths
constexpr float kCashOutShare = 1.5f;     // the cash-out button's share of the row

float DrawnW(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    return s ? s->width * s->scaleX : 0.0f;
}
float DrawnH(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    return s ? s->height * s->scaleY : 0.0f;
}
float CenterX(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    return s ? s->centerX : 0.0f;
}

// A top-bar icon: drawn on top of everything before it this frame.
void DrawIcon(std::int32_t id, float x, float y, std::uint8_t action, std::uint8_t alpha) {
    gfx::MarkDrawnOnTop(gfx::DrawSprite(id, x, y, core::kScreenHome, gfx::kCursorHand, action, alpha));
}

void DrawGameButton(std::int32_t id, float x, std::uint8_t action) {
    gfx::DrawSprite(id, x, kHalfH, core::kScreenHome, gfx::kCursorHand, action, kButtonAlpha);
}

}  // namespace

namespace {
HomeExtensions g_homeExtras;   // set once by the shell's wiring, before any frame
}  // namespace

void SetHomeExtras(HomeExtraDrawFn draw, ExtraActionFn action) { g_homeExtras = HomeExtensions{draw, action}; }
const HomeExtensions& HomeExtras() { return g_homeExtras; }

bool IsDesignatedAccount() { return net::Account().mobile == kDesignatedMobile; }

void DrawHomeTopBar() {
    DrawIcon(gfx::kSpriteFreeSpin, kHalfW, DrawnH(gfx::kSpriteFreeSpin), kActFreeSpin, core::Screen().PulseAlpha);
    // The other icons stand in a row at the top right, right to left.
    const float helpW = DrawnW(gfx::kSpriteHelp);
    const float y = DrawnH(gfx::kSpriteUserProfile);
    DrawIcon(gfx::kSpriteHelp, kW - helpW, y, kActHelp, kIconAlpha);
    DrawIcon(gfx::kSpriteUserProfile, CenterX(gfx::kSpriteHelp) - helpW - helpW / kIconGap, y, kActProfile,
             kIconAlpha);
    const net::AccountProfile& a = net::Account();
    if (a.agentFlag || a.masterAgentFlag) {
        DrawIcon(gfx::kSpriteAgentProfile, CenterX(gfx::kSpriteUserProfile) - helpW - helpW / kIconGap, y, kActAgent,
                 kIconAlpha);
    }
}

void DrawHomeButtons() {
    if (HomeExtraDrawFn draw = HomeExtras().draw) draw();
    const float wK = kButtonSpacing * DrawnW(gfx::kSpriteJoinGame);
    const float wJ = kButtonSpacing * DrawnW(gfx::kSpriteCreateGame);
    const float wC = DrawnW(gfx::kSpriteCashInOut);
    if (IsDesignatedAccount()) {
        // Two buttons centred as a pair; no cash-out.
        DrawGameButton(gfx::kSpriteJoinGame, kHalfW - (wJ + wK) / 2 + wK / 2, kActJoinGame);
        DrawGameButton(gfx::kSpriteCreateGame, CenterX(gfx::kSpriteJoinGame) + wK / 2 + wJ / 2, kActCreateGame);
        return;
    }
    DrawGameButton(gfx::kSpriteJoinGame, kHalfW - (wJ + wK + kCashOutShare * wC) / 2 + wK / 2, kActJoinGame);
    DrawGameButton(gfx::kSpriteCreateGame, CenterX(gfx::kSpriteJoinGame) + wK / 2 + wJ / 2, kActCreateGame);
    DrawGameButton(gfx::kSpriteCashOut, CenterX(gfx::kSpriteCreateGame) + wJ / 2 + wC, kActCashOut);
}

}  // namespace screens
