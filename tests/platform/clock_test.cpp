// The real clock.
#include <gtest/gtest.h>

#include <thread>

#include "core/wake.h"
#include "platform/clock.h"

namespace {

// The tick counts start at the first reading. CTest runs each case in a process of
// its own, so this is that process's first: it once came out as 2^64 / 10^6 (the start
// was taken after the time it was taken from), and the network thread's first attempt,
// due "now", was then due in half a million years.
TEST(ClockTest, TheFirstTickCountOfAProcessIsNearZero) {
    const std::uint64_t first = platform::Ticks64();
    EXPECT_LT(first, 60000u);
    EXPECT_LT(platform::TicksMs(), 60000u);
    EXPECT_GE(platform::Ticks64(), first);
}

// A wake from another thread ends the sleep, whether it comes before the sleep starts
// or during it; the sleep after that is a whole one again.
TEST(ClockTest, AWakeEndsTheNextSleep) {
    std::thread waker([] { core::WakeMainLoop(); });
    EXPECT_FALSE(platform::SleepMs(60000)) << "the wake was lost";
    waker.join();
    EXPECT_TRUE(platform::SleepMs(1));
}

}  // namespace
