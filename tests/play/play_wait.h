// What the end-to-end tests share to watch the client while its network thread
// runs: reads under NetLock, and bounded waits that keep the client going
// (drawing frames or ticking its timer) between looks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "core/screen.h"
#include "net/net_lock.h"

namespace playtest {

// Runs f under NetLock, as the main thread reads the client's state.
template <typename F>
auto Locked(F f) {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    return f();
}

// The screen the client shows now.
inline std::int32_t CurrentScreen() {
    return Locked([] { return core::Screen().CurrentState; });
}

// Waits until pred holds, running step and pausing between looks; false when the
// timeout passes first (pred is asked once more then).
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
                      const std::function<void()>& step, std::chrono::milliseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return pred();
        step();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace playtest
