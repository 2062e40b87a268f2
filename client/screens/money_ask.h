// A wallet request waits for the player's yes: the cash-out and cash-in forms do not
// send on their submit, they ask first with the amount and where it goes. The request
// goes out only when the player confirms; cancelling sends nothing and keeps the form's
// text. The shell draws the question and takes its clicks and keys (shell/money_ask_box).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/packets_out.h"

namespace screens {

struct MoneyAsk {
    bool open = false;
    std::int32_t screen = 0;            // the form that asked; the question shows only there
    std::string title;                  // "Cash out 300 eCoins?"
    std::vector<std::string> lines;     // the amount and the target, spelled out
    std::string confirmLabel;           // the yes button's caption
    net::OutFrame request;              // what goes out on the yes
};
MoneyAsk& PendingMoneyAsk();

// Opens the question of the current form for a request.
void AskBeforeSending(std::string title, std::vector<std::string> lines, std::string confirmLabel,
                      net::OutFrame request);

// Whether the question is up on the screen shown now.
bool MoneyAskShown();

// The yes: sends the request, empties the form's fields and closes the question.
void ConfirmMoneyAsk();
// The no: closes the question; nothing is sent and the fields keep their text.
void CancelMoneyAsk();

}  // namespace screens
