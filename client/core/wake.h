// Waking the main loop from another thread.
//
// When nothing on screen moves, the main loop rests until the next input event or the
// next moment its picture changes by itself. State that another thread changes (a
// packet's handler, the connection going, the start-up progress) would not be drawn
// until then; so whatever changes it from another thread wakes the loop with one
// event of its own. Wakes coalesce: one event is pending at most.
#pragma once

#include <cstdint>

namespace core {

// Queues the wake event unless one is pending already. Safe from any thread; does
// nothing before SDL's event queue exists.
void WakeMainLoop();

// The wake event's type (registered with SDL on first use).
std::uint32_t WakeEventType();

// The main loop took the wake event off its queue: the next wake queues another.
void WakeTaken();

}  // namespace core
