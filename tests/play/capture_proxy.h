// A loopback relay between the client and the server that keeps a copy of every
// byte: what an eavesdropper on the network between them would see. It listens on
// 127.0.0.1 at a port of its own and relays each connection it accepts to the
// server's port, from its own thread; every wait is bounded.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace playtest {

class CaptureProxy {
public:
    explicit CaptureProxy(std::uint16_t serverPort);
    ~CaptureProxy();
    CaptureProxy(const CaptureProxy&) = delete;
    CaptureProxy& operator=(const CaptureProxy&) = delete;

    std::uint16_t Port() const { return port_; }
    // Everything relayed so far, each direction on its own, connection after connection.
    std::vector<std::uint8_t> FromClient() const;
    std::vector<std::uint8_t> FromServer() const;
    std::size_t Connections() const;

private:
    struct Pipe {
        int client = -1;
        int server = -1;
    };
    void Relay();
    bool Forward(int from, int to, std::vector<std::uint8_t>& copy);

    std::uint16_t serverPort_;
    std::uint16_t port_ = 0;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> fromClient_;
    std::vector<std::uint8_t> fromServer_;
    std::vector<Pipe> pipes_;      // the relay thread's own
    std::size_t connections_ = 0;
    std::thread thread_;
};

// Whether needle occurs in haystack (an empty needle never does).
bool Contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle);

}  // namespace playtest
