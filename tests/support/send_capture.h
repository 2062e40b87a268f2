// Catches what the client sends through the real send path without a peer: a
// connection object with no socket and no loop stands in for the server's, and the
// frames collect in its output buffer, where the test reads them back whole.
#pragma once

#include <cstdint>
#include <vector>

struct event_base;
struct bufferevent;

namespace testsupport {

class SendCapture {
public:
    // Installs the stand-in as the client's connection (caller holds no lock).
    SendCapture();
    // Removes it again, unless the client already dropped it.
    ~SendCapture();
    SendCapture(const SendCapture&) = delete;
    SendCapture& operator=(const SendCapture&) = delete;

    // Every frame sent since the last call, in order.
    std::vector<std::vector<std::uint8_t>> Take();
    // Whether the stand-in is still the client's connection.
    bool Connected() const;

private:
    event_base* base_ = nullptr;
    bufferevent* connection_ = nullptr;
};

}  // namespace testsupport
