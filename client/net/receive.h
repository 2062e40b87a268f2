// Receive buffering: the bytes of the connection collect in one fixed buffer and
// every complete frame in it goes, in arrival order, to the main thread's inbox
// (net/inbox.h), which hands it to the packet dispatcher there. Bytes fed in on the
// main thread itself (ReceiveBytes: the fuzzer, the benchmark, handler tests) are
// dispatched at once, through the same frame loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "wire/frame.h"

struct bufferevent;

namespace net {

inline constexpr std::size_t kReceiveBufferSize = wire::kMaxFrameSize;   // one buffer holds the largest frame

// The function each complete frame goes to: the dispatcher the client installs
// (SetDispatcher), unless a test or a harness replaces it (SetDispatchHook).
using DispatchFn = void (*)(std::uint8_t opcode, const std::uint8_t* frame, std::size_t length);

// Buffer and Fill are guarded by LinkLock; Dispatch is the main thread's.
struct ReceiveState {
    std::uint8_t Buffer[kReceiveBufferSize] = {};   // bytes received and not yet consumed; a frame starts at offset 0
    std::size_t Fill = 0;                            // valid bytes in Buffer, 0..kReceiveBufferSize
    std::atomic<std::uint64_t> Clears{0};            // times the buffer was emptied by a drop: names the
                                                     // connection; a handler's drop is seen by this changing
    DispatchFn Dispatch = nullptr;                   // null = the installed dispatcher
};
ReceiveState& Receive();

// Empties the buffer because the connection it belongs to is gone.
void ClearReceiveBuffer();

// Puts the receive state back to program-start values; the hook goes, the
// installed dispatcher stays.
void ResetReceiveState();

// Replaces the dispatcher (tests, fuzzers, benchmarks); nullptr restores the
// installed one. Main thread.
void SetDispatchHook(DispatchFn fn);

// Installs the client's packet table, which every frame goes to when no hook is
// set (the shell, at start-up and in its state reset). Without one, frames are
// consumed and go nowhere. Main thread.
void SetDispatcher(DispatchFn fn);

// Sees every whole frame after its handler ran, whatever dispatcher is in place (the
// shell installs the replay recorder here); nullptr for none. Main thread.
using FrameObserverFn = void (*)(const std::uint8_t* frame, std::size_t length);
void SetFrameObserver(FrameObserverFn fn);

enum class ReceiveOutcome : std::uint8_t {
    Ok,                  // every whole frame was dispatched; any incomplete frame waits in the buffer
    ConnectionDropped,   // a handler dropped the connection; the rest of its bytes were discarded
    Unframeable,         // the stream cannot be framed: the connection was lost (screen 1), the buffer is empty
};

// Appends bytes to the buffer, as many as fit each time, and runs the frame loop
// after each append, dispatching each whole frame at once on the calling thread (the
// main thread). The socket path, the fuzzer and the benchmark all go through the
// same frame loop.
ReceiveOutcome ReceiveBytes(const std::uint8_t* data, std::size_t length);

// Hands one whole frame to the dispatcher in place (the hook, else the installed
// packet table), then to the frame observer. Main thread.
void DispatchFrame(const std::uint8_t* frame, std::size_t length);

// The connection's read callback (network thread): reads everything libevent holds
// and queues each whole frame for the main thread; a stream that cannot be framed,
// or a main thread that stopped draining, loses the connection.
void OnConnectionRead(bufferevent* connection, void* unused);

}  // namespace net
