// The frame dispatcher.
//
//   DrawFrame      lock, clear, the current screen, notices, pulse, present
//   DrawScreen     the per-state table of what each screen draws after its background
//   helpers        background, close buttons, form fields, the waiting bar
#include "shell/frame.h"

#include <SDL.h>

#include <mutex>

#include "gfx/draw.h"
#include "gfx/button.h"
#include "gfx/canvas.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "account/account.h"
#include "platform/log.h"
#include "replay/list.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "screens/screens.h"
#include "screens/text_field.h"
#include "shell/connection_screens.h"
#include "shell/money_ask_box.h"
#include "shell/screen_state.h"
#include "shell/settings_panel.h"
#include "table/leaving.h"
#include "table/table_frame.h"

namespace shell {
namespace {

// The table frame's top layer: the emoji floaters and panel, then the notices.
void DrawTableOnTop() {
    screens::DrawEmojiFloaters();
    if (screens::Emojis().panelOpen) screens::DrawEmojiPanel();
    screens::DrawNotices();
}

constexpr float kW = static_cast<float>(gfx::kWindowWidth);
constexpr float kH = static_cast<float>(gfx::kWindowHeight);
constexpr std::uint8_t kBackgroundAlpha = 50;     // the dimmed background picture
constexpr std::uint8_t kInputAlpha = 150;         // input fields
constexpr std::uint8_t kButtonAlpha = 250;        // submit fields, close buttons
constexpr std::size_t kNicknameMinLength = 3;     // the nickname screen can be closed only with a nickname
constexpr float kLeaveTableY = 0.57f * kH;          // the right edge below the right seat, clear of the hand

enum class Edge { Top, Bottom };

// The join menu: the public tables (any player may sit) and a friend's table (by its
// code), side by side like the home screen's buttons.
void DrawJoinMenu(std::int32_t state) {
    const gfx::Sprite* tile = gfx::FindSprite(gfx::kSpriteJoinFriend);
    const float half = tile ? 0.6f * tile->width * tile->scaleX : 0.0f;
    gfx::DrawSprite(gfx::kSpriteJoinRandom, kW / 2 - half, kH / 2, state, gfx::kCursorHand, kActionJoinPublic, 255);
    gfx::DrawSprite(gfx::kSpriteJoinFriend, kW / 2 + half, kH / 2, state, gfx::kCursorHand, kActionFriendCode, 255);
}

// The screen the last drawn frame showed; only for the log line below, which scripts
// that drive the real window wait for instead of sleeping.
std::int32_t g_lastDrawnScreen = -1;

void LogScreenChange(std::int32_t state) {
    if (state == g_lastDrawnScreen) return;
    // A new screen pulses again for a while.
    WakePulse();
    // The first drawn screen says start-up is over: scripts that drive the window wait for it.
    if (g_lastDrawnScreen == -1) platform::Log(platform::kLogInfo, "start-up complete");
    g_lastDrawnScreen = state;
    platform::Log(platform::kLogInfo, "screen %d drawn", state);
}

// A close button at the right edge, 1.2 heights from the top or the bottom.
void DrawCloseButton(std::int32_t spriteId, Edge edge, std::int32_t state) {
    const gfx::Sprite* s = gfx::FindSprite(spriteId);
    if (s == nullptr) return;
    const float w = s->width * s->scaleX;
    const float h = s->height * s->scaleY;
    const float y = edge == Edge::Top ? 1.2f * h : kH - 1.2f * h;
    gfx::DrawSprite(spriteId, kW - 0.75f * w, y, state, gfx::kCursorHand, kActionClose, kButtonAlpha);
}

// The form fields of a screen in list order: inputs dimmer than buttons.
void DrawFieldsOf(std::int32_t state) {
    for (auto& f : screens::Fields().TextFields) {
        if (f->screen == state) screens::DrawField(*f, f->isButton ? kButtonAlpha : kInputAlpha);
    }
}

// The table's own way out: the same request as the waiting screen's. The server seats
// the player out at once between rounds, or at the end of a round being played (the
// seat is played for until then). Drawn before the emoji panel, which covers it.
void DrawLeaveTableButton() {
    const gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteLeaveTable);
    if (s == nullptr) return;
    const float w = s->width * s->scaleX;
    gfx::DrawSprite(gfx::kSpriteLeaveTable, kW - 0.75f * w, kLeaveTableY, core::kScreenTable, gfx::kCursorHand,
                    kActionLeaveWaiting, kButtonAlpha);
}

void DrawTableButtons() {
    DrawLeaveTableButton();
    screens::DrawEmojiButtons();
}

void DrawWaitingScreen() {
    if (const gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteLeaveWaiting)) {
        const float w = s->width * s->scaleX;
        const float h = s->height * s->scaleY;
        gfx::DrawSprite(gfx::kSpriteLeaveWaiting, kW - 0.75f * w, 1.5f * h, core::kScreenWaiting, gfx::kCursorHand,
                        kActionLeaveWaiting, kButtonAlpha);
    }
    gfx::DrawSprite(gfx::kSpriteWaiting, kW / 2, kH / 2, core::kScreenWaiting, gfx::kCursorArrow, gfx::kActionNone,
                    Shell().PulseAlpha);
    DrawWaitingBar();
}

}  // namespace

void DrawBackground() {
    // The dimmed picture over black is the same every frame: composed once.
    gfx::BeginBackdrop();
    gfx::DrawSprite(gfx::kSpriteBackground, kW / 2, kH / 2, 0, gfx::kCursorArrow, gfx::kActionNone, kBackgroundAlpha);
    gfx::EndBackdrop();
}

void DrawWaitingBar() {
    ShellState& s = Shell();
    if (static_cast<float>(s.WaitingBarTarget) > s.WaitingBarWidth) s.WaitingBarWidth += 0.5f;
    SDL_Rect bar;
    bar.x = 0;
    bar.y = static_cast<int>(kH - gfx::Sprites().GlobalScale * 20.0f);
    bar.w = static_cast<int>(s.WaitingBarWidth);
    bar.h = gfx::kWindowHeight - bar.y;
    // The bar darkens as more players have joined.
    SDL_Color colour{245, 245, 245, 100};
    switch (s.WaitingCount) {
        case 0:
        case 1: colour = SDL_Color{39, 200, 245, 100}; break;
        case 2: colour = SDL_Color{39, 150, 245, 100}; break;
        case 3: colour = SDL_Color{39, 100, 245, 100}; break;
        default: break;
    }
    gfx::FillRect(bar, colour);
}

void DrawScreen(std::int32_t state) {
    if (state == core::kScreenTable) {
        // The table draws its own background and ends with the screens' overlays.
        table::DrawTableFrame(table::TableOverlays{&DrawTableButtons, &DrawTableOnTop});
        return;
    }
    DrawBackground();
    switch (state) {
        case core::kScreenConnecting:
            gfx::DrawSprite(gfx::kSpriteConnecting, kW / 2, kH / 2, 0, gfx::kCursorArrow, gfx::kActionNone,
                            Shell().PulseAlpha);
            DrawConnectionStatus();
            break;
        case core::kScreenSignedInElsewhere:
            DrawSignedInElsewhere();
            break;
        case core::kScreenMobile:
        case core::kScreenOtp:
        case core::kScreenAddECoins:
            DrawFieldsOf(state);
            break;
        case core::kScreenNickname:
            if (net::Account().nickname.size() >= kNicknameMinLength) {
                DrawCloseButton(gfx::kSpriteCloseNickname, Edge::Top, state);
            }
            DrawFieldsOf(state);
            break;
        case core::kScreenReferral:
            DrawCloseButton(gfx::kSpriteCloseReferral, Edge::Top, state);
            DrawFieldsOf(state);
            break;
        case core::kScreenCashIn:
            DrawCloseButton(gfx::kSpriteCloseCashIn, Edge::Top, state);
            DrawFieldsOf(state);
            DrawMoneyAskBox();
            break;
        case core::kScreenSpinWheel:
            screens::DrawSpinWheel();
            break;
        case core::kScreenHome:
            screens::DrawHomeTopBar();
            screens::DrawHomeButtons();
            screens::DrawProfilePanel();
            screens::DrawMerchantPanel();
            break;
        case core::kScreenJoinMenu:
            DrawCloseButton(gfx::kSpriteCloseJoinMenu, Edge::Bottom, state);
            DrawJoinMenu(state);
            break;
        case core::kScreenTablePicker:
            screens::DrawTablePicker();
            break;
        case core::kScreenFriendCode:
            DrawCloseButton(gfx::kSpriteCloseFriendCode, Edge::Bottom, state);
            DrawFieldsOf(state);
            break;
        case core::kScreenWaiting:
            DrawWaitingScreen();
            break;
        case core::kScreenCashOut:
            DrawCloseButton(gfx::kSpriteCloseCashOut, Edge::Top, state);
            DrawFieldsOf(state);
            DrawMoneyAskBox();
            break;
        case replay::kScreenReplays:
            replay::DrawReplayList();
            break;
        default:
            // 0, 2, 5 and any state without a screen: the background only.
            break;
    }
    screens::DrawNotices();
}

void DrawFrame() {
    // A table reset in progress (InputLock) keeps the last frame's draw order, so an open
    // panel still covers what lies under it.
    if (!core::Screen().InputLock) gfx::ResetDrawOrder();
    // A go-home the table held back for the round's end goes once that has been shown.
    if (table::TakeHeldHome()) core::ChangeScreen(core::kScreenHome);
    gfx::BeginFrame();
    SDL_Renderer* r = gfx::Renderer();
    gfx::ClearWindow(0, 0, 0);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    DrawScreen(core::Screen().CurrentState);
    DrawSettingsOverlay();
    LogScreenChange(core::Screen().CurrentState);
    AdvancePulse();
    gfx::PresentFrame();
}

}  // namespace shell
