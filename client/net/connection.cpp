// The network thread: its event base and timers, the connection's lifecycle, and
// the stop and join controls.
//
//   thread control   the bookkeeping that survives resets, the pending lookup
//   attempts         when the next one is due, the lookup, each address in turn
//   the timer        keepalive, login re-send, a due attempt
//   the connection   its events: connected, lost, a failed try; TLS and trust
//   the thread       NetworkThreadMain, start, stop, reset, test controls
#include "net/connection.h"

#include <SDL.h>
#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/thread.h>
#include <event2/util.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "net/known_servers.h"
#include "net/inbox.h"
#include "net/link_lock.h"
#include "net/receive.h"
#include "net/tls.h"
#include "core/screen.h"
#include "net/send.h"
#include "platform/broken_pipe.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/lookup.h"

namespace net {
namespace {

constexpr std::uint64_t kMsPerSecond = 1000;   // timeval arithmetic

// The connection's options: libevent closes the socket when the object is freed
// and locks it for use from both threads; callbacks are deferred to the loop and
// run without libevent's lock, so the lock order is always LinkLock, then libevent.
constexpr int kConnectionOptions =
    BEV_OPT_CLOSE_ON_FREE | BEV_OPT_THREADSAFE | BEV_OPT_DEFER_CALLBACKS | BEV_OPT_UNLOCK_CALLBACKS;

// ---- thread control ---------------------------------------------------------------------

// A lookup running on its own thread. Its call-back and the network thread meet here:
// the network thread withdraws `wanted` (and the event with it) before the event is
// freed, so a late answer wakes nobody.
struct PendingLookup {
    std::mutex lock;
    bool wanted = true;           // the attempt still waits for this answer
    event* wake = nullptr;        // activated when the answer is in
    bool done = false;
    platform::LookupResult result;
};

// The thread's own bookkeeping, apart from NetState: it must survive resets of
// NetState and is what makes stop and join safe from another thread.
struct ThreadControl {
    std::mutex lock;                                   // guards EventBase's publication, handle and timer
    SDL_Thread* joinable = nullptr;                    // handle of a thread started joinable; null otherwise
    event* timer = nullptr;                            // the persistent timer while the loop exists
    // The attempt timer is armed and woken from under LinkLock, so it has a lock of its
    // own that is always taken last.
    std::mutex attemptLock;
    event* attemptTimer = nullptr;                     // the one-shot timer of the next attempt
    event* lookupDone = nullptr;                       // activated by a finished lookup
    std::atomic<bool> stopRequested{false};            // StopNetwork was called; the loop must end
    std::atomic<ThreadPhase> phase{ThreadPhase::Idle}; // where the thread body is
    std::atomic<std::uint32_t> periodMs{kTickPeriodMs};// timer period for the next start
    std::atomic<std::uint32_t> connectTimeoutMs{kConnectTimeoutMs};
    std::atomic<std::uint64_t> completedTicks{0};      // ticks finished since the last reset
};

ThreadControl& Control() {
    static ThreadControl control;
    return control;
}

// The attempt in progress: the addresses still to try, the lookup it waits for.
// Under LinkLock.
struct Attempt {
    ServerAddress server;                       // the address it is for (the configured one may change meanwhile)
    std::vector<platform::SocketAddress> addresses;
    std::size_t next = 0;                       // the address to try next
    std::shared_ptr<PendingLookup> lookup;      // set while the name is being looked up
    Failure failure = Failure::None;            // the first telling failure of this attempt's tries
    std::string detail;
};

Attempt& Current() {
    static Attempt attempt;
    return attempt;
}

std::atomic<LoginFn> g_login{nullptr};                 // what SendLogin sends
std::atomic<AttemptFailedFn> g_attemptFailed{nullptr}; // told of each failed attempt


// libevent must be told to lock its objects before any is created; telling it
// again with the same callbacks changes nothing.
bool UseThreads() {
    static const bool ok = evthread_use_pthreads() == 0;
    return ok;
}

timeval MsTimeval(std::uint64_t ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / kMsPerSecond);
    tv.tv_usec = static_cast<suseconds_t>((ms % kMsPerSecond) * kMsPerSecond);
    return tv;
}

// Sends packet F2/01, the keepalive: an 8-byte C1 frame without payload.
void SendKeepalive() {
    constexpr std::uint8_t kOpSignal = 0xF2;         // opcode of sign-in, notices and table signals
    constexpr std::uint8_t kSubKeepalive = 0x01;     // keepalive sub-code
    constexpr std::size_t kKeepaliveLength = 8;      // the client's frames are at least 8 bytes
    std::uint8_t frame[kKeepaliveLength];
    wire::FrameWriter writer(wire::FrameKind::Short, kOpSignal, kSubKeepalive, frame, sizeof frame);
    // A failed write is left to the connection's own error event. The keepalive is the
    // network thread's own: it goes past the send observer, which is the main thread's.
    if (bufferevent* connection = Net().ServerConnection; connection != nullptr && ConnectionUsable()) {
        bufferevent_write(connection, writer.Data(), writer.Length());
    }
}

// ---- attempts -------------------------------------------------------------------------------

// An errno of a failed connect in the connecting screen's words.
Failure FailureOf(int error) {
    switch (error) {
        case ECONNREFUSED: return Failure::Refused;
        case ETIMEDOUT: return Failure::TimedOut;
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT: return Failure::Unreachable;
        case ECONNRESET:
        case EPIPE: return Failure::Closed;
        default: return Failure::Other;
    }
}

const char* FailureName(Failure f) {
    switch (f) {
        case Failure::None: return "none";
        case Failure::Refused: return "refused";
        case Failure::TimedOut: return "timed out";
        case Failure::NoSuchHost: return "no such host";
        case Failure::Unreachable: return "network unreachable";
        case Failure::LookupFailed: return "lookup failed";
        case Failure::Closed: return "closed by the server";
        case Failure::Tls: return "TLS handshake failed";
        case Failure::Other: return "failed";
    }
    return "failed";
}

bool AttemptInProgress() {
    const NetState& net = Net();
    return net.ServerConnection != nullptr || Current().lookup != nullptr;
}

// Arms the attempt timer for the next due attempt (real time: the clock may be a
// test's, which only says whether an attempt is due when the timer looks).
void ArmAttemptTimer() {
    ThreadControl& control = Control();
    std::lock_guard<std::mutex> lock(control.attemptLock);
    if (control.attemptTimer == nullptr) return;
    const std::uint64_t now = platform::Ticks64();
    const std::uint64_t due = Net().Link.nextAttemptAt;
    const timeval tv = MsTimeval(due > now ? due - now : 0);
    event_add(control.attemptTimer, &tv);
}

// Schedules the next attempt after one that failed, or after a loss.
void ScheduleNext(std::uint64_t due) {
    Net().Link.nextAttemptAt = due;
    ArmAttemptTimer();
}

void TryNextAddress();

// Frees the connection and schedules the next attempt; the caller holds LinkLock.
void DropLinkLocked();

// The attempt ends without a connection: say why, keep the connecting screen, and
// schedule the next one.
void FailAttempt(Failure failure, const std::string& detail) {
    NetState& net = Net();
    LinkStatus& link = net.Link;
    Current() = Attempt{};
    link.phase = LinkPhase::Idle;
    link.lastFailure = failure;
    link.failureDetail = detail;
    ++link.failedAttempts;
    const std::uint64_t now = platform::Ticks64();
    const std::uint64_t due =
        std::max(now, link.lastAttemptAt + RetryDelayMs(link.lastAttemptAt - link.outageSince));
    platform::Log(platform::kLogInfo, "connection attempt %llu to %s failed: %s%s%s; next in %llu ms",
                  static_cast<unsigned long long>(link.attempts),
                  platform::FormatServerAddress(ConfiguredServer()).c_str(), FailureName(failure),
                  detail.empty() ? "" : " (", detail.empty() ? "" : (detail + ")").c_str(),
                  static_cast<unsigned long long>(due - now));
    ScheduleNext(due);
    PostLinkEvent(LinkEvent::AttemptFailed, failure);
}

// One try failed: note the first telling reason, then the next address.
void TryFailed(Failure failure, const std::string& detail) {
    Attempt& a = Current();
    platform::Log(platform::kLogInfo, "connect to %s failed: %s%s%s", Net().Link.lastTried.c_str(),
                  FailureName(failure), detail.empty() ? "" : ": ", detail.c_str());
    // A refusal says most (a server is expected there); an unreachable IPv6 address
    // beside a refusing IPv4 one says less.
    if (a.failure == Failure::None || (failure == Failure::Refused && a.failure != Failure::Refused)) {
        a.failure = failure;
        a.detail = detail;
    }
    TryNextAddress();
}

// Connects to the attempt's next address; when none is left the attempt fails.
void TryNextAddress() {
    Attempt& a = Current();
    NetState& net = Net();
    while (a.next < a.addresses.size()) {
        const platform::SocketAddress& to = a.addresses[a.next++];
        net.Link.lastTried = platform::DescribeAddress(to);
        // The socket is made and connected here, so a failure the kernel reports at
        // once (no route) is read from errno while it still holds it.
        const int fd = socket(to.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            const int error = errno;
            TryFailed(FailureOf(error), std::strerror(error));
            return;
        }
        ++net.ConnectAttempts;
        platform::Log(platform::kLogInfo, "connecting to %s", net.Link.lastTried.c_str());
        if (connect(fd, to.Get(), to.length) != 0 && errno != EINPROGRESS) {
            const int error = errno;
            close(fd);
            TryFailed(FailureOf(error), std::strerror(error));
            return;
        }
        bufferevent* connection = bufferevent_socket_new(net.EventBase, fd, kConnectionOptions);
        if (connection == nullptr) {
            close(fd);
            TryFailed(Failure::Other, "no connection object");
            return;
        }
        // Callbacks are deferred to the loop, so none runs before this returns.
        bufferevent_setcb(connection, OnConnectionRead, nullptr, OnConnectionEvent, nullptr);
        // While connecting, the write timeout is the connect's: no answer is a failure.
        const timeval timeout = MsTimeval(Control().connectTimeoutMs.load());
        bufferevent_set_timeouts(connection, nullptr, &timeout);
        if (bufferevent_socket_connect(connection, nullptr, 0) != 0) {
            bufferevent_free(connection);
            TryFailed(Failure::Other, "connect could not start");
            return;
        }
        net.ServerConnection = connection;
        net.Link.phase = LinkPhase::Connecting;
        bufferevent_enable(connection, EV_WRITE);
        bufferevent_enable(connection, EV_READ);
        return;
    }
    FailAttempt(a.failure == Failure::None ? Failure::Other : a.failure, a.detail);
}

void OnLookupAnswer(platform::LookupResult result) {
    if (result.error != platform::LookupError::None) {
        const Failure f = result.error == platform::LookupError::NoSuchHost ? Failure::NoSuchHost
                                                                            : Failure::LookupFailed;
        platform::Log(platform::kLogInfo, "looking up %s: %s (%s)", ConfiguredServer().host.c_str(), FailureName(f),
                      result.detail.c_str());
        FailAttempt(f, result.detail);
        return;
    }
    Current().addresses = std::move(result.addresses);
    TryNextAddress();
}

// The lookup's answer is in (network thread).
void OnLookupDone(evutil_socket_t, short, void*) {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    std::shared_ptr<PendingLookup> pending = Current().lookup;
    if (!pending) return;
    platform::LookupResult result;
    {
        std::lock_guard<std::mutex> l(pending->lock);
        if (!pending->done) return;
        result = std::move(pending->result);
    }
    Current().lookup = nullptr;
    OnLookupAnswer(std::move(result));
}

// Gives up on the lookup in progress, if any: its answer will wake nobody.
void AbandonLookup() {
    std::shared_ptr<PendingLookup> pending = std::move(Current().lookup);
    Current().lookup = nullptr;
    if (!pending) return;
    std::lock_guard<std::mutex> l(pending->lock);
    pending->wanted = false;
    pending->wake = nullptr;
}

// Starts an attempt: the literal's address, or a lookup whose answer continues it.
void StartAttempt() {
    NetState& net = Net();
    LinkStatus& link = net.Link;
    const ServerAddress server = ConfiguredServer();
    Current() = Attempt{};
    Current().server = server;
    ++link.attempts;
    link.lastAttemptAt = platform::Ticks64();
    platform::Log(platform::kLogInfo, "connection attempt %llu to %s", static_cast<unsigned long long>(link.attempts),
                  platform::FormatServerAddress(server).c_str());
    platform::SocketAddress literal;
    if (platform::LiteralAddress(server.host, server.port, literal)) {
        Current().addresses.push_back(literal);
        TryNextAddress();
        return;
    }
    link.phase = LinkPhase::LookingUp;
    link.lastTried.clear();
    auto pending = std::make_shared<PendingLookup>();
    {
        std::lock_guard<std::mutex> lock(Control().attemptLock);
        pending->wake = Control().lookupDone;
    }
    Current().lookup = pending;
    platform::StartLookup(server.host, server.port, [pending](platform::LookupResult result) {
        std::lock_guard<std::mutex> l(pending->lock);
        pending->result = std::move(result);
        pending->done = true;
        if (pending->wanted && pending->wake) event_active(pending->wake, EV_TIMEOUT, 0);
    });
}

// Starts the next attempt if it is due; otherwise makes sure the timer will look
// again when it is. Caller holds LinkLock, on the network thread.
void AttemptIfDue() {
    NetState& net = Net();
    if (!net.NetworkStarted || net.EventBase == nullptr || net.Link.phase == LinkPhase::Replaced ||
        net.Link.phase == LinkPhase::Untrusted) {
        return;
    }
    if (Current().lookup && platform::Ticks64() >= net.Link.lastAttemptAt + kLookupTimeoutMs) {
        AbandonLookup();
        FailAttempt(Failure::LookupFailed, "no answer from the resolver");
        return;
    }
    if (AttemptInProgress()) return;
    if (platform::Ticks64() < net.Link.nextAttemptAt) {
        ArmAttemptTimer();
        return;
    }
    StartAttempt();
}

void OnAttemptTimer(evutil_socket_t, short, void*) {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    AttemptIfDue();
}

// Makes the attempt timer look now.
void WakeAttemptTimer() {
    ThreadControl& control = Control();
    std::lock_guard<std::mutex> lock(control.attemptLock);
    if (control.attemptTimer) event_active(control.attemptTimer, EV_TIMEOUT, 0);
}

}  // namespace

std::uint64_t RetryDelayMs(std::uint64_t sinceOutageMs) {
    return sinceOutageMs < kFastRetryWindowMs ? kFastRetryMs : kTickPeriodMs;
}

ServerAddress& ConfiguredServer() {
    static ServerAddress address;
    return address;
}

NetState& Net() {
    static NetState state;
    return state;
}

void UseServer(const ServerAddress& server) {
    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        ConfiguredServer() = server;
    }
    RequestAttempt();
}

// ---- The timer ----------------------------------------------------------------------

void OnNetworkTick(int, short, void*) {
    ThreadControl& control = Control();
    // A stop that came before the loop was entered is caught here at the latest.
    if (control.stopRequested.load()) {
        std::lock_guard<std::mutex> lock(control.lock);
        if (Net().EventBase) event_base_loopbreak(Net().EventBase);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        NetState& net = Net();

        // The keepalive interval restarts whether or not there is a connection to
        // send on, so keepalives go out every 5 to 6 s of one-second ticks.
        const std::uint32_t now = platform::TicksMs();
        if (static_cast<std::uint32_t>(now - net.LastKeepaliveTicks) > kKeepaliveIntervalMs) {
            net.LastKeepaliveTicks = platform::TicksMs();
            if (net.ServerConnection) SendKeepalive();
        }

        if (net.ServerConnection) {
            const std::uint64_t deadline = net.LoginDeadline.load();
            if (deadline != 0 && platform::Ticks64() > deadline) PostLinkEvent(LinkEvent::LoginDue);
        } else {
            // The attempt timer starts attempts when they are due; the tick makes sure.
            AttemptIfDue();
        }
    }
    control.completedTicks.fetch_add(1);
}

// ---- The connection -------------------------------------------------------------------

namespace {

// The connection is up and the server is the one it should be: from here on frames
// go both ways, starting with the login.
void ConnectionReady(bufferevent* connection) {
    NetState& net = Net();
    // No time-out on writes from here on (a slow write is the server's own business,
    // and the keepalives find a dead connection).
    bufferevent_set_timeouts(connection, nullptr, nullptr);
    bufferevent_enable(connection, EV_READ);
    LinkStatus& link = net.Link;
    link.phase = LinkPhase::Connected;
    link.failedAttempts = 0;
    link.lastFailure = Failure::None;
    link.failureDetail.clear();
    link.trust = ServerTrust{};
    link.connectedAt = platform::Ticks64();
    ++link.connects;
    Current() = Attempt{};
    platform::Log(platform::kLogInfo, "connected to %s", link.lastTried.c_str());
    // The main thread sends the login before it handles any frame of the connection.
    PostLinkEvent(LinkEvent::Up);
    // Whatever a TLS server sent while it waited for trust was left in libevent's
    // buffer; no new arrival would bring it in.
    if (net.ServerConnection == connection && evbuffer_get_length(bufferevent_get_input(connection)) != 0) {
        OnConnectionRead(connection, nullptr);
    }
}

// The TCP connect to a "tls://" address is up: the handshake starts over it.
void StartHandshake(bufferevent* socket) {
    NetState& net = Net();
    std::string error;
    bufferevent* tls = StartTls(net.EventBase, socket, Current().server, kConnectionOptions, error);
    if (tls == nullptr) {
        bufferevent_free(socket);
        net.ServerConnection = nullptr;
        ClearReceiveBuffer();
        TryFailed(Failure::Tls, error);
        return;
    }
    net.ServerConnection = tls;
    net.Link.phase = LinkPhase::Handshaking;
    bufferevent_setcb(tls, OnConnectionRead, nullptr, OnConnectionEvent, nullptr);
    // A server that stops answering mid-handshake fails like one that never answered.
    const timeval timeout = MsTimeval(Control().connectTimeoutMs.load());
    bufferevent_set_timeouts(tls, &timeout, &timeout);
    bufferevent_enable(tls, EV_READ | EV_WRITE);
}

// The server is not trusted: it is dropped, the connecting screen says why, and no
// attempt follows until the player asks for one.
void RefuseServer(ServerTrust trust) {
    NetState& net = Net();
    if (net.ServerConnection) {
        bufferevent_free(net.ServerConnection);
        net.ServerConnection = nullptr;
    }
    ClearReceiveBuffer();
    Current() = Attempt{};
    net.Link.phase = LinkPhase::Untrusted;
    net.Link.trust = std::move(trust);
    const ServerTrust& t = net.Link.trust;
    if (t.problem == TrustProblem::KeyChanged) {
        platform::Log(platform::kLogError, "%s shows another certificate than the one pinned (pinned %s, now %s): refused",
                      t.address.c_str(), wire::FormatFingerprint(*t.pinned).c_str(),
                      wire::FormatFingerprint(*t.presented).c_str());
    } else {
        platform::Log(platform::kLogError, "%s: certificate refused: %s", t.address.c_str(), t.detail.c_str());
    }
    PostLinkEvent(LinkEvent::TrustAsked);
}

// The handshake is done: is this the server the address means?
void CheckServer(bufferevent* connection) {
    NetState& net = Net();
    const ServerAddress& server = Current().server;
    ServerTrust trust;
    trust.address = platform::FormatServerAddress(server);
    if (!ConfiguredTls().caFile.empty()) {
        // The CA file's check (signer and name) passed inside the handshake.
        ConnectionReady(connection);
        return;
    }
    trust.presented = PeerFingerprint(connection);
    if (!trust.presented) {
        trust.problem = TrustProblem::CertificateRefused;
        trust.detail = "the server showed no certificate";
        RefuseServer(std::move(trust));
        return;
    }
    trust.pinned = PinnedFingerprint(KnownServersPath(), platform::FormatHostPort(server));
    if (trust.pinned == trust.presented) {
        ConnectionReady(connection);
        return;
    }
    if (trust.pinned) {
        trust.problem = TrustProblem::KeyChanged;
        RefuseServer(std::move(trust));
        return;
    }
    // First sight: the connection waits, reading nothing and sending nothing, while
    // the player compares the fingerprint with the one the operator reads out.
    bufferevent_disable(connection, EV_READ);
    bufferevent_set_timeouts(connection, nullptr, nullptr);
    net.Link.phase = LinkPhase::AwaitingTrust;
    net.Link.trust = std::move(trust);
    platform::Log(platform::kLogInfo, "%s is seen for the first time: certificate %s; waiting for the player",
                  net.Link.trust.address.c_str(), wire::FormatFingerprint(*net.Link.trust.presented).c_str());
    PostLinkEvent(LinkEvent::TrustAsked);   // the box is drawn at once
}

}  // namespace

void OnConnectionEvent(bufferevent* connection, short events, void*) {
    // The error of a failed connect, as libevent kept it for this deferred call.
    const int error = EVUTIL_SOCKET_ERROR();
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    NetState& net = Net();
    // Events of an object that is no longer the connection change nothing.
    if (connection != net.ServerConnection) return;
    const LinkPhase phase = net.Link.phase;
    const bool connecting = phase == LinkPhase::Connecting || phase == LinkPhase::Handshaking;
    if (connecting && (events & (BEV_EVENT_EOF | BEV_EVENT_ERROR | BEV_EVENT_TIMEOUT))) {
        if (phase == LinkPhase::Handshaking && (events & BEV_EVENT_ERROR)) {
            std::string refusal = CertificateRefusal(connection);
            if (!refusal.empty()) {
                ServerTrust trust;
                trust.address = platform::FormatServerAddress(Current().server);
                trust.problem = TrustProblem::CertificateRefused;
                trust.detail = std::move(refusal);
                RefuseServer(std::move(trust));
                return;
            }
        }
        // This address did not answer (or not in TLS): free its object and go on with the next.
        const std::string tlsError = phase == LinkPhase::Handshaking ? TlsError(connection) : std::string();
        bufferevent_free(connection);
        net.ServerConnection = nullptr;
        ClearReceiveBuffer();
        if (events & BEV_EVENT_TIMEOUT) {
            TryFailed(Failure::TimedOut, "no answer");
        } else if (phase == LinkPhase::Handshaking) {
            TryFailed(Failure::Tls, !tlsError.empty()           ? tlsError
                                    : (events & BEV_EVENT_EOF) ? "the server closed the connection"
                                                               : std::strerror(error));
        } else if (events & BEV_EVENT_EOF) {
            TryFailed(Failure::Closed, "");
        } else {
            TryFailed(FailureOf(error), std::strerror(error));
        }
    } else if (events & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) {
        platform::Log(platform::kLogInfo, "connection to %s lost: %s", net.Link.lastTried.c_str(),
                      (events & BEV_EVENT_EOF) ? "closed by the server" : std::strerror(error));
        LoseConnectionFromLoop();
    } else if (events & BEV_EVENT_CONNECTED) {
        if (phase == LinkPhase::Connecting && Current().server.transport == platform::Transport::Tls) {
            StartHandshake(connection);
        } else if (phase == LinkPhase::Handshaking) {
            CheckServer(connection);
        } else if (phase == LinkPhase::Connecting) {
            ConnectionReady(connection);
        }
    }
}

bool ConnectionUsable() {
    switch (Net().Link.phase) {
        case LinkPhase::Connecting:
        case LinkPhase::Handshaking:
        case LinkPhase::AwaitingTrust: return false;
        default: return true;
    }
}

void TrustPresentedServer() {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    NetState& net = Net();
    if (net.Link.phase != LinkPhase::AwaitingTrust || !net.Link.trust.presented || !net.ServerConnection) return;
    const wire::Fingerprint presented = *net.Link.trust.presented;
    const std::string key = platform::FormatHostPort(Current().server);
    // Pinned before the login goes out: the next connection is checked against it.
    std::string error;
    if (PinServer(KnownServersPath(), key, presented, error)) {
        platform::Log(platform::kLogInfo, "pinned %s: %s", key.c_str(), wire::FormatFingerprint(presented).c_str());
    } else {
        // Trusted for this run all the same; the next start asks again.
        platform::Log(platform::kLogError, "cannot write %s: %s", KnownServersPath().c_str(), error.c_str());
    }
    ConnectionReady(net.ServerConnection);
}

LinkStatus LinkNow() {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    return Net().Link;
}

bool NetworkRunning() {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    return Net().NetworkStarted;
}

void DropConnection() {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    // What the inbox holds of this connection goes with it.
    DiscardQueuedUpTo(Receive().Clears.load());
    DropLinkLocked();
}

namespace {

void DropLinkLocked() {
    NetState& net = Net();
    if (net.ServerConnection) {
        bufferevent_free(net.ServerConnection);
        net.ServerConnection = nullptr;
    }
    ClearReceiveBuffer();
    if (net.Link.phase == LinkPhase::Replaced) return;
    const bool wasUp = net.Link.phase == LinkPhase::Connected;
    AbandonLookup();
    Current() = Attempt{};
    net.Link.phase = LinkPhase::Idle;
    if (!net.NetworkStarted) return;
    // A connection that had been up for a while starts a new outage: tried again at
    // once, then quickly. One that fell at once goes on with the pacing it came from,
    // so a server that accepts and closes is not hammered.
    const std::uint64_t now = platform::Ticks64();
    LinkStatus& link = net.Link;
    const bool newOutage = wasUp && now - link.connectedAt >= kFastRetryWindowMs;
    if (newOutage) link.outageSince = now;
    const std::uint64_t gap = newOutage ? kFastRetryMs : RetryDelayMs(link.lastAttemptAt - link.outageSince);
    const std::uint64_t due = std::max(now, link.lastAttemptAt + gap);
    ScheduleNext(due);
}

}  // namespace

void LoseConnection() {
    DropConnection();
    core::ChangeScreen(core::kScreenConnecting);
}

void LoseConnectionFromLoop() {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    // The frames it queued before the loss are still the main thread's to handle.
    DropLinkLocked();
    PostLinkEvent(LinkEvent::Lost);
}

void RequestAttempt() {
    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        NetState& net = Net();
        if (net.Link.phase == LinkPhase::AwaitingTrust || net.Link.phase == LinkPhase::Untrusted) {
            // The player changed the address or asks again: the server is asked afresh.
            net.Link.trust = ServerTrust{};
            net.Link.phase = LinkPhase::Idle;
            DropConnection();
        }
        if (net.Link.phase == LinkPhase::Replaced || AttemptInProgress()) return;
        net.Link.nextAttemptAt = platform::Ticks64();
    }
    WakeAttemptTimer();
}

void ConnectionReplaced() {
    std::lock_guard<std::recursive_mutex> lock(LinkLock());
    DropConnection();
    Net().Link.phase = LinkPhase::Replaced;
    platform::Log(platform::kLogInfo, "signed in from another window or device: not reconnecting");
}

void TakeSessionBack() {
    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        NetState& net = Net();
        if (net.Link.phase != LinkPhase::Replaced) return;
        net.Link.phase = LinkPhase::Idle;
        net.Link.outageSince = platform::Ticks64();
    }
    RequestAttempt();
}

void SetAttemptFailedHook(AttemptFailedFn fn) { g_attemptFailed = fn; }

void RunAttemptFailedHook(Failure failure) {
    if (const AttemptFailedFn hook = g_attemptFailed.load()) hook(failure);
}

// ---- The thread -----------------------------------------------------------------------

int NetworkThreadMain(void*) {
    ThreadControl& control = Control();
    if (!UseThreads()) platform::Log(platform::kLogError, "libevent has no thread support");
    // A server that goes away while a frame is being written must cost the
    // connection, not the process.
    platform::IgnoreBrokenPipe();
    // The Windows build asked for completion ports and a CPU-count hint; neither has
    // any meaning for libevent on Linux, so the base is created plainly.
    event_base* base = event_base_new();
    if (base == nullptr) {
        platform::Log(platform::kLogError, "no event base; the client stays offline");
        control.phase = ThreadPhase::Ended;
        return -1;
    }
    event* timer = event_new(base, -1, EV_PERSIST, OnNetworkTick, nullptr);
    event* attemptTimer = event_new(base, -1, 0, OnAttemptTimer, nullptr);
    event* lookupDone = event_new(base, -1, 0, OnLookupDone, nullptr);
    if (timer == nullptr || attemptTimer == nullptr || lookupDone == nullptr) {
        // Without its timers the thread would never connect: treat it as no base.
        platform::Log(platform::kLogError, "no network timer; the client stays offline");
        for (event* e : {timer, attemptTimer, lookupDone}) {
            if (e) event_free(e);
        }
        event_base_free(base);
        control.phase = ThreadPhase::Ended;
        return -1;
    }
    const timeval period = MsTimeval(control.periodMs.load());
    event_add(timer, &period);

    {
        std::lock_guard<std::mutex> controlLock(control.lock);
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        Net().EventBase = base;
        Net().NetworkStarted = true;
        control.timer = timer;
        // The first attempt is due now: it runs as soon as the loop does, not at the
        // first tick a second later.
        const std::uint64_t now = platform::Ticks64();
        Net().Link.outageSince = now;
        Net().Link.nextAttemptAt = now;
        std::lock_guard<std::mutex> attemptLock(control.attemptLock);
        control.attemptTimer = attemptTimer;
        control.lookupDone = lookupDone;
        event_active(attemptTimer, EV_TIMEOUT, 0);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        PostLinkEvent(LinkEvent::LoopStarted);
    }
    control.phase = ThreadPhase::Running;

    // The persistent timer keeps the loop alive; it returns after a loop break.
    // A stop asked for after this check is seen by the tick StopNetwork activates.
    if (!control.stopRequested.load()) event_base_dispatch(base);

    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        if (Net().ServerConnection) {
            bufferevent_free(Net().ServerConnection);
            Net().ServerConnection = nullptr;
        }
        AbandonLookup();
        Current() = Attempt{};
        ClearReceiveBuffer();
        FreeTlsContext();
    }
    {
        // Withdrawn before they are freed: a StopNetwork or a wake from now on finds none.
        std::lock_guard<std::mutex> controlLock(control.lock);
        Net().EventBase = nullptr;
        control.timer = nullptr;
        std::lock_guard<std::mutex> attemptLock(control.attemptLock);
        control.attemptTimer = nullptr;
        control.lookupDone = nullptr;
    }
    for (event* e : {timer, attemptTimer, lookupDone}) {
        event_del(e);
        event_free(e);
    }
    // A connection freed while libevent still had a deferred callback queued for it
    // is only released when that callback runs: one pass of the loop runs it (the
    // connection's callbacks are cleared by then), and freeing the base runs the
    // finalizers it leaves. Without the pass the connection and its buffers leak.
    event_base_loop(base, EVLOOP_NONBLOCK);
    event_base_free(base);
    control.phase = ThreadPhase::Ended;
    return 0;
}

void SetLoginSender(LoginFn fn) { g_login = fn; }

void RunLogin() {
    if (const LoginFn login = g_login.load()) login();
}

void StartNetworkThread() {
    // The handle stays with the thread control, so the shutdown can wait for the
    // thread to free its connection and base before the client's state goes away.
    StartNetworkThreadJoinable();
}

void StopNetwork() {
    ThreadControl& control = Control();
    std::lock_guard<std::mutex> lock(control.lock);
    control.stopRequested = true;
    if (Net().EventBase == nullptr) return;
    event_base_loopbreak(Net().EventBase);
    // A break that comes before the loop is entered is forgotten when it starts;
    // the timer made active now stays queued and its tick ends the loop at once.
    if (control.timer) event_active(control.timer, EV_TIMEOUT, 0);
}

void ResetNetState() {
    {
        std::lock_guard<std::recursive_mutex> lock(LinkLock());
        NetState& net = Net();
        net.EventBase = nullptr;
        net.ServerConnection = nullptr;
        net.NetworkStarted = false;
        net.LastKeepaliveTicks = 0;
        net.LoginDeadline = 0;
        net.ConnectAttempts = 0;
        net.Link = LinkStatus{};
        AbandonLookup();
        Current() = Attempt{};
        ResetReceiveState();
        ResetInbox();
        FreeTlsContext();
    }
    ThreadControl& control = Control();
    std::lock_guard<std::mutex> lock(control.lock);
    control.stopRequested = false;
    if (control.joinable == nullptr) control.phase = ThreadPhase::Idle;
    control.periodMs = kTickPeriodMs;
    control.connectTimeoutMs = kConnectTimeoutMs;
    control.completedTicks = 0;
}

// ---- Control for tests and tools --------------------------------------------------------

void SetTickPeriodMs(std::uint32_t periodMs) { Control().periodMs = periodMs ? periodMs : 1; }

void SetConnectTimeoutMs(std::uint32_t ms) { Control().connectTimeoutMs = ms ? ms : 1; }

bool StartNetworkThreadJoinable() {
    ThreadControl& control = Control();
    std::lock_guard<std::mutex> lock(control.lock);
    if (control.joinable != nullptr) return false;
    control.stopRequested = false;
    control.phase = ThreadPhase::Starting;
    control.joinable = SDL_CreateThread(NetworkThreadMain, "Libevent Thread", nullptr);
    if (control.joinable == nullptr) {
        platform::Log(platform::kLogError, "SDL_CreateThread failed, %s", SDL_GetError());
        control.phase = ThreadPhase::Idle;
        return false;
    }
    return true;
}

int StopAndJoinNetworkThread() {
    SDL_Thread* thread = nullptr;
    {
        ThreadControl& control = Control();
        std::lock_guard<std::mutex> lock(control.lock);
        thread = control.joinable;
        control.joinable = nullptr;
    }
    if (thread == nullptr) return 0;
    StopNetwork();
    int result = 0;
    SDL_WaitThread(thread, &result);
    Control().phase = ThreadPhase::Idle;
    return result;
}

ThreadPhase NetworkThreadPhase() { return Control().phase.load(); }

void RunTickNow() {
    ThreadControl& control = Control();
    std::lock_guard<std::mutex> lock(control.lock);
    if (control.timer) event_active(control.timer, EV_TIMEOUT, 0);
}

std::uint64_t CompletedTicks() { return Control().completedTicks.load(); }

}  // namespace net
