// The network subsystem's own lock.
//
// It guards NetState, the attempt in progress and the receive buffer, which the
// network thread's callbacks change and a few main-thread calls (a send, a drop, an
// attempt asked for, the trust given) reach into. Only the functions of net/ take it,
// never a screen, a handler or a drawing: they hold it for a few lines and never
// while they run anything of the client. Tests may take it to read NetState.
// It is recursive because a callback that holds it may call another entry point that
// takes it (a lost connection drops it).
#pragma once

#include <mutex>

namespace net {

std::recursive_mutex& LinkLock();

}  // namespace net
