/*
 * Installs a libevent bufferevent with no socket as net::Net().ServerConnection, so the client's
 * sends pile up in its output buffer. Take drains that buffer and splits it into frames with
 * wire::ScanFrames. The destructor uninstalls and frees the bufferevent only if the client still
 * points at it.
 */
#include "send_capture.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <gtest/gtest.h>

#include "net/connection.h"
#include "wire/frame.h"

namespace testsupport {

SendCapture::SendCapture() {
    base_ = event_base_new();
    connection_ = bufferevent_socket_new(base_, -1, 0);
    // No socket and no loop: writes stay in the output buffer.
    bufferevent_disable(connection_, EV_READ | EV_WRITE);
    net::Net().ServerConnection = connection_;
}

SendCapture::~SendCapture() {
    // If the client has replaced or cleared its connection, this bufferevent is not freed here.
    if (Connected()) {
        net::Net().ServerConnection = nullptr;
        bufferevent_free(connection_);
    }
    if (base_) event_base_free(base_);
}

bool SendCapture::Connected() const { return connection_ != nullptr && net::Net().ServerConnection == connection_; }

std::vector<std::vector<std::uint8_t>> SendCapture::Take() {
    std::vector<std::vector<std::uint8_t>> frames;
    if (!Connected()) return frames;
    evbuffer* out = bufferevent_get_output(connection_);
    std::vector<std::uint8_t> bytes(evbuffer_get_length(out));
    // A socket bufferevent keeps its output's front frozen between its own writes.
    evbuffer_unfreeze(out, 1);
    if (!bytes.empty()) evbuffer_remove(out, bytes.data(), bytes.size());
    evbuffer_freeze(out, 1);
    const wire::ScanResult scan = wire::ScanFrames(bytes.data(), bytes.size(), [&](const wire::FrameInfo& info) {
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(info.offset),
                            bytes.begin() + static_cast<std::ptrdiff_t>(info.offset + info.length));
        return true;
    });
    // Trailing bytes that do not make a whole frame fail the test and are lost, since they were
    // already removed.
    EXPECT_EQ(scan.consumed, bytes.size()) << "the client sent bytes that are not whole frames";
    return frames;
}

}  // namespace testsupport
