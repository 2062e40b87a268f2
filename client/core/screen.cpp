#include "core/screen.h"

#include <SDL.h>

#include <atomic>

#include "core/wake.h"

namespace core {
namespace {

std::atomic<ScreenEnterFn> g_screenEnter{nullptr};

// Screens change on the main thread only (every handler runs there), which is SDL's
// video thread: text input starts and stops right here.
void SetTextInput(bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); }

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
}

void SetScreenEnterHook(ScreenEnterFn hook) { g_screenEnter = hook; }

void ChangeScreen(std::int32_t state) {
    ScreenState& s = Screen();
    s.PreviousState = s.CurrentState;
    s.CurrentState = state;
    const ScreenEnterFn enter = g_screenEnter.load();
    if (enter != nullptr && enter(state)) {
        SetTextInput(true);
        return;
    }
    if (state != kScreenTable) s.InputLock = false;
    SetTextInput(false);
}

void ResetScreen() {
    Screen() = ScreenState{};
    LoadProgress() = 0.0f;
    WakeTaken();
}

}  // namespace core
