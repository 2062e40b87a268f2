// The network thread's hand-over to the main thread.
//
// The network thread only moves bytes: it cuts whole frames out of the stream and
// notes what happens to the link (up, lost, an attempt failed, a server waiting for
// the player's trust, a login due again). Each goes into this bounded queue with one
// wake of the main loop; the main thread drains it at the top of each iteration and
// runs every handler there, so no screen, model or account is ever touched by the
// network thread and none needs a lock.
//
// Every item carries the connection it belongs to (the receive buffer's clear count
// when it was queued). A handler that drops the connection (login result 4) makes
// every later item of that connection stale: it is skipped, as the frame loop once
// skipped the rest of a read. A connection the network thread loses keeps what it
// queued before the loss: those frames came before the end, as they always did.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/connection.h"

namespace net {

// A queue that grows past these is a main thread that stopped draining: the network
// thread drops the connection (with a log line), as the practice server drops a
// client that does not read. A table sends a handful of frames a second, and a burst
// of several receive buffers of small frames (read in one callback run) fits.
inline constexpr std::size_t kInboxMaxItems = 65536;
inline constexpr std::size_t kInboxMaxBytes = 16u * 1024u * 1024u;

enum class LinkEvent : std::uint8_t {
    LoopStarted,     // the network loop runs: the start-up's tenth
    Up,              // the connection is up (and trusted): the login goes out
    Lost,            // the connection was lost: the connecting screen
    AttemptFailed,   // an attempt ended without a connection: the connecting screen, the practice room's watch
    TrustAsked,      // a server waits for the player's trust, or was refused: the connecting screen shows why
    LoginDue,        // the token login went unanswered past its deadline: sent again
};

// ---- Network thread ------------------------------------------------------------------------

// Queues a copy of one whole frame of the current connection; false when the queue is
// full (the caller drops the connection). Caller holds LinkLock.
bool PostFrame(const std::uint8_t* frame, std::size_t length);

// Queues a link event (with the failure of an AttemptFailed) for the current connection.
// Caller holds LinkLock.
void PostLinkEvent(LinkEvent event, Failure failure = Failure::None);

// ---- Main thread ---------------------------------------------------------------------------

// Runs everything queued, in order: frames through the installed dispatcher (and the
// frame observer), link events through their main-thread work. Returns the number of
// items taken. Call on the main thread only, holding no lock.
std::size_t DrainInbox();

// Items waiting (tests, the benchmark).
std::size_t InboxSize();

// The main thread dropped the connection named `connection` (a handler, the player):
// whatever of it, or of an earlier one, is still queued is skipped. Caller holds LinkLock.
void DiscardQueuedUpTo(std::uint64_t connection);

// Empties the queue (state reset, tests).
void ResetInbox();

}  // namespace net
