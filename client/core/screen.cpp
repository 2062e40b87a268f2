#include "core/screen.h"

#include <SDL.h>

#include <atomic>
#include <thread>

#include "core/wake.h"

namespace core {
namespace {

enum TextInputRequest : int { kNoRequest = 0, kStartRequest = 1, kStopRequest = 2 };

// The thread that runs main() initialises this, so it names the video thread.
const std::thread::id g_videoThread = std::this_thread::get_id();
std::atomic<int> g_textInputRequest{kNoRequest};
std::atomic<ScreenEnterFn> g_screenEnter{nullptr};

void SetTextInput(bool on) {
    if (std::this_thread::get_id() != g_videoThread) {
        g_textInputRequest = on ? kStartRequest : kStopRequest;
        return;
    }
    g_textInputRequest = kNoRequest;
    on ? SDL_StartTextInput() : SDL_StopTextInput();
}

}  // namespace

ScreenState& Screen() {
    static ScreenState state;
    return state;
}

std::atomic<float>& LoadProgress() {
    static std::atomic<float> progress{0.0f};
    return progress;
}

void AddLoadProgress(float amount) {
    auto& p = LoadProgress();
    float old = p.load();
    while (!p.compare_exchange_weak(old, old + amount)) {
    }
    if (std::this_thread::get_id() != g_videoThread) WakeMainLoop();
}

void SetScreenEnterHook(ScreenEnterFn hook) { g_screenEnter = hook; }

void ChangeScreen(std::int32_t state) {
    ScreenState& s = Screen();
    s.PreviousState = s.CurrentState;
    s.CurrentState = state;
    // A resting main loop draws the new screen now, not at its next look.
    if (std::this_thread::get_id() != g_videoThread) WakeMainLoop();
    const ScreenEnterFn enter = g_screenEnter.load();
    if (enter != nullptr && enter(state)) {
        SetTextInput(true);
        return;
    }
    if (state != kScreenTable) s.InputLock = false;
    SetTextInput(false);
}

void ApplyPendingTextInput() {
    switch (g_textInputRequest.exchange(kNoRequest)) {
        case kStartRequest: SDL_StartTextInput(); break;
        case kStopRequest: SDL_StopTextInput(); break;
        default: break;
    }
}

void ResetScreen() {
    Screen() = ScreenState{};
    LoadProgress() = 0.0f;
    g_textInputRequest = kNoRequest;
    WakeTaken();
}

}  // namespace core
