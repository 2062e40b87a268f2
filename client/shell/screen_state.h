// Screen states and the one screen-change routine.
//
// The client shows exactly one screen at a time, selected by CurrentState. Every
// Button carries the state it was registered in, so it reacts only there; every
// TextField belongs to one state. State changes come from packet handlers (network
// thread, NetLock held), clicks, Return, Escape and F8 (main thread, NetLock held).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/screen.h"

namespace shell {

// ---- Shell state -----------------------------------------------------------------
struct ShellState {
    // Pulsing pictures
    std::uint8_t PulseAlpha = 255;                // alpha of pulsing sprites, 100..255
    bool PulseRising = false;                     // direction of PulseAlpha

    // Waiting bar of screen 20
    std::int32_t WaitingCount = 0;                // level 0..3 (packet F2/0B)
    float WaitingBarWidth = 0.0f;                 // drawn width in pixels, grows towards the target
    std::int32_t WaitingBarTarget = 0;            // width the bar grows to

    // Staged start-up
    bool SplashReady = false;                     // sprites 81 and 131 are loaded
    std::atomic<float> LoadProgress{0.0f};        // progress and stage selector; screens show from 1.0

    // Main loop
    bool QuitRequested = false;                   // the window was closed
    bool PressLatch = false;                      // a press was dispatched and no left release followed
    std::int32_t FrameDelayMs = 30;               // sleep after each iteration
    std::int32_t FramesThisSecond = 0;            // iterations finished in the current pacing window
    std::uint64_t SecondStart = 0;                // start of the current pacing window (Ticks64)
};

ShellState& Shell();

// Adds amount to LoadProgress atomically (the network thread adds its tenths).
void AddLoadProgress(float amount);

// The one screen change with text-input handling (core::Screen() holds the state):
// PreviousState takes CurrentState;
// every TextField of the new screen is emptied and the first focused (text input starts),
// or, when the screen has none, text input stops and InputLock is cleared (except
// for the card table, 21, which keeps it).
void ChangeScreen(std::int32_t state);

// Applies a text-input start or stop that ChangeScreen asked for from another
// thread. SDL's text input belongs to the video thread, so the network thread's
// screen changes leave the request here and the main loop carries it out.
void ApplyPendingTextInput();

// Advances PulseAlpha by one step: down to 100, then up to 255, and so on.
void AdvancePulse();

// Puts the shell state back to its program-start values (tests).
void ResetShellState();

}  // namespace shell
