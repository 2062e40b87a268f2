/*
 * Accepts client sockets for the one Connections, on a libevent listener bound to a numeric IPv4
 * or IPv6 address. Each accepted socket is first put to Connections::Admits, then wrapped in a TLS
 * or plain bufferevent and handed over by Adopt. An accept error disables the listener and arms a
 * one-shot timer whose callback enables it again. Stop disables both, and the destructor frees the
 * timer before the listener.
 */
#include "listener.h"

#include <arpa/inet.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "log.h"

namespace server {
namespace {

constexpr int kBacklog = 1024;   // many clients may connect at once

timeval Timeval(std::uint32_t ms) {
    // Splits milliseconds into seconds and microseconds: 250 gives {0, 250000}, and 1500 gives {1,
    // 500000}.
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
}

}  // namespace

std::size_t DefaultMaxConnections(long descriptorLimit) {
    // With a limit of 1024, spare is 992 and the cap is 248. With 10000, the quarter (2492) is cut
    // to 1000. A limit of 20 still leaves 4 spare and a cap of 1.
    const long spare = std::max(4L, descriptorLimit - kReservedDescriptors);
    return std::min<std::size_t>(kDefaultMaxConnections, static_cast<std::size_t>(std::max(1L, spare / 4)));
}

Listener::~Listener() {
    if (acceptPause_) event_free(acceptPause_);
    if (listener_) evconnlistener_free(listener_);
}

bool Listener::Listen(const std::string& host, std::uint16_t port) {
    sockaddr_storage address{};
    socklen_t length = 0;
    unsigned flags = LEV_OPT_REUSEABLE | LEV_OPT_CLOSE_ON_FREE;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // Only a literal address is accepted, with IPv4 tried first; no host name is resolved.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
        // An IPv6 address means itself, never the IPv4 ones too.
        flags |= LEV_OPT_BIND_IPV6ONLY;
    } else {
        Log(kLogError, "cannot listen: %s is no IPv4 or IPv6 address", host.c_str());
        return false;
    }
    listener_ = evconnlistener_new_bind(base_, &Listener::OnAccept, this, flags, kBacklog,
                                        reinterpret_cast<sockaddr*>(&address), static_cast<int>(length));
    if (!listener_) {
        Log(kLogError, "cannot listen on %s:%u: %s", host.c_str(), port, std::strerror(errno));
        return false;
    }
    evconnlistener_set_error_cb(listener_, &Listener::OnAcceptError);
    acceptPause_ = evtimer_new(base_, &Listener::OnAcceptPauseOver, this);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    // Reads the port back from the socket, so Port() gives the one the system chose when port 0
    // was asked for.
    getsockname(evconnlistener_get_fd(listener_), reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return true;
}

void Listener::Stop() {
    if (listener_) evconnlistener_disable(listener_);
    if (acceptPause_) event_del(acceptPause_);
}

// Out of descriptors or a similar passing failure. The connection that could not
// be accepted is still waiting, so an armed listener would wake at once, again and
// again: it rests a moment instead, and the clients that go meanwhile free theirs.
void Listener::OnAcceptError(evconnlistener* l, void* arg) {
    auto* self = static_cast<Listener*>(arg);
    Log(kLogWarn, "accept failed: %s; not accepting for %u ms", std::strerror(errno), kAcceptPauseMs);
    // Disabled first, so the waiting connection no longer wakes the listener until the timer
    // enables it again.
    evconnlistener_disable(l);
    const timeval pause = Timeval(kAcceptPauseMs);
    evtimer_add(self->acceptPause_, &pause);
}

void Listener::OnAcceptPauseOver(int, short, void* arg) {
    auto* self = static_cast<Listener*>(arg);
    if (self->listener_) evconnlistener_enable(self->listener_);
}

void Listener::OnAccept(evconnlistener*, int fd, sockaddr* addr, int, void* arg) {
    auto* self = static_cast<Listener*>(arg);
    const Source source = SourceOf(addr);
    // A refused peer is closed before any bufferevent exists.
    if (!self->clients_.Admits(source)) {
        evutil_closesocket(fd);
        return;
    }
    bufferevent* bev = self->tls_ ? self->tls_->Accept(self->base_, fd, BEV_OPT_CLOSE_ON_FREE)
                                  : bufferevent_socket_new(self->base_, fd, BEV_OPT_CLOSE_ON_FREE);
    // No bufferevent holds the descriptor when creation fails, so it is closed here.
    if (!bev) {
        evutil_closesocket(fd);
        return;
    }
    self->clients_.Adopt(bev, source);
}

}  // namespace server
