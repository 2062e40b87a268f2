#include "platform/clock.h"

#include "core/wake.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::atomic<FakeClock*> g_fake{nullptr};


std::uint64_t RealMonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The tick counters count from the first use, as SDL's do from SDL_Init.
std::uint64_t StartNs() {
    static const std::uint64_t start = RealMonotonicNs();
    return start;
}

}  // namespace

std::uint64_t MonotonicNs() {
    if (FakeClock* fake = g_fake.load(std::memory_order_acquire)) return fake->nowNs.load();
    return RealMonotonicNs();
}

std::uint64_t Ticks64() {
    if (FakeClock* fake = g_fake.load(std::memory_order_acquire)) return fake->nowNs.load() / 1000000ull;
    // The start first: read after the clock, a first call would start the count after
    // "now" and wrap round to a tick count of 584 million years.
    const std::uint64_t start = StartNs();
    return (RealMonotonicNs() - start) / 1000000ull;
}

std::uint32_t TicksMs() { return static_cast<std::uint32_t>(Ticks64()); }

bool SleepMs(std::uint32_t ms) {
    if (FakeClock* fake = g_fake.load(std::memory_order_acquire)) {
        // A wake asked for ends the sleep before any time passes, as a real one would.
        if (core::TakeWake()) return false;
        fake->sleptMs += ms;
        fake->AdvanceMs(ms);
        return true;
    }
    return !core::WaitForWake(ms);
}

std::uint64_t WallMonotonicNs() { return RealMonotonicNs(); }

void WallSleepMs(std::uint32_t ms) {
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    }
}

bool FakeClockInstalled() { return g_fake.load(std::memory_order_acquire) != nullptr; }

void InstallFakeClock(FakeClock* clock) {
    StartNs();
    g_fake.store(clock, std::memory_order_release);
}

}  // namespace platform
