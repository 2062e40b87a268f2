// The clients: one bufferevent each, of any kind (a plain socket's today; a TLS
// one's works the same), on the one event loop. Bytes become whole frames here
// (wire::PeekFrame) and go to the Service; its replies come back through the
// Outbox side. Every listener hands its accepted sockets to the one Connections,
// so every limit below holds for all of them together.
//
// Every client is bounded: a frame longer than any client packet, a stream that
// cannot be framed, a frame the Service calls malformed, more than
// maxFramesPerSecond frames in a second, or more than maxOutput bytes of replies
// waiting to be sent (what the bufferevent holds and what the kernel still holds
// for the socket; before sign-in a sixteenth of it) drops that client alone. A
// client not signed in signInMs after it was accepted is dropped, and so is one
// idle for idleMs (before sign-in, keepalives do not count: only a request does).
// A client whose replies make no progress for closeMs (a peer that never reads)
// is dropped (the kernel is asked first: a socket that could take more means the
// loop was late, after a stall, and the client stays), and a connection being closed after its last replies gets closeMs
// for them, no more. A client dropped for what it did is reset, so the kernel
// keeps none of its unsent bytes.
//
// Slots. At most maxConnections clients at once, and maxPerAddress from one source
// (an IPv6 /64 is one, source.h): a connection beyond the source's share is refused
// as it is accepted (Admits). Clients still signing in (a TLS handshake included:
// it is a client from its accept on) are a pool of their own, at most maxSigningIn
// of them, and the signed-in players have the rest. When the pool, or the whole,
// is full, a newcomer is not refused: the oldest client still signing in from the
// source that has the most of them is dropped to make room (only when every slot
// is a signed-in player's is a newcomer refused). So a crowd that never signs in,
// reconnecting as fast as it is dropped, pushes out its own connections first, and
// a player from an address with one connection always gets its turn.
//
// The deadlines cost nothing for a client that does nothing: clients are kept in
// the order of their deadlines (signing in: the order they came; idle: the order of
// their last activity; closing: the order they began to close), and the tick looks
// only at the ones whose time has come.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "service.h"
#include "source.h"

struct event_base;
struct bufferevent;

namespace server {

struct Limits {
    std::size_t maxClientFrame = 1024;         // the largest client packet is 522 bytes (a 255-card meld)
    std::size_t maxInput = 64 * 1024;          // bytes read ahead of the frame loop
    std::size_t maxOutput = 256 * 1024;        // replies a client may leave unread (kernel included)
    std::uint32_t maxFramesPerSecond = 200;    // a client sends a few a second
    std::uint32_t idleMs = 60000;
    std::uint32_t signInMs = 120000;           // from accept to a finished sign-in
    std::uint32_t closeMs = 10000;             // a stalled write, a closing connection's last replies
    std::size_t maxConnections = 1000;
    std::size_t maxPerAddress = 16;
    std::size_t maxSigningIn = 500;            // clients still signing in (the rest is the players')
};

// Before sign-in a client gets little (notices, a code prompt, a token): its output
// bound is this fraction of maxOutput, at least kMinUnsignedOutput.
inline constexpr std::size_t kUnsignedOutputShare = 16;
inline constexpr std::size_t kMinUnsignedOutput = 4096;
// The kernel's send buffer asked for each client socket: what the kernel may hold
// for a peer that does not read (Linux doubles it for its bookkeeping).
inline constexpr int kSocketSendBuffer = 32 * 1024;
inline constexpr std::size_t kMaxPerAddressDefault = 16;
// The default per-address cap for a connection cap: a quarter of it, at most 16.
std::size_t DefaultMaxPerAddress(std::size_t maxConnections);
// The default pool of clients still signing in: half the connection cap, at least 1.
std::size_t DefaultMaxSigningIn(std::size_t maxConnections);

class Connections : public Outbox {
public:
    Connections(event_base* base, Limits limits) : base_(base), limits_(limits) {}
    ~Connections() override;

    void SetService(Service* service) { service_ = service; }
    const Limits& GetLimits() const { return limits_; }

    // Whether one more client from the source may come in, making room for it (a
    // client still signing in dropped) when the slots are full; a refusal is
    // counted and logged (held back per source).
    bool Admits(const Source& source);
    // Takes an accepted client in. The bufferevent's fd is the socket (a TLS one's
    // too); the connections own it from here on.
    void Adopt(bufferevent* bev, const Source& source);

    std::size_t Count() const { return conns_.size(); }
    std::size_t CountFrom(const Source& source) const;
    std::size_t CountSigningIn() const { return signingIn_.size(); }
    std::uint64_t Refused() const { return refused_; }
    std::uint64_t MadeRoom() const { return madeRoom_; }
    std::uint64_t Dropped() const { return dropped_; }
    // Write deadlines that passed while the client's socket could take more (the loop
    // was late, not the client): the client was kept.
    std::uint64_t LateDeadlines() const { return lateDeadlines_; }

    // Drops every client (shutdown).
    void CloseAll();
    // Closes every client after its queued replies (shutdown); Count() falls to 0.
    void CloseAllGently();
    // Frees connections dropped earlier; call outside any connection's callback.
    void Sweep() { graveyard_.clear(); }
    // Tells the Service of every connection dropped since the last call.
    void FlushClosed();
    // The deadlines (tick): closing connections, sign-in, idle.
    void Reap(std::uint64_t nowMs);

    void Send(ConnId conn, const Frame& frame) override;
    void Close(ConnId conn) override;
    void SignedIn(ConnId conn) override;
    void Resume(ConnId conn) override;

    struct Conn;
    // The clients of one source: how many, and the ones signing in, oldest first.
    struct Group {
        std::size_t count = 0;
        std::list<Conn*> signingIn;
    };
    struct Conn {
        Connections* owner = nullptr;
        ConnId id = 0;
        bufferevent* bev = nullptr;
        Source source;
        std::uint64_t acceptedMs = 0;
        std::uint64_t activeMs = 0;        // the last frame that counts as activity
        std::uint64_t windowStartMs = 0;   // start of the current rate window
        std::uint32_t framesInWindow = 0;
        bool signedIn = false;
        bool held = false;                 // the Service holds its next frame (a store write is in flight)
        bool closing = false;              // close once the output is sent
        std::uint64_t closeByMs = 0;       // ... or at this time, sent or not
        bool dead = false;                 // dropped; waiting for Sweep
        Group* group = nullptr;     // its source's
        // Its places in the deadline orders (valid while it is in them).
        std::list<Conn*>::iterator byActivity;      // while neither closing nor dropped
        std::list<Conn*>::iterator bySignInAge;     // while signing in
        std::list<Conn*>::iterator inGroup;         // ... and in its source's
        std::list<Conn*>::iterator byCloseBy;       // while closing
        std::size_t kernelBound = SIZE_MAX / 2;   // the most the kernel may hold for the socket
    };

private:
    static void OnRead(bufferevent* bev, void* arg);
    static void OnWrite(bufferevent* bev, void* arg);
    static void OnEvent(bufferevent* bev, short events, void* arg);
    void ReadFrames(Conn& c);
    // Drops the client; `why` (a hostile or broken peer) logs it and resets the socket.
    void Drop(Conn& c, const char* why);
    // What the client has not taken, when it may pass cap (the kernel's part is only
    // asked when the queue here and what the kernel can hold together could pass it).
    std::size_t OutputHeld(const Conn& c, std::size_t cap) const;
    std::size_t OutputCap(const Conn& c) const;
    // Takes the client out of the signing-in pool (signed in or dropped).
    void LeaveSigningIn(Conn& c);
    // Drops the oldest client still signing in from the source that has the most.
    bool MakeRoom();

    event_base* base_;
    Limits limits_;
    Service* service_ = nullptr;
    ConnId nextId_ = 1;
    std::uint64_t dropped_ = 0;
    std::uint64_t refused_ = 0;
    std::uint64_t lateDeadlines_ = 0;
    std::unordered_map<ConnId, std::unique_ptr<Conn>> conns_;
    std::uint64_t madeRoom_ = 0;
    std::unordered_map<Source, Group> groups_;
    std::set<std::pair<std::size_t, Source>> bySigningInCount_;   // (clients signing in, source), for MakeRoom
    std::list<Conn*> byActivity_;    // last activity, oldest first
    std::list<Conn*> signingIn_;     // accept time, oldest first
    std::list<Conn*> closing_;       // close deadline, first first
    std::vector<std::unique_ptr<Conn>> graveyard_;
    std::vector<ConnId> closed_;   // dropped, not yet told to the Service
};

}  // namespace server
