/*
 * Holds the single pending wallet question and its request, and sends that request only on
 * confirm. AskBeforeSending fills it and tags it with the current screen, and MoneyAskShown
 * matches that tag. Confirm sends and clears that screen's fields; cancel only resets.
 */
#include "screens/money_ask.h"

#include <utility>

#include "core/screen.h"
#include "net/send.h"
#include "screens/text_field.h"

namespace screens {

MoneyAsk& PendingMoneyAsk() {
    static MoneyAsk ask;
    return ask;
}

void AskBeforeSending(std::string title, std::vector<std::string> lines, std::string confirmLabel,
                      net::OutFrame request) {
    MoneyAsk& a = PendingMoneyAsk();
    a.open = true;
    // Tying the question to this screen keeps it hidden, and a confirm ignored, once another
    // screen shows.
    a.screen = core::Screen().CurrentState;
    a.title = std::move(title);
    a.lines = std::move(lines);
    a.confirmLabel = std::move(confirmLabel);
    a.request = std::move(request);
}

bool MoneyAskShown() {
    const MoneyAsk& a = PendingMoneyAsk();
    return a.open && a.screen == core::Screen().CurrentState;
}

void ConfirmMoneyAsk() {
    MoneyAsk& a = PendingMoneyAsk();
    if (!MoneyAskShown()) return;
    // Request and screen are taken out before the reset, which would empty them.
    const net::OutFrame request = std::move(a.request);
    const std::int32_t screen = a.screen;
    a = MoneyAsk{};
    net::SendPacket(request);
    ClearFieldsOf(screen);
}

// Resetting drops the request unsent and leaves the form's fields untouched.
void CancelMoneyAsk() { PendingMoneyAsk() = MoneyAsk{}; }

}  // namespace screens
