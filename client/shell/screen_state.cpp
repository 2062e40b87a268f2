#include "shell/screen_state.h"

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
    if (!s.PulseRising) {
        --s.PulseAlpha;
        if (s.PulseAlpha <= 100) s.PulseRising = true;
    } else {
        ++s.PulseAlpha;
        if (s.PulseAlpha == 255) s.PulseRising = false;
    }
}

void ResetShellState() {
    ShellState& s = Shell();
    core::ResetScreen();
    s.SplashReady = false;
    s.QuitRequested = false;
    s.PressLatch = false;
    s.FrameDelayMs = 30;
    s.FramesThisSecond = 0;
    s.SecondStart = 0;
}

}  // namespace shell
