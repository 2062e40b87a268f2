// The one send path (the main thread's requests; the network thread writes only its
// keepalive), and the three small fixed senders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/card.h"
#include "wire/packets_out.h"

namespace net {

// Hands a whole frame to the connection. False when there is no connection (the
// frame is dropped silently) or the write failed. Main thread; takes LinkLock for the
// moment of the write.
bool SendFrame(const std::uint8_t* frame, std::size_t length);

// Sees every frame that goes out, before it is written (the shell installs the replay
// recorder here, which notes the table asked for); nullptr for none. Main thread.
using SendObserverFn = void (*)(const std::uint8_t* frame, std::size_t length);
void SetSendObserver(SendObserverFn fn);

// Hands a built frame to the one send path (SendFrame); false when it did not go out.
bool SendPacket(const OutFrame& frame);

// Packet F1/03 (table request) from its three bytes and the friend code.
bool SendJoinTable(std::uint8_t mode, std::uint8_t key, std::uint8_t flag, std::uint32_t friendCode);
// Packet F2/02 (report), no payload.
bool SendReport();
// Packet F3/01 (discard) with one card.
bool SendDiscard(core::Card card);

}  // namespace net
