#include "core/screen.h"

namespace core {

ScreenState& Screen() {
    static ScreenState state;
    return state;
}

void ResetScreen() { Screen() = ScreenState{}; }

}  // namespace core
