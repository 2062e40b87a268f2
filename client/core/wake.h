// Waking the main loop from another thread.
//
// The main loop either rests (nothing on screen moves: it waits for an input event or
// the moment its picture changes by itself) or sleeps out the rest of a frame. What
// another thread brings (the network's inbox, the catalogue's decoding, the replay
// list's scan) would wait for either to end; so that thread calls WakeMainLoop, the
// one wake there is: it queues an event that ends a rest and ends a frame's sleep
// (platform::SleepMs) at once. Wakes coalesce: one event is pending at most.
#pragma once

#include <cstdint>

namespace core {

// Queues the wake event unless one is pending already, and ends the main loop's
// sleep. Safe from any thread; the event needs SDL's queue (nothing is queued before
// it exists, and the next wake tries again).
void WakeMainLoop();

// The wake event's type (registered with SDL on first use).
std::uint32_t WakeEventType();

// The main loop took the wake event off its queue: the next wake queues another.
void WakeTaken();

// ---- The frame's sleep (platform::SleepMs) ------------------------------------------------
// Waits up to ms of real time; true when a wake ended the wait (or came since the last
// one), which it consumes.
bool WaitForWake(std::uint32_t ms);
// True, once, when a wake came since the last look (the fake clock's sleep).
bool TakeWake();

}  // namespace core
