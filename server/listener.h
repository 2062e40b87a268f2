// A listening socket. Each accepted socket becomes a client of the one
// Connections (connections.h), which holds every limit: a listener only asks it
// whether the peer may come in and hands it a bufferevent. A TLS listener hands it a
// bufferevent_openssl whose handshake starts with the client's hello (tls.h): the
// connection is counted, and its sign-in deadline runs, from the accept on, so the
// handshake itself is held to every limit a plain client is.
//
// When accepting fails (out of descriptors) the listener rests for kAcceptPauseMs
// rather than spin on the connection still waiting.
#pragma once

#include <cstdint>
#include <string>

#include "connections.h"
#include "tls.h"

struct event_base;
struct evconnlistener;
struct sockaddr;
struct event;

namespace server {

inline constexpr std::uint32_t kAcceptPauseMs = 250;
// Descriptors kept for everything but clients (the database and its log, the
// listener, libevent's own), when the default connection cap is chosen.
inline constexpr long kReservedDescriptors = 32;
inline constexpr std::size_t kDefaultMaxConnections = 1000;
// The default cap for a descriptor limit: a quarter of what is left, at most the default.
std::size_t DefaultMaxConnections(long descriptorLimit);

class Listener {
public:
    // tls: the clients speak TLS (nullptr: plain); it outlives the listener.
    Listener(event_base* base, Connections& clients, const Tls* tls = nullptr)
        : base_(base), clients_(clients), tls_(tls) {}
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and listens; false with the reason logged.
    bool Listen(const std::string& host, std::uint16_t port);
    std::uint16_t Port() const { return port_; }
    // Stops taking connections (shutdown); the ones in already stay.
    void Stop();

private:
    static void OnAccept(evconnlistener* l, int fd, ::sockaddr* addr, int len, void* arg);
    static void OnAcceptError(evconnlistener* l, void* arg);
    static void OnAcceptPauseOver(int, short, void* arg);

    event_base* base_;
    Connections& clients_;
    const Tls* tls_;
    evconnlistener* listener_ = nullptr;
    std::uint16_t port_ = 0;
    ::event* acceptPause_ = nullptr;
};

}  // namespace server
