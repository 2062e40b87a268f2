// The prize wheel: the server's answer, the swipe gesture and the drawing of screen 9.
#include "screens/wheel.h"

namespace screens {

WheelState& Wheel() {
    static WheelState state;
    return state;
}

void ResetWheel() { Wheel() = WheelState{}; }

}  // namespace screens
