#include "connections.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>

#include "log.h"
#include "wire/frame.h"
#include "wire/packets.h"

namespace server {
namespace {

constexpr std::uint64_t kRateWindowMs = 1000;
constexpr int kFramesPerTurn = 64;   // frames of one client handled before the loop turns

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

bool IsKeepalive(const wire::FrameReader& f) {
    std::uint8_t opcode = 0, sub = 0;
    return f.Opcode(opcode) && f.SubCode(sub) && opcode == net::op::kSignal && sub == net::tx::keepalive::kSub;
}

timeval Timeval(std::uint32_t ms) {
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
}

unsigned long long Id(ConnId id) { return static_cast<unsigned long long>(id); }

}  // namespace

std::size_t DefaultMaxPerAddress(std::size_t maxConnections) {
    return std::clamp<std::size_t>(maxConnections / 4, 1, kMaxPerAddressDefault);
}

std::size_t DefaultMaxSigningIn(std::size_t maxConnections) { return std::max<std::size_t>(1, maxConnections / 2); }

Connections::~Connections() {
    CloseAll();
    Sweep();
}

std::size_t Connections::CountFrom(const Source& source) const {
    auto it = groups_.find(source);
    return it == groups_.end() ? 0 : it->second.count;
}

bool Connections::Admits(const Source& source) {
    if (CountFrom(source) >= limits_.maxPerAddress) {
        ++refused_;
        LogFrom(source, kLogEvent, "connection from %s refused: %zu from that address already", source.c_str(),
                CountFrom(source));
        return false;
    }
    // Full: a client still signing in makes room; only players keep a newcomer out.
    while (conns_.size() >= limits_.maxConnections || signingIn_.size() >= limits_.maxSigningIn) {
        if (!MakeRoom()) {
            ++refused_;
            LogFrom(source, kLogEvent, "connection from %s refused: %zu players signed in already (--max-connections)",
                    source.c_str(), conns_.size());
            return false;
        }
    }
    return true;
}

// The source with the most clients signing in loses its oldest: a crowd's own
// connections go before a player's single one.
bool Connections::MakeRoom() {
    if (bySigningInCount_.empty()) return false;
    const Source& most = bySigningInCount_.rbegin()->second;
    Group& group = groups_.at(most);
    Conn* oldest = group.signingIn.front();
    ++madeRoom_;
    Drop(*oldest, "still signing in, dropped to make room for a newcomer");
    FlushClosed();
    return true;
}

void Connections::LeaveSigningIn(Conn& c) {
    if (c.signedIn || !c.group) return;
    Group& g = *c.group;
    const Source& source = c.source;
    bySigningInCount_.erase({g.signingIn.size(), source});
    g.signingIn.erase(c.inGroup);
    if (!g.signingIn.empty()) bySigningInCount_.insert({g.signingIn.size(), source});
    signingIn_.erase(c.bySignInAge);
}

void Connections::Adopt(bufferevent* bev, const Source& source) {
    const evutil_socket_t fd = bufferevent_getfd(bev);
    if (fd >= 0) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // What the kernel holds for a peer that does not read stays small, and is counted.
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
    }
    auto conn = std::make_unique<Conn>();
    // The kernel's send buffer as set (Linux reports it doubled, its bookkeeping
    // included); twice that bounds the bytes it holds for the socket with room to spare.
    int sendBuffer = 0;
    socklen_t size = sizeof sendBuffer;
    if (fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &size) == 0 && sendBuffer > 0)
        conn->kernelBound = 2 * static_cast<std::size_t>(sendBuffer);
    conn->owner = this;
    conn->id = nextId_++;
    conn->bev = bev;
    conn->source = source;
    conn->acceptedMs = conn->activeMs = conn->windowStartMs = Service::NowMs();
    Conn* c = conn.get();
    conns_[c->id] = std::move(conn);
    Group& group = groups_[source];
    c->group = &group;
    ++group.count;
    c->byActivity = byActivity_.insert(byActivity_.end(), c);
    c->bySignInAge = signingIn_.insert(signingIn_.end(), c);
    if (!group.signingIn.empty()) bySigningInCount_.erase({group.signingIn.size(), source});
    c->inGroup = group.signingIn.insert(group.signingIn.end(), c);
    bySigningInCount_.insert({group.signingIn.size(), source});
    bufferevent_setcb(bev, &Connections::OnRead, &Connections::OnWrite, &Connections::OnEvent, c);
    bufferevent_setwatermark(bev, EV_READ, 0, limits_.maxInput);
    // Idle and sign-in deadlines are the tick's (Reap): a write that makes no progress is the bufferevent's.
    const timeval stalled = Timeval(limits_.closeMs);
    bufferevent_set_timeouts(bev, nullptr, &stalled);
    bufferevent_enable(bev, EV_READ | EV_WRITE);
    LogFrom(source, kLogEvent, "conn %llu accepted from %s", Id(c->id), source.c_str());
    if (service_) service_->OnOpen(c->id, source);
    FlushClosed();
}

void Connections::OnRead(bufferevent*, void* arg) {
    Conn* c = static_cast<Conn*>(arg);
    Connections* self = c->owner;
    self->ReadFrames(*c);
    self->FlushClosed();
}

void Connections::ReadFrames(Conn& c) {
    evbuffer* in = bufferevent_get_input(c.bev);
    for (int frames = 0; !c.dead && !c.closing && !c.held; ++frames) {
        const std::size_t avail = evbuffer_get_length(in);
        if (avail == 0) return;
        // A client's backlog does not keep the loop from the others (and the ticks):
        // the rest waits for the next turn of the loop.
        if (frames == kFramesPerTurn) {
            bufferevent_trigger(c.bev, EV_READ, BEV_TRIG_IGNORE_WATERMARKS | BEV_TRIG_DEFER_CALLBACKS);
            return;
        }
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
        // A store write for this client is in flight: its next frame waits (Resume).
        if (service_ && service_->Holds(c.id)) {
            c.held = true;
            return;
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
        const wire::FrameReader frame(data, info.length);
        if (c.signedIn || !IsKeepalive(frame)) {
            c.activeMs = now;
            byActivity_.splice(byActivity_.end(), byActivity_, c.byActivity);
        }
        const bool ok = service_ ? service_->OnFrame(c.id, frame) : true;
        if (c.dead) return;
        if (!ok) {
            Drop(c, "malformed frame");
            return;
        }
        evbuffer_drain(in, info.length);
    }
}

void Connections::OnWrite(bufferevent* bev, void* arg) {
    Conn* c = static_cast<Conn*>(arg);
    Connections* self = c->owner;
    if (c->closing && !c->dead && evbuffer_get_length(bufferevent_get_output(bev)) == 0) self->Drop(*c, nullptr);
    self->FlushClosed();
}

// Whether the kernel would take more of the client's replies now: it has passed on to
// the client what it held, or some of it.
static bool SocketTakesMore(bufferevent* bev) {
    pollfd p{bufferevent_getfd(bev), POLLOUT, 0};
    return p.fd >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
}

// A write deadline that passed while the socket can take more is the loop's lateness,
// not the client's: after a stall the loop hears of only so many ready sockets in a
// turn, and every deadline due meanwhile fires at once. Such a client has read what
// it was sent; writing goes on, with a fresh deadline. One that has read nothing
// since the last write is dropped.
void Connections::OnEvent(bufferevent* bev, short events, void* arg) {
    Conn* c = static_cast<Conn*>(arg);
    Connections* self = c->owner;
    if ((events & BEV_EVENT_TIMEOUT) && (events & BEV_EVENT_WRITING) && SocketTakesMore(bev)) {
        ++self->lateDeadlines_;
        bufferevent_enable(bev, EV_WRITE);
    } else if (events & BEV_EVENT_TIMEOUT) self->Drop(*c, "replies not read");
    else if (events & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) self->Drop(*c, nullptr);
    self->FlushClosed();
}

// What the client has not taken yet: the replies queued here and the bytes the
// kernel still holds for the socket (sent but not acknowledged, or not sent).
std::size_t Connections::OutputHeld(const Conn& c, std::size_t cap) const {
    std::size_t held = evbuffer_get_length(bufferevent_get_output(c.bev));
    if (held + c.kernelBound <= cap) return held;   // cannot pass the cap: no ioctl for every frame
    const evutil_socket_t fd = bufferevent_getfd(c.bev);
    int kernel = 0;
    if (fd >= 0 && ioctl(fd, SIOCOUTQ, &kernel) == 0 && kernel > 0) held += static_cast<std::size_t>(kernel);
    return held;
}

std::size_t Connections::OutputCap(const Conn& c) const {
    if (c.signedIn) return limits_.maxOutput;
    return std::max(kMinUnsignedOutput, limits_.maxOutput / kUnsignedOutputShare);
}

void Connections::Send(ConnId id, const Frame& frame) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.dead) return;
    bufferevent_write(c.bev, frame.data(), frame.size());
    const std::size_t cap = OutputCap(c);
    if (OutputHeld(c, cap) > cap) Drop(c, "output not read");
}

void Connections::Close(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.dead || c.closing) return;
    c.closing = true;
    c.closeByMs = Service::NowMs() + limits_.closeMs;
    byActivity_.erase(c.byActivity);
    c.byCloseBy = closing_.insert(closing_.end(), &c);
    if (evbuffer_get_length(bufferevent_get_output(c.bev)) == 0) {
        Drop(c, nullptr);
        return;
    }
    // Nothing more is read from a closing connection.
    bufferevent_disable(c.bev, EV_READ);
}

void Connections::SignedIn(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end() || it->second->dead || it->second->signedIn) return;
    LeaveSigningIn(*it->second);
    it->second->signedIn = true;
}

void Connections::Resume(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end() || it->second->dead || !it->second->held) return;
    it->second->held = false;
    // The waiting frames are in the input already: read them on the next turn of the loop.
    bufferevent_trigger(it->second->bev, EV_READ, BEV_TRIG_IGNORE_WATERMARKS | BEV_TRIG_DEFER_CALLBACKS);
}

// Each order is looked at up to its first client whose time has not come: a
// dropped client leaves every order, so the front is always a live one.
void Connections::Reap(std::uint64_t nowMs) {
    while (!closing_.empty() && nowMs >= closing_.front()->closeByMs)
        Drop(*closing_.front(), "closing, replies not read in time");
    // A closing client is in no order but closing_: its own deadline holds it.
    auto firstNotClosing = [](std::list<Conn*>& order) {
        for (Conn* c : order)
            if (!c->closing) return c;
        return static_cast<Conn*>(nullptr);
    };
    while (Conn* c = firstNotClosing(signingIn_)) {
        if (nowMs - c->acceptedMs < limits_.signInMs) break;
        Drop(*c, "not signed in in time");
    }
    while (!byActivity_.empty() && nowMs - byActivity_.front()->activeMs >= limits_.idleMs) {
        Conn* c = byActivity_.front();
        Drop(*c, c->signedIn ? "idle" : "idle before signing in");
    }
    FlushClosed();
}

void Connections::Drop(Conn& c, const char* why) {
    if (c.dead) return;
    c.dead = true;
    const evutil_socket_t fd = bufferevent_getfd(c.bev);
    if (why) {
        ++dropped_;
        LogFrom(c.source, kLogEvent, "conn %llu from %s dropped: %s", Id(c.id), c.source.c_str(), why);
        // Reset rather than close: the kernel keeps nothing of what the peer left unread.
        const linger reset{1, 0};
        if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
        Log(kLogDetail, "conn %llu closed", Id(c.id));
    }
    bufferevent_free(c.bev);
    c.bev = nullptr;
    LeaveSigningIn(c);
    if (c.closing) closing_.erase(c.byCloseBy);
    else byActivity_.erase(c.byActivity);
    if (--c.group->count == 0) groups_.erase(c.source);
    c.group = nullptr;
    auto it = conns_.find(c.id);
    std::unique_ptr<Conn> owned = std::move(it->second);
    conns_.erase(it);
    graveyard_.push_back(std::move(owned));
    // The Service hears of it once the handler that may be running has returned.
    closed_.push_back(c.id);
}

// In the order they were dropped; a batch at a time, so thousands dropped at once
// (a shutdown, a crowd leaving) cost one pass, not one shift of the list each.
void Connections::FlushClosed() {
    while (!closed_.empty()) {
        std::vector<ConnId> batch;
        batch.swap(closed_);   // OnClose may drop more: they come in the next batch
        for (ConnId id : batch)
            if (service_) service_->OnClose(id);
    }
}

void Connections::CloseAll() {
    std::vector<Conn*> all;
    for (auto& [id, c] : conns_) all.push_back(c.get());
    for (Conn* c : all) Drop(*c, nullptr);
    FlushClosed();
}

void Connections::CloseAllGently() {
    std::vector<ConnId> all;
    for (auto& [id, c] : conns_) all.push_back(id);
    for (ConnId id : all) Close(id);
    FlushClosed();
}

}  // namespace server
