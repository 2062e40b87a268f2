// The prize wheel of screen 9: its angle and speed, the swipe that launches it, and
// the spin's cost and value offset from the server's answer (F2/0D).
#pragma once

#include <cstdint>

namespace screens {

struct WheelState {
    // Turning
    float WheelAngle = 0.0f;          // degrees, clockwise, at which sprite 148 is drawn
    float WheelSpeed = 0.0f;          // degrees per 1/60 s at this moment of the spin; above 0 while it turns
    float WheelStartSpeed = 0.0f;     // the launch's strength: swiped degrees / 10
    float WheelStopAngle = 0.0f;      // where the wheel comes to rest (an absolute angle)
    float WheelTickAccum = 0.0f;      // degrees turned since the last tick sound
    float LaunchAngle = 0.0f;         // WheelAngle at the launch
    float SpinMs = 0.0f;              // how long the spin lasts, by the clock
    std::uint64_t LaunchNs = 0;       // monotonic ns at the launch
    std::uint64_t LastTurnNs = 0;     // monotonic ns of the last frame's turn

    // Swipe gesture
    float PressAngle = 0.0f;          // WheelAngle when the swipe began
    float SwipeLastY = 0.0f;          // pointer y of the last accepted swipe event; 0 = none yet
    bool SwipePressed = false;        // a swipe is in progress
    bool SwipeReleased = false;       // launched: no new swipe until the next F2/0D
    bool PressOnHub = false;          // the press fell on the red SPIN hub in the middle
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

// How long a spin that turns through `degrees` lasts, in ms of the clock (the same at
// any frame rate).
float SpinDurationMs(float degrees);

// Whether (x, y) lies on the red SPIN hub of the shown wheel.
bool OnWheelHub(std::int32_t x, std::int32_t y);

// The range of a hub click's random strength, in swiped degrees (whole swipe steps).
inline constexpr int kHubMinDegrees = 30;
inline constexpr int kHubMaxDegrees = 120;

}  // namespace screens
