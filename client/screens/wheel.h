// The prize wheel of screen 9: its angle and speed, the swipe that launches it, and
// the spin's cost and value offset from the server's answer (F2/0D).
#pragma once

#include <cstdint>

namespace screens {

struct WheelState {
    // Turning
    float WheelAngle = 0.0f;          // degrees, clockwise, at which sprite 148 is drawn
    float WheelSpeed = 0.0f;          // degrees added per frame while above 0
    float WheelStartSpeed = 0.0f;     // WheelSpeed at the launch
    float WheelStopAngle = 0.0f;      // the wheel stops once WheelAngle reaches this
    float WheelTickAccum = 0.0f;      // degrees turned since the last tick sound

    // Swipe gesture
    float PressAngle = 0.0f;          // WheelAngle when the swipe began
    float SwipeLastY = 0.0f;          // pointer y of the last accepted swipe event; 0 = none yet
    bool SwipePressed = false;        // a swipe is in progress
    bool SwipeReleased = false;       // launched: no new swipe until the next F2/0D
    std::uint64_t SwipePressTime = 0; // monotonic ns at the press

    // From the server's answer
    std::uint8_t WheelValueOffset = 0;   // subtracted from the reported pixel value
    std::uint32_t SpinCost = 0;          // eCoins per spin, shown in the caption
};
WheelState& Wheel();

// Stops a turning wheel without reporting a value: leaving screen 9 while it turns
// must not leave WheelSpeed above 0, which would hold the close buttons dead.
void StopWheel();   // also drops the wheel's own hints

// Puts the wheel back to its program-start values (tests).
void ResetWheel();

}  // namespace screens
