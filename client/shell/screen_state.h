// The shell's own state: the main loop's, the start-up's, and its names for the
// display state it shares with the folders below (core/screen.h).
//
// State changes come from packet handlers, clicks, Return, Escape and F8, all on the
// main thread and all through core::ChangeScreen.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "core/screen.h"

namespace shell {

// ---- Shell state -----------------------------------------------------------------
struct ShellState {
    // Shared with the folders below, which reach them through core/screen.h; these
    // are the same objects under the shell's names.
    std::uint8_t& PulseAlpha = core::Screen().PulseAlpha;            // alpha of pulsing sprites, 100..255
    bool& PulseRising = core::Screen().PulseRising;                  // direction of PulseAlpha
    std::int32_t& WaitingCount = core::Screen().WaitingCount;        // waiting bar level 0..3 (packet F2/0B)
    float& WaitingBarWidth = core::Screen().WaitingBarWidth;         // drawn width, grows towards the target
    std::int32_t& WaitingBarTarget = core::Screen().WaitingBarTarget;// width the bar grows to
    std::atomic<float>& LoadProgress = core::LoadProgress();         // progress and stage selector; screens show from 1.0

    // Staged start-up
    bool SplashReady = false;                     // sprites 81 and 131 are loaded

    // Main loop
    bool QuitRequested = false;                   // the window was closed
    bool PressLatch = false;                      // a press was dispatched and no left release followed
    std::int32_t FrameDelayMs = 30;               // sleep after each iteration
    std::int32_t FramesThisSecond = 0;            // iterations finished in the current pacing window
    std::uint64_t SecondStart = 0;                // start of the current pacing window (Ticks64)

    // Resting: when frames stop changing, the loop waits for an event or the picture's next change
    bool Resting = false;                         // the next iteration waits before it draws
    std::int32_t QuietFrames = 0;                 // drawn frames in a row that changed nothing on screen
    std::optional<std::uint32_t> RedrawAt;        // when the last frame's picture changes by itself (TicksMs)
    std::uint64_t LastFrameNs = 0;                // start of the last drawn frame (MonotonicNs)
    bool RestedThisSecond = false;                // the pacing window held a rest: its count says nothing of speed
    std::int32_t PresentedThisSecond = 0;         // frames put on the window in the current pacing window
    std::uint64_t PulseWokenAt = 0;               // last input or screen change (Ticks64): the pulse runs a while after it
};

ShellState& Shell();

// The start-up progress and the screen change live in core/, where every folder
// reaches them; the shell's callers may keep these names.
inline void AddLoadProgress(float amount) { core::AddLoadProgress(amount); }
inline void ChangeScreen(std::int32_t state) { core::ChangeScreen(state); }

// Advances PulseAlpha by one step: down to 100, then up to 255, and so on. The pulse is
// decoration: kPulseRunMs after the last input or screen change it turns back up to 255
// and rests there, so a screen left alone stops changing; WakePulse starts it again.
inline constexpr std::uint64_t kPulseRunMs = 2000;
void AdvancePulse();
void WakePulse();

// Puts the shell state back to its program-start values (tests).
void ResetShellState();

}  // namespace shell
