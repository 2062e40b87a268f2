// The one send path and the small fixed-frame senders on top of it.
#include "net/send.h"

#include <event2/bufferevent.h>

#include <mutex>

#include "net/connection.h"
#include "net/link_lock.h"
#include "wire/packets_out.h"

namespace net {
namespace {
SendObserverFn g_sendObserver = nullptr;   // sees each frame before it goes out (main thread)
}  // namespace

void SetSendObserver(SendObserverFn fn) { g_sendObserver = fn; }

bool SendFrame(const std::uint8_t* frame, std::size_t length) {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    bufferevent* connection = Net().ServerConnection;
    // Without a connection the frame is dropped: nothing is queued, nothing shown. So it
    // is while the connection is not yet up, or its server not yet trusted.
    if (connection == nullptr || !ConnectionUsable() || frame == nullptr || length == 0) return false;
    if (g_sendObserver != nullptr) g_sendObserver(frame, length);
    return bufferevent_write(connection, frame, length) == 0;
}

bool SendPacket(const OutFrame& frame) { return SendFrame(frame.data(), frame.size()); }

// The small senders build their frames with the same builders as every other request,
// so each layout is written once (net/packets.h).
bool SendJoinTable(std::uint8_t mode, std::uint8_t key, std::uint8_t flag, std::uint32_t friendCode) {
    return SendPacket(BuildTableRequest(mode, key, flag, static_cast<std::int32_t>(friendCode)));
}

bool SendReport() { return SendPacket(BuildReport()); }

bool SendDiscard(core::Card card) { return SendPacket(BuildDiscard(card)); }

}  // namespace net
