#include "net/receive.h"

#include <event2/bufferevent.h>

#include <cstring>
#include <mutex>

#include "net/connection.h"
#include "net/inbox.h"
#include "net/link_lock.h"
#include "platform/log.h"

namespace net {
namespace {

DispatchFn g_dispatcher = nullptr;           // the client's packet table (main thread)
FrameObserverFn g_frameObserver = nullptr;   // sees each frame after its handler (main thread)

void DispatchNowhere(std::uint8_t, const std::uint8_t*, std::size_t) {}

enum class Sink : std::uint8_t {
    DispatchNow,   // the main thread fed the bytes: each frame is handled at once
    Queue,         // the network thread read them: each frame goes to the inbox
};

// The frames are handled where they lie and the remainder is moved to the front
// once per loop, not after every frame: the same frames, with the same bytes, in the
// same order. Caller holds LinkLock when the sink is the queue.
ReceiveOutcome RunFrameLoop(Sink sink) {
    ReceiveState& r = Receive();
    const std::uint64_t clearsBefore = r.Clears.load();
    bool dropped = false;
    bool overflow = false;
    const wire::ScanResult scan = wire::ScanFrames(r.Buffer, r.Fill, [&](const wire::FrameInfo& frame) {
        if (sink == Sink::Queue) {
            if (!PostFrame(r.Buffer + frame.offset, frame.length)) {
                overflow = true;
                return false;
            }
            return true;
        }
        DispatchFrame(r.Buffer + frame.offset, frame.length);
        // A handler that drops the connection (login result 4) ends the loop: the
        // bytes after its frame belong to a connection that no longer exists.
        if (r.Clears.load() != clearsBefore) {
            dropped = true;
            return false;
        }
        return true;
    });
    if (dropped) {
        r.Fill = 0;
        return ReceiveOutcome::ConnectionDropped;
    }
    if (overflow) {
        platform::Log(platform::kLogError, "dropping the connection: the main thread has %zu frames waiting",
                      InboxSize());
        LoseConnectionFromLoop();
        return ReceiveOutcome::Unframeable;
    }
    if (scan.error != wire::ScanError::None) {
        // Nothing inside the stream says where the next frame starts; the only way
        // back to a framed stream is a new connection with an empty buffer.
        platform::Log(platform::kLogError, "dropping the connection: %s at byte %zu",
                      wire::ScanErrorName(scan.error), scan.consumed);
        if (sink == Sink::Queue) {
            LoseConnectionFromLoop();
        } else {
            LoseConnection();
        }
        return ReceiveOutcome::Unframeable;
    }
    const std::size_t left = r.Fill - scan.consumed;
    if (left != 0 && scan.consumed != 0) std::memmove(r.Buffer, r.Buffer + scan.consumed, left);
    r.Fill = left;
    return ReceiveOutcome::Ok;
}

}  // namespace

ReceiveState& Receive() {
    static ReceiveState state;
    return state;
}

void ClearReceiveBuffer() {
    ReceiveState& r = Receive();
    r.Fill = 0;
    ++r.Clears;
}

void ResetReceiveState() {
    ReceiveState& r = Receive();
    std::memset(r.Buffer, 0, sizeof r.Buffer);
    r.Fill = 0;
    r.Clears = 0;
    r.Dispatch = nullptr;
}

void SetDispatchHook(DispatchFn fn) { Receive().Dispatch = fn; }

void SetDispatcher(DispatchFn fn) { g_dispatcher = fn; }

void SetFrameObserver(FrameObserverFn fn) { g_frameObserver = fn; }

void DispatchFrame(const std::uint8_t* frame, std::size_t length) {
    const ReceiveState& r = Receive();
    const DispatchFn dispatch = r.Dispatch ? r.Dispatch : g_dispatcher ? g_dispatcher : &DispatchNowhere;
    // A whole frame (the scan checked its header): C1 keeps its opcode at byte 4, C2 at byte 3.
    const std::size_t at = frame[0] == wire::kShortMarker ? wire::kShortOpcodeOffset : wire::kLongOpcodeOffset;
    const std::uint8_t opcode = length > at ? frame[at] : 0;
    dispatch(opcode, frame, length);
    if (g_frameObserver != nullptr) g_frameObserver(frame, length);
}

ReceiveOutcome ReceiveBytes(const std::uint8_t* data, std::size_t length) {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    ReceiveState& r = Receive();
    ReceiveOutcome outcome = ReceiveOutcome::Ok;
    while (length != 0) {
        std::size_t chunk = kReceiveBufferSize - r.Fill;
        if (chunk > length) chunk = length;
        std::memcpy(r.Buffer + r.Fill, data, chunk);
        r.Fill += chunk;
        data += chunk;
        length -= chunk;
        outcome = RunFrameLoop(Sink::DispatchNow);
        if (outcome != ReceiveOutcome::Ok) break;
    }
    return outcome;
}

void OnConnectionRead(bufferevent* connection, void*) {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    // Nothing of a server not yet trusted is read: it stays in libevent's buffer.
    if (!ConnectionUsable()) return;
    ReceiveState& r = Receive();
    // A read takes at most the free space; whatever libevent still holds is read
    // in the same callback, so nothing waits for the next arrival. The frame loop
    // always leaves less than a whole buffer behind (a frame of the buffer's size
    // is complete), so there is room for every further read.
    while (Net().ServerConnection == connection) {
        const std::size_t read = bufferevent_read(connection, r.Buffer + r.Fill, kReceiveBufferSize - r.Fill);
        if (read == 0) break;
        r.Fill += read;
        if (RunFrameLoop(Sink::Queue) != ReceiveOutcome::Ok) break;
    }
}

}  // namespace net
