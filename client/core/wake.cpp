#include "core/wake.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace core {
namespace {

std::atomic<bool> g_pending{false};   // a wake event is queued and not taken yet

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
    if (g_pending.exchange(true)) return;
    SDL_Event e{};
    e.type = WakeEventType();
    // No queue (SDL not started, or shut down): nothing waits, and the next wake tries again.
    if (SDL_PushEvent(&e) != 1) g_pending = false;
}

void WakeTaken() { g_pending = false; }

}  // namespace core
