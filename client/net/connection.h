// The network thread and the one connection to the game server.
//
// A second thread ("Libevent Thread") runs a libevent loop that owns the socket,
// a one-second persistent timer (keepalive, login re-send), the attempt timer that
// starts each connection attempt when it is due, and the connection's callbacks.
// An attempt looks the host up (off the loop, platform/lookup.h) and tries each of
// its addresses in turn. The main thread asks the loop for an attempt now and, at
// shutdown, to stop.
//
// A "tls://" address adds the TLS handshake after the connect (net/tls.h) and a
// check of who answered: a pinned fingerprint that matches, or a certificate the
// --tls-ca file vouches for. Until then nothing is written to the connection and
// nothing read from it is dispatched. A server seen for the first time waits for
// the player to compare its fingerprint (TrustPresentedServer); one whose
// certificate changed, or that the CA file refuses, is dropped and not tried again
// until the player asks (RequestAttempt).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/address.h"
#include "wire/fingerprint.h"

struct event_base;
struct bufferevent;

namespace net {

using ServerAddress = platform::ServerAddress;
inline constexpr std::uint16_t kDefaultServerPort = platform::kDefaultServerPort;   // the game server's port
inline constexpr const char* kDefaultServerHost = platform::kDefaultServerHost;     // the practice server here

inline constexpr std::uint32_t kTickPeriodMs = 1000;             // the network timer's period
inline constexpr std::uint32_t kKeepaliveIntervalMs = 5000;      // a keepalive goes out once more than this has passed
inline constexpr std::uint64_t kLoginResendMs = 30000;           // an unanswered token login is sent again after this

// Connection attempts. The first is made as soon as the loop runs, and a lost
// connection is tried again as soon as the loss is seen; while the server stays
// away, attempts follow each other kFastRetryMs apart for the first
// kFastRetryWindowMs (a server being restarted is back within that), then one a
// second (kTickPeriodMs). No two attempts start closer than kFastRetryMs, so a
// server that accepts and closes at once cannot make the client spin.
inline constexpr std::uint64_t kFastRetryMs = 250;
inline constexpr std::uint64_t kFastRetryWindowMs = 3000;
inline constexpr std::uint32_t kConnectTimeoutMs = 5000;         // a connect with no answer fails after this
inline constexpr std::uint64_t kLookupTimeoutMs = 10000;         // a name lookup with no answer fails after this

// The delay from one attempt's start to the next, sinceOutageMs after the
// connection was lost (or the network started).
std::uint64_t RetryDelayMs(std::uint64_t sinceOutageMs);

// Where the client connects; set from --server / KORVANE_SERVER / the settings before
// the thread starts, and by the settings panel while no connection is up (LinkLock).
ServerAddress& ConfiguredServer();

// The main thread changes the address while the loop runs (the settings panel): the
// next attempt, asked for now, goes there. Takes LinkLock.
void UseServer(const ServerAddress& server);

// Why an attempt failed, in the words the connecting screen uses.
enum class Failure : std::uint8_t {
    None,
    Refused,        // nothing listens at the address (ECONNREFUSED)
    TimedOut,       // no answer within kConnectTimeoutMs (or the kernel's own time-out)
    NoSuchHost,     // the name has no address
    Unreachable,    // no route to the network or the host
    LookupFailed,   // the resolver gave no answer (no DNS server reachable)
    Closed,         // the server closed the connection
    Tls,            // the TLS handshake failed (a server that speaks no TLS); the detail says how
    Other,          // anything else; the detail says what
};

enum class LinkPhase : std::uint8_t {
    Idle,        // no connection; the next attempt is scheduled
    LookingUp,   // the host name is being looked up
    Connecting,  // a connect to one of its addresses is under way
    Handshaking, // connected; the TLS handshake is under way
    AwaitingTrust,   // a server seen for the first time: its fingerprint waits for the player
    Connected,   // the connection is up (and, over TLS, the server is the one it should be)
    Replaced,    // the account signed in elsewhere; no attempt until TakeSessionBack
    Untrusted,   // the server's certificate changed or was refused; no attempt until RequestAttempt
};

// Why a TLS server was not trusted.
enum class TrustProblem : std::uint8_t {
    None,
    KeyChanged,           // its fingerprint is not the one pinned for the address
    CertificateRefused,   // the --tls-ca check failed (signer, name, dates)
};

// What the screens show of a TLS server's certificate.
struct ServerTrust {
    std::string address;                          // the address as configured ("tls://host:port")
    std::optional<wire::Fingerprint> presented;   // what the server showed (first sight, changed key)
    std::optional<wire::Fingerprint> pinned;      // what known_servers holds for it (changed key)
    TrustProblem problem = TrustProblem::None;
    std::string detail;                           // why the certificate was refused
};

// What the screens show about the connection: the network thread's, under LinkLock;
// the screens read a copy (LinkNow).
struct LinkStatus {
    LinkPhase phase = LinkPhase::Idle;
    Failure lastFailure = Failure::None;     // why the last attempt failed
    std::string failureDetail;               // the system's words for it (strerror, the resolver)
    std::string lastTried;                   // the socket address last tried ("127.0.0.1:34300")
    std::uint32_t failedAttempts = 0;        // attempts failed in a row since the last connection
    std::uint64_t attempts = 0;              // attempts started since the last reset
    std::uint64_t connects = 0;              // connections that came up since the last reset
    std::uint64_t outageSince = 0;           // Ticks64 the connection was lost (or the loop started)
    std::uint64_t connectedAt = 0;           // Ticks64 the current connection came up
    std::uint64_t lastAttemptAt = 0;         // Ticks64 the last attempt started
    std::uint64_t nextAttemptAt = 0;         // Ticks64 the next attempt is due
    ServerTrust trust;                       // the certificate of AwaitingTrust and Untrusted
};

// Everything below but EventBase and LoginDeadline is guarded by LinkLock. EventBase
// is published and withdrawn under the network thread's own control lock, so the
// main thread can stop the loop while the thread is freeing the base.
struct NetState {
    event_base* EventBase = nullptr;            // created and freed by the network thread
    bufferevent* ServerConnection = nullptr;    // the current connection; null when there is none
    bool NetworkStarted = false;                // set just before the loop runs; reconnection needs it
    std::uint32_t LastKeepaliveTicks = 0;       // start of the current keepalive interval (TicksMs)
    std::atomic<std::uint64_t> LoginDeadline{0};   // Ticks64 after which an unanswered token login is re-sent;
                                                   // 0 = none (set by the sign-in, watched by the timer)
    std::uint64_t ConnectAttempts = 0;          // connects started so far, one per address tried (logs, tests)
    LinkStatus Link;                            // the attempts and their failures, for the screens
};
NetState& Net();

// A copy of the link's status for the screens (main thread), and whether the network
// loop has started.
LinkStatus LinkNow();
bool NetworkRunning();

// The thread body: event base, timer, dispatch loop, clean-up. -1 without an event base.
int NetworkThreadMain(void* unused);

// Starts the network thread (the 0.8 start-up stage); the shutdown joins it.
void StartNetworkThread();

// The login the connection sends as soon as it is up, and again whenever
// LoginDeadline has passed on a tick (the sign-in's token login in the client,
// installed by the shell; nothing is sent without one). It runs on the main thread,
// when the inbox brings the link's news (RunLogin). Kept across ResetNetState.
using LoginFn = void (*)();
void SetLoginSender(LoginFn fn);
void RunLogin();

// Asks the network thread's loop to stop (shutdown). Safe when the thread never
// started, before its loop runs (it then stops at its next tick at the latest),
// and while the thread is freeing its base. A stop stays asked for until
// ResetNetState.
void StopNetwork();

// Frees the connection as on a read error: ServerConnection becomes null and the
// receive buffer empties; the next attempt is scheduled. Called from a packet handler
// (main thread), nothing more of the dropped connection's frames is dispatched: not
// the rest of the read, nor what the inbox still holds of it. Takes LinkLock.
void DropConnection();

// The connection is lost (a stream fed in on the main thread that cannot be framed):
// DropConnection, then the connecting screen (state 1). Main thread.
void LoseConnection();

// The same seen on the network thread (the server's EOF, a socket error, a stream
// that cannot be framed, an inbox that overflows): DropConnection, and the main
// thread is told (LinkEvent::Lost). Caller holds LinkLock.
void LoseConnectionFromLoop();

// Asks for a connection attempt now, from any thread: the practice room is up, the
// address changed, the player takes the session back. Nothing while a connection
// is up or an attempt is under way; a server that waits for trust, or was not
// trusted, is let go and tried afresh. Takes LinkLock.
void RequestAttempt();

// Whether frames may be written to the connection and what it brings dispatched:
// not before it is up and, over TLS, not before the server is known to be the right
// one. Caller holds LinkLock.
bool ConnectionUsable();

// The player compared the fingerprint of a server seen for the first time and
// trusts it: it is pinned (known_servers) and the connection goes on, with the
// login. Main thread (a click); takes LinkLock.
void TrustPresentedServer();

// The account signed in from another window or device, which the server says by
// replacing this connection: drop it and make no attempt until TakeSessionBack.
// Main thread (a packet handler); takes LinkLock.
void ConnectionReplaced();

// The player takes the session back: attempts start again, at once. Takes LinkLock.
void TakeSessionBack();

// Called on the main thread after each failed attempt, when the inbox brings it (the
// shell's practice room watches for a refused default address); nullptr for none.
// Kept across ResetNetState.
using AttemptFailedFn = void (*)(Failure failure);
void SetAttemptFailedHook(AttemptFailedFn fn);
void RunAttemptFailedHook(Failure failure);

// Puts the network state back to program-start values (tests; the thread must not run).
void ResetNetState();

// ---- libevent callbacks (network thread only) ---------------------------------------
// The one-second timer: keepalive, login re-send, and any attempt that is due.
void OnNetworkTick(int fd, short events, void* unused);
// The connection's event callback: EOF / error / connected.
void OnConnectionEvent(bufferevent* connection, short events, void* unused);

// ---- Control for tests and tools -----------------------------------------------------
// The production thread is detached and stops only at shutdown; tests run the
// thread many times in one process, so they start it joinable, wait for its loop,
// drive its ticks and join it.
enum class ThreadPhase : std::uint8_t {
    Idle,       // not started (or joined)
    Starting,   // created, loop not yet running
    Running,    // NetworkStarted is set and the loop is being entered
    Ended,      // the thread body returned
};

// The timer's period from the next thread start on (default kTickPeriodMs). Tests
// use a short one, or a very long one and drive ticks with RunTickNow.
void SetTickPeriodMs(std::uint32_t periodMs);

// Starts the thread and keeps its handle; false when one started this way is not
// yet joined or the thread cannot be created. Clears an earlier stop request.
bool StartNetworkThreadJoinable();

// Stops the loop and waits for the joinable thread to end; the thread body's
// result, or 0 when none was started.
int StopAndJoinNetworkThread();

ThreadPhase NetworkThreadPhase();

// Makes the timer fire now, on the network thread, whatever its period (no-op
// while the loop is not running).
void RunTickNow();

// How long a connect may wait for an answer from the next attempt on (default
// kConnectTimeoutMs); tests make it short.
void SetConnectTimeoutMs(std::uint32_t ms);

// Ticks the timer has completed since the last reset.
std::uint64_t CompletedTicks();

}  // namespace net
