// Connections: the listening socket and one bufferevent per client, on the one
// event loop. Bytes become whole frames here (wire::PeekFrame) and go to the
// Service; its replies come back through the Outbox side.
//
// Every client is bounded: a frame longer than any client packet, a stream that
// cannot be framed, a frame the Service calls malformed, more than
// maxFramesPerSecond frames in a second, or more than maxOutput bytes of replies
// waiting to be sent drops that client alone. A client silent for idleMs is
// dropped too (the client's keepalive comes every five seconds), and so is one
// whose replies make no progress for closeMs (a peer that never reads). A
// connection being closed after its last replies gets closeMs for them, no more.
//
// At most maxConnections clients at once: a connection beyond them is closed as it
// is accepted. When accepting fails (out of descriptors) the listener rests for
// kAcceptPauseMs rather than spin on the connection still waiting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "service.h"

struct event_base;
struct bufferevent;
struct evconnlistener;
struct sockaddr;
struct event;

namespace server {

struct Limits {
    std::size_t maxClientFrame = 1024;         // the largest client packet is 522 bytes (a 255-card meld)
    std::size_t maxInput = 64 * 1024;          // bytes read ahead of the frame loop
    std::size_t maxOutput = 256 * 1024;        // replies a client may leave unread
    std::uint32_t maxFramesPerSecond = 200;    // a client sends a few a second
    std::uint32_t idleMs = 60000;
    std::uint32_t closeMs = 10000;             // a stalled write, a closing connection's last replies
    std::size_t maxConnections = 1000;
};

inline constexpr std::uint32_t kAcceptPauseMs = 250;
// Descriptors kept for everything but clients (the database and its log, the
// listener, libevent's own), when the default connection cap is chosen.
inline constexpr long kReservedDescriptors = 32;
inline constexpr std::size_t kDefaultMaxConnections = 1000;
// The default cap for a descriptor limit: a quarter of what is left, at most the default.
std::size_t DefaultMaxConnections(long descriptorLimit);

class Listener : public Outbox {
public:
    Listener(event_base* base, Limits limits) : base_(base), limits_(limits) {}
    ~Listener() override;

    void SetService(Service* service) { service_ = service; }
    // Binds and listens; false with the reason logged.
    bool Listen(const std::string& host, std::uint16_t port);
    std::uint16_t Port() const { return port_; }
    std::size_t Connections() const { return conns_.size(); }
    std::uint64_t Refused() const { return refused_; }
    std::uint64_t Dropped() const { return dropped_; }

    // Drops every client (shutdown).
    void CloseAll();
    // Frees connections dropped earlier; call outside any connection's callback.
    void Sweep() { graveyard_.clear(); }
    // Tells the Service of every connection dropped since the last call.
    void FlushClosed();
    // Drops closing connections whose time for their last replies has passed (tick).
    void Reap(std::uint64_t nowMs);

    void Send(ConnId conn, const Frame& frame) override;
    void Close(ConnId conn) override;

    struct Conn {
        Listener* owner = nullptr;
        ConnId id = 0;
        bufferevent* bev = nullptr;
        std::uint64_t windowStartMs = 0;   // start of the current rate window
        std::uint32_t framesInWindow = 0;
        bool closing = false;              // close once the output is sent
        std::uint64_t closeByMs = 0;       // ... or at this time, sent or not
        bool dead = false;                 // dropped; waiting for Sweep
    };

private:
    static void OnAccept(evconnlistener* l, int fd, ::sockaddr* addr, int len, void* arg);
    static void OnRead(bufferevent* bev, void* arg);
    static void OnWrite(bufferevent* bev, void* arg);
    static void OnEvent(bufferevent* bev, short events, void* arg);
    static void OnAcceptError(evconnlistener* l, void* arg);
    static void OnAcceptPauseOver(int, short, void* arg);
    void ReadFrames(Conn& c);
    void Drop(Conn& c, const char* why);

    event_base* base_;
    Limits limits_;
    Service* service_ = nullptr;
    evconnlistener* listener_ = nullptr;
    std::uint16_t port_ = 0;
    ConnId nextId_ = 1;
    std::uint64_t dropped_ = 0;
    std::uint64_t refused_ = 0;
    ::event* acceptPause_ = nullptr;
    std::unordered_map<ConnId, std::unique_ptr<Conn>> conns_;
    std::vector<std::unique_ptr<Conn>> graveyard_;
    std::vector<ConnId> closed_;   // dropped, not yet told to the Service
};

}  // namespace server
