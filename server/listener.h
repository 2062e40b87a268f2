// Connections: the listening socket and one bufferevent per client, on the one
// event loop. Bytes become whole frames here (wire::PeekFrame) and go to the
// Service; its replies come back through the Outbox side.
//
// Every client is bounded: a frame longer than any client packet, a stream that
// cannot be framed, a frame the Service calls malformed, more than
// maxFramesPerSecond frames in a second, or more than maxOutput bytes of replies
// waiting to be sent drops that client alone. A client silent for idleMs is
// dropped too (the client's keepalive comes every five seconds).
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

namespace server {

struct Limits {
    std::size_t maxClientFrame = 1024;         // the largest client packet is 522 bytes (a 255-card meld)
    std::size_t maxInput = 64 * 1024;          // bytes read ahead of the frame loop
    std::size_t maxOutput = 256 * 1024;        // replies a client may leave unread
    std::uint32_t maxFramesPerSecond = 200;    // a client sends a few a second
    std::uint32_t idleMs = 60000;
};

class Listener : public Outbox {
public:
    Listener(event_base* base, Limits limits) : base_(base), limits_(limits) {}
    ~Listener() override;

    void SetService(Service* service) { service_ = service; }
    // Binds and listens; false with the reason logged.
    bool Listen(const std::string& host, std::uint16_t port);
    std::uint16_t Port() const { return port_; }
    std::size_t Connections() const { return conns_.size(); }
    std::uint64_t Dropped() const { return dropped_; }

    // Drops every client (shutdown).
    void CloseAll();
    // Frees connections dropped earlier; call outside any connection's callback.
    void Sweep() { graveyard_.clear(); }
    // Tells the Service of every connection dropped since the last call.
    void FlushClosed();

    void Send(ConnId conn, const Frame& frame) override;
    void Close(ConnId conn) override;

    struct Conn {
        Listener* owner = nullptr;
        ConnId id = 0;
        bufferevent* bev = nullptr;
        std::uint64_t windowStartMs = 0;   // start of the current rate window
        std::uint32_t framesInWindow = 0;
        bool closing = false;              // close once the output is sent
        bool dead = false;                 // dropped; waiting for Sweep
    };

private:
    static void OnAccept(evconnlistener* l, int fd, ::sockaddr* addr, int len, void* arg);
    static void OnRead(bufferevent* bev, void* arg);
    static void OnWrite(bufferevent* bev, void* arg);
    static void OnEvent(bufferevent* bev, short events, void* arg);
    void ReadFrames(Conn& c);
    void Drop(Conn& c, const char* why);

    event_base* base_;
    Limits limits_;
    Service* service_ = nullptr;
    evconnlistener* listener_ = nullptr;
    std::uint16_t port_ = 0;
    ConnId nextId_ = 1;
    std::uint64_t dropped_ = 0;
    std::unordered_map<ConnId, std::unique_ptr<Conn>> conns_;
    std::vector<std::unique_ptr<Conn>> graveyard_;
    std::vector<ConnId> closed_;   // dropped, not yet told to the Service
};

}  // namespace server
