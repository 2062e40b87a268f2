// A test's own thread plays the client's main thread: whatever the network thread
// queued (frames, link events) is handled only when that thread drains the inbox.
// Every wait of a test that runs the network thread drains it at each look, as the
// main loop does at each iteration.
#pragma once

#include "net/inbox.h"

namespace testsupport {

// Runs what the network thread queued for the main thread (its handlers, the login).
inline void DrainNetwork() { net::DrainInbox(); }

// Drains the inbox, then reads the client's state with f.
template <typename F>
auto Drained(F f) {
    DrainNetwork();
    return f();
}

}  // namespace testsupport
