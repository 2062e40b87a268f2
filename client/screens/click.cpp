// The click dispatcher and the menus' release actions.
//
//   DispatchClick   input lock, drop test, HandleClick, then typing kept on a form
//   HandleClick     text fields (release), Button search, press, release
//   RunAction       the action-code table: 'Z' first, then the menus, the table, the emojis
#include <SDL.h>

#include "core/screen.h"
#include "files/paths.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "account/account.h"
#include "net/connection.h"
#include "net/send.h"
#include "wire/packets_out.h"
#include "screens/actions.h"
#include "screens/emojis.h"
#include "screens/home.h"
#include "screens/input.h"
#include "screens/notices.h"
#include "screens/panels.h"
#include "screens/screens.h"
#include "screens/text_field.h"
#include "screens/wheel.h"
#include "table/actions.h"
#include "table/leaving.h"
#include "table/model.h"

namespace screens {
namespace {

constexpr std::uint8_t kPickerFirstMode = 1;     // F1/03 byte 7 of the first five slots
constexpr std::uint8_t kPickerSecondMode = 0;    // F1/03 byte 7 of the second five slots
constexpr std::uint8_t kPickerFirstFlag = 1;     // F1/03 byte 9 of the first five slots
constexpr std::uint8_t kPickerSecondFlag = 0;    // F1/03 byte 9 of the second five slots
constexpr std::uint8_t kWheelAskSpin = 4;        // F2/07 byte 7: may the player spin?
constexpr double kWaitingBarFirstShare = 0.33333334;   // the waiting bar's first target: a third of the window

bool DefaultOpenUrl(const char* url) { return SDL_OpenURL(url) == 0; }
UrlOpener g_urlOpener = DefaultOpenUrl;

// Help: the rules page in the browser, or, where nothing opens it (no opener on this
// system, no page known), a notice saying where the rules are.
void OpenRules() {
    const std::string url = files::RulesPageUrl();
    if (!url.empty() && g_urlOpener(url.c_str())) return;
    const std::string path = files::RulesPagePath();
    PushNotice(kOwnNoticeKind, kOwnNoticeStyle,
               path.empty() ? "No browser could open the rules: they are rules.html among Korvane's documents."
                            : "No browser could open the rules: they are in " + path);
}

// The first field of the current screen whose box contains the point (integers,
// half sizes truncated, bounds included).
TextField* FieldAt(std::int32_t x, std::int32_t y) {
    const std::int32_t current = core::Screen().CurrentState;
    for (auto& f : Fields().TextFields) {
        if (f->screen != current) continue;
        const std::int32_t hw = f->width / 2;
        const std::int32_t hh = f->height / 2;
        if (f->centerX - hw <= x && x <= f->centerX + hw && f->centerY - hh <= y && y <= f->centerY + hh) {
            return f.get();
        }
    }
    return nullptr;
}

bool IsHandCardAction(std::uint8_t code) { return code >= table::kActHandCard0 && code <= table::kActHandCardLast; }

void EmptySelection() { table::Model().selection.clear(); }

void RequestTable(std::uint8_t code) {
    table::Model().currencyMode = 0;
    if (code < kActPickerSecond) {
        net::SendPacket(net::BuildTableRequest(kPickerFirstMode, code - kActPickerFirst, kPickerFirstFlag, 0));
    } else {
        net::SendPacket(net::BuildTableRequest(kPickerSecondMode, code - kActPickerSecond, kPickerSecondFlag, 0));
    }
}

void OpenFriendCodeEntry() {
    // The waiting screen that follows a join starts its bar at a third of the window.
    core::ScreenState& s = core::Screen();
    s.WaitingCount = 0;
    s.WaitingBarWidth = 0.0f;
    s.WaitingBarTarget = static_cast<std::int32_t>(gfx::kWindowWidth * kWaitingBarFirstShare);
    core::ChangeScreen(core::kScreenFriendCode);
}

void ToggleProfilePanel() {
    if (Panels().ProfilePanelOpen) {
        CloseProfilePanel();
    } else {
        if (Panels().AgentPanelOpen) CloseAgentPanel();
        OpenProfilePanel();
    }
    EmptySelection();
}

void ToggleAgentPanel() {
    if (Panels().AgentPanelOpen) {
        CloseAgentPanel();
    } else {
        if (Panels().ProfilePanelOpen) CloseProfilePanel();
        OpenAgentPanel();
    }
    EmptySelection();
}

// The release action of a code, with the hit Button's sprite.
void RunAction(std::uint8_t code, gfx::Sprite& sprite) {
    // A close button works, except on the wheel's screen while the wheel turns; there
    // it takes the default.
    if (code == kActClose) {
        const bool wheelTurnsHere =
            core::Screen().CurrentState == core::kScreenSpinWheel && Wheel().WheelSpeed != 0.0f;
        if (!wheelTurnsHere) {
            if (core::Screen().CurrentState == core::kScreenSpinWheel) StopWheel();
            if (gfx::Sprite* wheel = gfx::FindSprite(gfx::kSpriteSpinWheel)) wheel->visible = false;
            core::ChangeScreen(core::kScreenHome);
        } else {
            EmptySelection();
        }
        return;
    }
    if (code >= kActPickerFirst && code <= kActPickerLast) {
        RequestTable(code);
        return;
    }
    switch (code) {
        case kActCreateGame:
            Picker().publicOnly = false;
            core::ChangeScreen(core::kScreenTablePicker);
            return;
        case kActJoinPublic:
            Picker().publicOnly = true;
            core::ChangeScreen(core::kScreenTablePicker);
            return;
        case kActJoinGame: core::ChangeScreen(core::kScreenJoinMenu); return;
        case kActFriendCode: OpenFriendCodeEntry(); return;
        case kActCashOut: core::ChangeScreen(core::kScreenCashOut); return;
        case kActProfile: ToggleProfilePanel(); return;
        case kActReferral:
            core::ChangeScreen(core::kScreenReferral);
            CloseProfilePanel();
            EmptySelection();
            return;
        case kActAgent: ToggleAgentPanel(); return;
        case kActAgentCashIn:
            core::ChangeScreen(core::kScreenCashIn);
            CloseAgentPanel();
            EmptySelection();
            return;
        case kActHelp: OpenRules(); return;
        case kActAddECoins:
            if (net::Account().masterAgentFlag) core::ChangeScreen(core::kScreenAddECoins);
            CloseAgentPanel();
            EmptySelection();
            return;
        case kActFreeSpin: net::SendPacket(net::BuildWheelRequest(kWheelAskSpin)); return;
        case kActLeaveWaiting:
            // Already sent home, the round's end still on show: the player goes now.
            if (table::TakeHeldHome(true)) {
                core::ChangeScreen(core::kScreenHome);
                return;
            }
            table::NoteAskedToLeave();
            net::SendPacket(net::BuildLeaveWaiting());
            return;
        case kActClosePanel:
            CloseOpenPanel();
            EmptySelection();
            return;
        default: break;
    }
    if (ExtraActionFn extra = HomeExtras().action; extra != nullptr && extra(code, sprite)) return;
    if (table::IsTableAction(code)) {
        // A click the table cannot use says why; the picked cards stay picked.
        const std::string why = table::RunTableAction(code, sprite);
        if (!why.empty()) PushNotice(kOwnNoticeKind, kOwnNoticeStyle, why);
        return;
    }
    if (IsEmojiAction(code)) {
        RunEmojiAction(code);
        return;
    }
    // 'n', 254 and every code without an action of its own.
    EmptySelection();
}

// The text fields (release only), then the Button search, the press and the release.
void HandleClick(std::int32_t x, std::int32_t y, std::int32_t pressed) {
    if (!pressed) {
        if (TextField* field = FieldAt(x, y)) {
            if (field->isButton) {
                SubmitFields();
            } else {
                Fields().FocusedFieldId = field->focusId;
            }
            return;
        }
    }

    // A click beside an open panel closes it and does nothing else.
    if (IsBesideOpenPanel(static_cast<float>(x), static_cast<float>(y))) {
        if (!pressed) {
            CloseOpenPanel();
            EmptySelection();
        }
        return;
    }

    // The same search as the hover cursor's, for a Button with an action.
    const gfx::Button* hit = gfx::FindButtonAt(static_cast<float>(x), static_cast<float>(y), gfx::HitRule::Click);
    if (hit == nullptr) return;
    gfx::Sprite* sprite = gfx::FindSprite(hit->spriteId);
    const std::uint8_t code = hit->action;
    if (pressed) {
        if (IsHandCardAction(code)) table::PressHandCard(*sprite, x, y);
        return;
    }
    table::Model().drag = table::DragState{};
    RunAction(code, *sprite);
}

}  // namespace

void SetUrlOpener(UrlOpener opener) { g_urlOpener = opener ? opener : DefaultOpenUrl; }

void DispatchClick(std::int32_t x, std::int32_t y, std::int32_t pressed) {
    if (core::Screen().InputLock) return;
    // A dragged hand card dropped on another: the table takes the click.
    if (table::DropDraggedCard()) return;
    HandleClick(x, y, pressed);
    // Whatever the click did (a submit that sent nothing, a click beside the boxes),
    // the focused field of a form keeps taking typing.
    KeepTypingTarget();
}

}  // namespace screens
