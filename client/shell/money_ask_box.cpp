/*
 * Draws the question box over the dimmed canvas and answers its input while
 * screens::MoneyAskShown() is true; otherwise both entry points do nothing. Box() centres the box
 * on the window, and MoneyAskButton derives both button rectangles from it, so DrawMoneyAskBox
 * paints exactly the rectangles that MoneyAskTakes hit-tests. MoneyAskTakes claims every pointer,
 * key, text and wheel event while the box is up. Only two things act: a left-button release on a
 * button, and Escape.
 */
#include "shell/money_ask_box.h"

#include <string>

#include "gfx/draw.h"
#include "gfx/video.h"
#include "screens/money_ask.h"
#include "shell/plain_ui.h"

namespace shell {
namespace {

constexpr int kBoxW = 620;
constexpr int kBoxH = 260;
constexpr int kButtonW = 200;
constexpr int kButtonH = 50;
constexpr int kButtonGap = 40;           // between the two buttons
constexpr int kButtonBottom = 28;        // the buttons' bottom edge this far above the box's
constexpr int kTitleSize = 28;
constexpr int kLineSize = 20;
constexpr float kTitleTop = 44.0f;       // the title's centre below the box's top
constexpr float kFirstLine = 100.0f;     // the first line's centre below the box's top
constexpr float kLineStep = 30.0f;
constexpr SDL_Color kTitleGold{248, 211, 25, 255};

SDL_Rect Box() {
    return SDL_Rect{(gfx::kWindowWidth - kBoxW) / 2, (gfx::kWindowHeight - kBoxH) / 2, kBoxW, kBoxH};
}

}  // namespace

SDL_Rect MoneyAskButton(MoneyAskControl control) {
    const SDL_Rect box = Box();
    // With kBoxW 620: left = box.x + (620 - 2*200 - 40) / 2 = box.x + 90, so Cancel starts at
    // box.x + 90 and Confirm at box.x + 330.
    const int left = box.x + (box.w - 2 * kButtonW - kButtonGap) / 2;
    const int x = control == MoneyAskControl::Cancel ? left : left + kButtonW + kButtonGap;
    // The buttons' top is box.y + 260 - 28 - 50 = box.y + 182.
    return SDL_Rect{x, box.y + box.h - kButtonBottom - kButtonH, kButtonW, kButtonH};
}

void DrawMoneyAskBox() {
    if (!screens::MoneyAskShown()) return;
    const screens::MoneyAsk& ask = screens::PendingMoneyAsk();
    // The form under the question is dimmed: it takes nothing until the answer.
    gfx::FillRect(SDL_Rect{0, 0, gfx::kWindowWidth, gfx::kWindowHeight}, kPanelShade);
    const SDL_Rect box = Box();
    DrawFrame(box, kPanelFill, kPanelRim, 12);
    const float cx = box.x + box.w / 2.0f;
    DrawTextCentred(ask.title, kTitleSize, kTitleGold, cx, box.y + kTitleTop);
    // Each line sits 30 px below the previous one: the first at box.y + 100, the third at box.y +
    // 160.
    float y = box.y + kFirstLine;
    for (const std::string& line : ask.lines) {
        DrawTextCentred(line, kLineSize, kPanelText, cx, y);
        y += kLineStep;
    }
    DrawPanelButton(MoneyAskButton(MoneyAskControl::Cancel), "Cancel", false);
    DrawPanelButton(MoneyAskButton(MoneyAskControl::Confirm), ask.confirmLabel, true);
}

bool MoneyAskTakes(const SDL_Event& event) {
    if (!screens::MoneyAskShown()) return false;
    switch (event.type) {
        case SDL_MOUSEBUTTONUP: {
            // Releases of other buttons are still claimed, so they never reach the form
            // underneath.
            if (event.button.button != SDL_BUTTON_LEFT) return true;
            const int x = event.button.x, y = event.button.y;
            if (Inside(MoneyAskButton(MoneyAskControl::Confirm), x, y)) {
                screens::ConfirmMoneyAsk();
            } else if (Inside(MoneyAskButton(MoneyAskControl::Cancel), x, y)) {
                screens::CancelMoneyAsk();
            }
            return true;
        }
        case SDL_KEYDOWN:
            // Return and every other key are claimed without an answer, so only a click can
            // confirm.
            if (event.key.keysym.sym == SDLK_ESCAPE) screens::CancelMoneyAsk();
            return true;
        // Presses are claimed but ignored: a button acts on release only.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_TEXTINPUT:
        case SDL_MOUSEWHEEL:
            return true;
        // Any other event type goes back to the caller for normal handling.
        default:
            return false;
    }
}

}  // namespace shell
