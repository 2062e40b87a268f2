#include "listener.h"

#include <arpa/inet.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "log.h"
#include "wire/frame.h"

namespace server {
namespace {

constexpr int kBacklog = 1024;          // many clients may connect at once
constexpr std::uint64_t kRateWindowMs = 1000;

// The length a frame's header states, once the header shows it; 0 before.
std::size_t DeclaredLength(const std::uint8_t* data, std::size_t avail) {
    if (avail >= wire::kShortLengthKnownAt && data[0] == wire::kShortMarker)
        return static_cast<std::size_t>(data[wire::kShortLengthOffset]) |
               static_cast<std::size_t>(data[wire::kShortLengthOffset + 1]) << 8;
    if (avail >= wire::kLongLengthOffset + 2 && data[0] == wire::kLongMarker)
        return static_cast<std::size_t>(data[wire::kLongLengthOffset]) << 8 |
               static_cast<std::size_t>(data[wire::kLongLengthOffset + 1]);
    return 0;
}

timeval Timeval(std::uint32_t ms) {
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
}

}  // namespace

std::size_t DefaultMaxConnections(long descriptorLimit) {
    const long spare = std::max(4L, descriptorLimit - kReservedDescriptors);
    return std::min<std::size_t>(kDefaultMaxConnections, static_cast<std::size_t>(std::max(1L, spare / 4)));
}

Listener::~Listener() {
    CloseAll();
    Sweep();
    if (acceptPause_) event_free(acceptPause_);
    if (listener_) evconnlistener_free(listener_);
}

bool Listener::Listen(const std::string& host, std::uint16_t port) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &sin.sin_addr) != 1) {
        Log(kLogError, "cannot listen: %s is no IPv4 address", host.c_str());
        return false;
    }
    listener_ = evconnlistener_new_bind(base_, &Listener::OnAccept, this, LEV_OPT_REUSEABLE | LEV_OPT_CLOSE_ON_FREE,
                                        kBacklog, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    if (!listener_) {
        Log(kLogError, "cannot listen on %s:%u: %s", host.c_str(), port, std::strerror(errno));
        return false;
    }
    evconnlistener_set_error_cb(listener_, &Listener::OnAcceptError);
    acceptPause_ = evtimer_new(base_, &Listener::OnAcceptPauseOver, this);
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    getsockname(evconnlistener_get_fd(listener_), reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(bound.sin_port);
    return true;
}

// Out of descriptors or a similar passing failure. The connection that could not
// be accepted is still waiting, so an armed listener would wake at once, again and
// again: it rests a moment instead, and the clients that go meanwhile free theirs.
void Listener::OnAcceptError(evconnlistener* l, void* arg) {
    auto* self = static_cast<Listener*>(arg);
    Log(kLogWarn, "accept failed: %s; not accepting for %u ms", std::strerror(errno), kAcceptPauseMs);
    evconnlistener_disable(l);
    const timeval pause = Timeval(kAcceptPauseMs);
    evtimer_add(self->acceptPause_, &pause);
}

void Listener::OnAcceptPauseOver(int, short, void* arg) {
    auto* self = static_cast<Listener*>(arg);
    if (self->listener_) evconnlistener_enable(self->listener_);
}

void Listener::OnAccept(evconnlistener*, int fd, sockaddr*, int, void* arg) {
    auto* self = static_cast<Listener*>(arg);
    if (self->conns_.size() >= self->limits_.maxConnections) {
        ++self->refused_;
        Log(kLogWarn, "connection refused: %zu clients already (--max-connections)", self->conns_.size());
        evutil_closesocket(fd);
        return;
    }
    bufferevent* bev = bufferevent_socket_new(self->base_, fd, BEV_OPT_CLOSE_ON_FREE);
    if (!bev) {
        evutil_closesocket(fd);
        return;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto conn = std::make_unique<Conn>();
    conn->owner = self;
    conn->id = self->nextId_++;
    conn->bev = bev;
    conn->windowStartMs = Service::NowMs();
    Conn* c = conn.get();
    self->conns_[c->id] = std::move(conn);
    bufferevent_setcb(bev, &Listener::OnRead, &Listener::OnWrite, &Listener::OnEvent, c);
    bufferevent_setwatermark(bev, EV_READ, 0, self->limits_.maxInput);
    const timeval idle = Timeval(self->limits_.idleMs);
    const timeval stalled = Timeval(self->limits_.closeMs);
    bufferevent_set_timeouts(bev, &idle, &stalled);
    bufferevent_enable(bev, EV_READ | EV_WRITE);
    Log(kLogDetail, "conn %llu opened", static_cast<unsigned long long>(c->id));
    if (self->service_) self->service_->OnOpen(c->id);
    self->FlushClosed();
}

void Listener::OnRead(bufferevent*, void* arg) {
    Conn* c = static_cast<Conn*>(arg);
    Listener* self = c->owner;
    self->ReadFrames(*c);
    self->FlushClosed();
}

void Listener::ReadFrames(Conn& c) {
    evbuffer* in = bufferevent_get_input(c.bev);
    while (!c.dead && !c.closing) {
        const std::size_t avail = evbuffer_get_length(in);
        if (avail == 0) return;
        const std::size_t look = std::min(avail, limits_.maxClientFrame);
        const std::uint8_t* data = evbuffer_pullup(in, static_cast<ev_ssize_t>(look));
        wire::FrameInfo info;
        wire::ScanError error = wire::ScanError::None;
        switch (wire::PeekFrame(data, look, info, error)) {
            case wire::PeekStatus::Error: Drop(c, wire::ScanErrorName(error)); return;
            case wire::PeekStatus::Incomplete:
                if (DeclaredLength(data, look) > limits_.maxClientFrame) Drop(c, "frame longer than any client packet");
                return;
            case wire::PeekStatus::Complete: break;
        }
        const std::uint64_t now = Service::NowMs();
        if (now - c.windowStartMs >= kRateWindowMs) {
            c.windowStartMs = now;
            c.framesInWindow = 0;
        }
        if (++c.framesInWindow > limits_.maxFramesPerSecond) {
            Drop(c, "too many frames");
            return;
        }
        const bool ok = service_ ? service_->OnFrame(c.id, wire::FrameReader(data, info.length)) : true;
        if (c.dead) return;
        if (!ok) {
            Drop(c, "malformed frame");
            return;
        }
        evbuffer_drain(in, info.length);
    }
}

void Listener::OnWrite(bufferevent* bev, void* arg) {
    Conn* c = static_cast<Conn*>(arg);
    Listener* self = c->owner;
    if (c->closing && !c->dead && evbuffer_get_length(bufferevent_get_output(bev)) == 0) self->Drop(*c, nullptr);
    self->FlushClosed();
}

void Listener::OnEvent(bufferevent*, short events, void* arg) {
    Conn* c = static_cast<Conn*>(arg);
    Listener* self = c->owner;
    if (events & BEV_EVENT_TIMEOUT) self->Drop(*c, (events & BEV_EVENT_WRITING) ? "replies not read" : "idle");
    else if (events & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) self->Drop(*c, nullptr);
    self->FlushClosed();
}

void Listener::Send(ConnId id, const Frame& frame) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.dead) return;
    bufferevent_write(c.bev, frame.data(), frame.size());
    if (evbuffer_get_length(bufferevent_get_output(c.bev)) > limits_.maxOutput) Drop(c, "output not read");
}

void Listener::Close(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.dead || c.closing) return;
    c.closing = true;
    c.closeByMs = Service::NowMs() + limits_.closeMs;
    if (evbuffer_get_length(bufferevent_get_output(c.bev)) == 0) {
        Drop(c, nullptr);
        return;
    }
    // Nothing more is read from a closing connection.
    bufferevent_disable(c.bev, EV_READ);
}

void Listener::Reap(std::uint64_t nowMs) {
    std::vector<Conn*> late;
    for (auto& [id, c] : conns_)
        if (c->closing && !c->dead && nowMs >= c->closeByMs) late.push_back(c.get());
    for (Conn* c : late) Drop(*c, "closing, replies not read in time");
    FlushClosed();
}

void Listener::Drop(Conn& c, const char* why) {
    if (c.dead) return;
    c.dead = true;
    if (why) {
        ++dropped_;
        Log(kLogWarn, "conn %llu dropped: %s", static_cast<unsigned long long>(c.id), why);
    } else {
        Log(kLogDetail, "conn %llu closed", static_cast<unsigned long long>(c.id));
    }
    bufferevent_free(c.bev);
    c.bev = nullptr;
    auto it = conns_.find(c.id);
    std::unique_ptr<Conn> owned = std::move(it->second);
    conns_.erase(it);
    graveyard_.push_back(std::move(owned));
    // The Service hears of it once the handler that may be running has returned.
    closed_.push_back(c.id);
}

void Listener::FlushClosed() {
    while (!closed_.empty()) {
        const ConnId id = closed_.front();
        closed_.erase(closed_.begin());
        if (service_) service_->OnClose(id);
    }
}

void Listener::CloseAll() {
    std::vector<Conn*> all;
    for (auto& [id, c] : conns_) all.push_back(c.get());
    for (Conn* c : all) Drop(*c, nullptr);
    FlushClosed();
}

}  // namespace server
