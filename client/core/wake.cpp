#include "core/wake.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace core {
namespace {

std::atomic<bool> g_pending{false};   // a wake event is queued and not taken yet

// The frame's sleep: a wake that comes while nobody sleeps ends the next sleep at
// once, so none is lost.
std::mutex g_sleepMutex;
std::condition_variable g_sleepWake;
bool g_wakeAsked = false;

}  // namespace

std::uint32_t WakeEventType() {
    static std::once_flag once;
    static std::uint32_t type = 0;
    std::call_once(once, [] {
        const Uint32 registered = SDL_RegisterEvents(1);
        type = registered == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : registered;
    });
    return type;
}

void WakeMainLoop() {
    {
        std::lock_guard<std::mutex> lock(g_sleepMutex);
        g_wakeAsked = true;
    }
    g_sleepWake.notify_all();
    if (g_pending.exchange(true)) return;
    SDL_Event e{};
    e.type = WakeEventType();
    // No queue (SDL not started, or shut down): nothing waits, and the next wake tries again.
    if (SDL_PushEvent(&e) != 1) g_pending = false;
}

void WakeTaken() {
    g_pending = false;
    // One wake, taken once: the rest it ended has consumed it, so it does not cut the
    // frame's sleep that follows too.
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    g_wakeAsked = false;
}

bool WaitForWake(std::uint32_t ms) {
    std::unique_lock<std::mutex> lock(g_sleepMutex);
    const bool woken = g_sleepWake.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_wakeAsked; });
    g_wakeAsked = false;
    return woken;
}

bool TakeWake() {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    return std::exchange(g_wakeAsked, false);
}

}  // namespace core
