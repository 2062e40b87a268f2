/*
 * Holds the shell's single state object and steps the pulse that fades pulsing sprites between
 * alpha 100 and 255. The pulse runs for kPulseRunMs after the last wake, then climbs back to 255
 * and stays there.
 */
#include "shell/screen_state.h"

#include "platform/clock.h"
#include "platform/log.h"
#include "screens/text_field.h"
#include <SDL.h>
#include <atomic>
#include <thread>
namespace shell {

ShellState& Shell() {
    static ShellState state;
    return state;
}

void AdvancePulse() {
    ShellState& s = Shell();
    // Example: with a wake at tick 5000, from tick 7000 on each call raises the alpha by one until
    // it reaches 255, and later calls return at once.
    if (platform::Ticks64() >= s.PulseWokenAt + kPulseRunMs) {
        // Left alone: back up to full strength, and rest there.
        if (s.PulseAlpha == 255) {
            s.PulseRising = false;
            return;
        }
        s.PulseRising = true;
    }
    if (!s.PulseRising) {
        --s.PulseAlpha;
        if (s.PulseAlpha <= 100) s.PulseRising = true;
    } else {
        ++s.PulseAlpha;
        if (s.PulseAlpha == 255) s.PulseRising = false;
    }
}

void WakePulse() { Shell().PulseWokenAt = platform::Ticks64(); }

// It ends with WakePulse, so the pulse runs again from the moment of the reset.
void ResetShellState() {
    ShellState& s = Shell();
    core::ResetScreen();
    s.SplashReady = false;
    s.QuitRequested = false;
    s.PressLatch = false;
    s.FrameDelayMs = 30;
    s.FramesThisSecond = 0;
    s.SecondStart = 0;
    s.Resting = false;
    s.QuietFrames = 0;
    s.RedrawAt.reset();
    s.LastFrameNs = 0;
    s.RestedThisSecond = false;
    s.PresentedThisSecond = 0;
    WakePulse();
}

}  // namespace shell
