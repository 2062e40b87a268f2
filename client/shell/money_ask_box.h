// The question a wallet form asks before money leaves (screens/money_ask.h), drawn over
// the form with plain shapes: what is asked, the amount and the target, and two
// buttons, Cancel and the yes. While it is up it takes every click and key: Escape is
// Cancel, and Return does not say yes (a second Return must not send money).
#pragma once

#include <SDL.h>

namespace shell {

// Draws the question when the form shown now has one.
void DrawMoneyAskBox();

// Offers an event (canvas coordinates) to the question; true when it took it.
bool MoneyAskTakes(const SDL_Event& event);

// Where the buttons are (canvas coordinates), for tests.
enum class MoneyAskControl { Cancel, Confirm };
SDL_Rect MoneyAskButton(MoneyAskControl control);

}  // namespace shell
