/*
 * A loopback TCP server, optionally TLS 1.3, runs on its own thread so tests can act as the remote
 * end of a client connection. It accepts connections, records every complete frame clients send,
 * and sends, closes, resets or refuses when commanded. The test thread queues commands and wakes
 * the serving thread through a pipe. Serve polls the pipe, the listener and each open connection,
 * then runs commands, accepts, reads and writes under mutex_ and notifies changed_. Connections
 * are only ever appended to connections_, so an index names the same connection for the server's
 * life; a closed one keeps fd -1.
 */
#include "fake_server.h"
#include "main_thread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "test_tls.h"
#include "wire/frame.h"

namespace testsupport {
namespace {

constexpr int kBacklog = 16;              // pending connections the listener holds
// ReadFrom keeps a stack array of this size, so each read pass uses this much of the serving
// thread's stack.
constexpr std::size_t kReadChunk = 65536; // bytes read per recv
// WriteTo copies at most this many queued bytes into a stack array before each Transmit.
constexpr std::size_t kMaxWrite = 65536;  // bytes written per send

// The current flags are read first so O_NONBLOCK is added to them rather than replacing them;
// false if either fcntl call fails.
bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// The opcode and sub-code are captured by value, so the predicate outlives the call and can be
// stored or passed to CountFrames and WaitForFrame(s).
FramePredicate IsPacket(std::uint8_t opcode, std::uint8_t subCode) {
    return [opcode, subCode](const RecordedFrame& f) { return f.Is(opcode, subCode); };
}

FakeServer::FakeServer(Family family) : family_(family) { Start(); }

// The TLS variant builds a server context limited to TLS 1.3, loads the PEM certificate and key
// from memory, and throws if either fails to parse or load. The given port is the one OpenListener
// binds; 0 lets the kernel pick.
FakeServer::FakeServer(Family family, const TlsIdentity& tls, std::uint16_t port) : port_(port), family_(family) {
    tls_ = SSL_CTX_new(TLS_server_method());
    if (tls_ == nullptr) throw std::runtime_error("fake server: no TLS context");
    SSL_CTX_set_min_proto_version(tls_, TLS1_3_VERSION);
    // With zero tickets, no session tickets are written after the handshake, so the server sends
    // nothing the test did not ask for.
    SSL_CTX_set_num_tickets(tls_, 0);
    BIO* certBio = BIO_new_mem_buf(tls.certPem.data(), static_cast<int>(tls.certPem.size()));
    BIO* keyBio = BIO_new_mem_buf(tls.keyPem.data(), static_cast<int>(tls.keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    // The context takes its own references to the certificate and key, so both are freed right
    // after, whether loading worked or not; the free calls accept null.
    const bool ok = cert && key && SSL_CTX_use_certificate(tls_, cert) == 1 && SSL_CTX_use_PrivateKey(tls_, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    if (!ok) {
        // The context is freed here because a destructor does not run for a constructor that
        // throws.
        SSL_CTX_free(tls_);
        throw std::runtime_error("fake server: bad TLS identity");
    }
    Start();
}

// The pipe and listener must exist before the thread starts, since Serve polls both from its first
// round. Both pipe ends are non-blocking, so Post's write cannot block and RunCommands' drain loop
// ends when the pipe is empty.
void FakeServer::Start() {
    if (pipe(wake_) != 0) throw std::runtime_error("fake server: pipe failed");
    SetNonBlocking(wake_[0]);
    SetNonBlocking(wake_[1]);
    if (!OpenListener()) throw std::runtime_error("fake server: cannot listen on loopback");
    thread_ = std::thread([this] { Serve(); });
}

FakeServer::~FakeServer() {
    // Stop is posted without waiting. The thread is joined before connections are freed, so
    // nothing else touches them during teardown.
    Post(CommandKind::Stop);
    if (thread_.joinable()) thread_.join();
    for (Connection& c : connections_) {
        if (c.ssl) SSL_free(c.ssl);
        if (c.fd >= 0) close(c.fd);
    }
    if (listenFd_ >= 0) close(listenFd_);
    close(wake_[0]);
    close(wake_[1]);
    if (tls_) SSL_CTX_free(tls_);
}

// ---- Waiting ----------------------------------------------------------------------------

// The waiting thread is the client's main thread too: between looks it handles what
// the network thread queued (the login goes out as the connection's news is drained).
template <typename Pred>
bool FakeServer::WaitUntil(std::chrono::milliseconds timeout, Pred pred) const {
    constexpr auto kLook = std::chrono::milliseconds(2);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // pred runs with mutex_ held, so it may read connections_, frames_ and handshakes_ directly.
    // Each round waits at most kLook for changed_, then drops the lock while DrainNetwork runs so
    // the serving thread is not held up by client work.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!pred()) {
        // The deadline is checked only before a wait, so a call can return up to one look and one
        // drain after the timeout.
        if (std::chrono::steady_clock::now() > deadline) return false;
        changed_.wait_for(lock, kLook);
        lock.unlock();
        DrainNetwork();
        lock.lock();
    }
    return true;
}

bool FakeServer::Listening() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listenFd_ >= 0;
}

std::size_t FakeServer::Accepted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_.size();
}

bool FakeServer::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) {
    // Closed connections still count, since they stay in connections_.
    return WaitUntil(timeout, [&] { return connections_.size() >= count; });
}

bool FakeServer::WaitForConnection(std::chrono::milliseconds timeout) {
    // Any open connection satisfies this, not necessarily the newest.
    return WaitUntil(timeout, [&] {
        for (const Connection& c : connections_) {
            if (c.fd >= 0) return true;
        }
        return false;
    });
}

bool FakeServer::WaitForClientClose(std::size_t index, std::chrono::milliseconds timeout) {
    // False for an index not yet accepted. closedByClient is set only when a read or write found
    // EOF or an error, not when the server closed the connection.
    return WaitUntil(timeout, [&] { return index < connections_.size() && connections_[index].closedByClient; });
}

bool FakeServer::IsOpen(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return index < connections_.size() && connections_[index].fd >= 0;
}

// A copy is returned so the caller can inspect it while the serving thread keeps appending.
std::vector<RecordedFrame> FakeServer::Frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

std::size_t FakeServer::CountFrames(const FramePredicate& match) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const RecordedFrame& f : frames_) n += match(f) ? 1 : 0;
    return n;
}

bool FakeServer::WaitForFrame(const FramePredicate& match, std::chrono::milliseconds timeout) {
    return WaitForFrames(match, 1, timeout);
}

// The count covers every frame recorded since the server started, so frames that arrived before
// this call count toward count.
bool FakeServer::WaitForFrames(const FramePredicate& match, std::size_t count, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [&] {
        std::size_t n = 0;
        for (const RecordedFrame& f : frames_) n += match(f) ? 1 : 0;
        return n >= count;
    });
}

// The flag is sticky: once any connection's bytes were rejected by the frame scanner, it stays
// true.
bool FakeServer::SawUnframeable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unframeable_;
}

std::size_t FakeServer::Handshakes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handshakes_;
}

bool FakeServer::WaitForHandshakes(std::size_t count, std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [&] { return handshakes_ >= count; });
}

std::size_t FakeServer::BytesReceived(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts bytes after TLS decryption, including those of unfinished frames; 0 for an index not
    // yet accepted.
    return index < connections_.size() ? connections_[index].received : 0;
}

// ---- Commands ---------------------------------------------------------------------------

bool FakeServer::Send(const std::vector<std::uint8_t>& bytes) { return Post(CommandKind::Send, bytes); }
// Send, Close and Reset act on the newest open connection and return false when none is open.
// Close only marks it, so it shuts after its pending output is written.
bool FakeServer::CloseConnection() { return Post(CommandKind::Close); }
bool FakeServer::ResetConnection() { return Post(CommandKind::Reset); }
// Refuse closes the listener so new connects fail. Listen rebinds the same port_, since
// OpenListener recorded the kernel's choice, and succeeds at once if the server is still
// listening.
bool FakeServer::Refuse() { return Post(CommandKind::Refuse); }
bool FakeServer::Listen() { return Post(CommandKind::Listen); }

// Hands a command to the serving thread and waits until it has run it.
bool FakeServer::Post(CommandKind kind, std::vector<std::uint8_t> bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Serials start at 1, and doneOk_ gains one entry per command in run order, so doneOk_[serial
    // - 1] is this command's result.
    const std::uint64_t serial = ++posted_;
    commands_.push_back(Command{kind, std::move(bytes), serial, false});
    const char wake = 1;
    (void)!write(wake_[1], &wake, 1);
    // Stop does not wait, because the serving thread returns after running it and the destructor
    // joins.
    if (kind == CommandKind::Stop) return true;
    // If the serving thread has not run the command within kDefaultWait, for example because it
    // has already returned, false is reported.
    if (!changed_.wait_for(lock, kDefaultWait, [&] { return done_ >= serial; })) return false;
    return doneOk_[serial - 1];
}

// ---- The serving thread (holds mutex_ for everything but poll) ---------------------------

bool FakeServer::OpenListener() {
    const bool v6 = family_ == Family::IPv6;
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const int one = 1;
    // SO_REUSEADDR lets Listen rebind the same port after Refuse while older connections are still
    // in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        // With V6ONLY, the IPv6 listener does not also take IPv4 connections, so each family is
        // tested on its own.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        auto* addr = reinterpret_cast<sockaddr_in6*>(&storage);
        addr->sin6_family = AF_INET6;
        addr->sin6_addr = in6addr_loopback;
        addr->sin6_port = htons(port_);   // 0 the first time: the kernel picks a free port
        length = sizeof *addr;
    } else {
        auto* addr = reinterpret_cast<sockaddr_in*>(&storage);
        addr->sin_family = AF_INET;
        addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr->sin_port = htons(port_);
        length = sizeof *addr;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, kBacklog) != 0 ||
        !SetNonBlocking(fd)) {
        close(fd);
        return false;
    }
    // getsockname reads back the port the kernel chose, so a later Listen after Refuse rebinds
    // that same port.
    getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    if (port_ == 0) {
        port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                         : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    }
    listenFd_ = fd;
    return true;
}

void FakeServer::CloseListener() {
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
}

FakeServer::Connection* FakeServer::NewestOpen() {
    // The search runs from the back, so the most recently accepted still-open connection wins.
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) {
        if (it->fd >= 0) return &*it;
    }
    return nullptr;
}

// close_notify is sent only after a completed handshake and while the client is still there. fd
// becomes -1 so poll skips the connection and IsOpen reports false; unsent output is dropped.
void FakeServer::CloseFd(std::size_t index) {
    Connection& c = connections_[index];
    if (c.ssl) {
        if (c.handshaken && !c.closedByClient) SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
        c.ssl = nullptr;
    }
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
    c.out.clear();
    c.in.clear();
}

void FakeServer::RunCommands() {
    char drain[64];
    // The pipe is emptied first, so wake bytes for commands handled in this pass do not cause
    // extra rounds.
    while (read(wake_[0], drain, sizeof drain) > 0) {
    }
    while (!commands_.empty()) {
        Command cmd = std::move(commands_.front());
        commands_.pop_front();
        bool ok = true;
        switch (cmd.kind) {
            case CommandKind::Send:
                if (Connection* c = NewestOpen()) {
                    c->out.insert(c->out.end(), cmd.bytes.begin(), cmd.bytes.end());
                } else {
                    ok = false;
                }
                break;
            case CommandKind::Close:
                if (Connection* c = NewestOpen()) {
                    c->closeWhenFlushed = true;
                } else {
                    ok = false;
                }
                break;
            case CommandKind::Reset:
                if (Connection* c = NewestOpen()) {
                    // A zero linger time makes close() send a reset instead of a FIN.
                    const linger abort{1, 0};
                    setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    // The index is recovered from the pointer, which works because connections_ is
                    // contiguous.
                    CloseFd(static_cast<std::size_t>(c - connections_.data()));
                } else {
                    ok = false;
                }
                break;
            case CommandKind::Refuse: CloseListener(); break;
            case CommandKind::Listen: ok = listenFd_ >= 0 || OpenListener(); break;
            case CommandKind::Stop: break;
        }
        done_ = cmd.serial;
        doneOk_.push_back(ok);
    }
}

// The loop accepts until the non-blocking listener has nothing pending. TLS connections are put in
// accept state, and their handshake is driven later by Receive.
void FakeServer::AcceptAll() {
    for (;;) {
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;
        SetNonBlocking(fd);
        Connection c;
        c.fd = fd;
        if (tls_) {
            c.ssl = SSL_new(tls_);
            SSL_set_fd(c.ssl, fd);
            SSL_set_accept_state(c.ssl);
        }
        connections_.push_back(std::move(c));
    }
}

// Returns the byte count, 0 when nothing is available yet (would block, or TLS needs more I/O), or
// -1 on EOF or error. On TLS connections, a read readiness first completes the handshake, counted
// in handshakes_.
long FakeServer::Receive(Connection& c, std::uint8_t* buf, std::size_t size) {
    if (c.ssl == nullptr) {
        for (;;) {
            const ssize_t n = recv(c.fd, buf, size, 0);
            if (n > 0) return n;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
            return -1;   // EOF or an error
        }
    }
    if (!c.handshaken) {
        const int r = SSL_do_handshake(c.ssl);
        if (r != 1) {
            const int e = SSL_get_error(c.ssl, r);
            // The error queue is cleared so a stale entry cannot affect a later SSL_get_error on
            // this thread.
            ERR_clear_error();
            return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
        }
        c.handshaken = true;
        ++handshakes_;
    }
    const int n = SSL_read(c.ssl, buf, static_cast<int>(size));
    if (n > 0) return n;
    const int e = SSL_get_error(c.ssl, n);
    ERR_clear_error();
    return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
}

long FakeServer::Transmit(Connection& c, const std::uint8_t* buf, std::size_t size) {
    if (c.ssl == nullptr) {
        for (;;) {
            const ssize_t sent = send(c.fd, buf, size, MSG_NOSIGNAL);
            if (sent > 0) return sent;
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
            return -1;
        }
    }
    // Output stays queued in out until Receive has completed the handshake.
    if (!c.handshaken) return 0;   // written once the handshake is done
    const int n = SSL_write(c.ssl, buf, static_cast<int>(size));
    if (n > 0) return n;
    const int e = SSL_get_error(c.ssl, n);
    ERR_clear_error();
    return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
}

// Reads until nothing more is available, then scans c.in from its start. Each complete frame is
// copied into frames_ with its connection index, and an unfinished tail is kept: with 10 bytes
// buffered and a 6-byte frame complete, 6 are consumed and 4 wait for more. A scan error discards
// the buffer and sets unframeable_.
void FakeServer::ReadFrom(std::size_t index) {
    Connection& c = connections_[index];
    std::uint8_t chunk[kReadChunk];
    bool gone = false;
    for (;;) {
        const long n = Receive(c, chunk, sizeof chunk);
        if (n > 0) {
            c.in.insert(c.in.end(), chunk, chunk + n);
            c.received += static_cast<std::size_t>(n);
            continue;
        }
        // EOF or an error: the client has gone, after the bytes it sent before.
        gone = n < 0;
        break;
    }
    const wire::ScanResult scan = wire::ScanFrames(c.in.data(), c.in.size(), [&](const wire::FrameInfo& f) {
        RecordedFrame frame;
        frame.connection = index;
        frame.bytes.assign(c.in.begin() + static_cast<std::ptrdiff_t>(f.offset),
                           c.in.begin() + static_cast<std::ptrdiff_t>(f.offset + f.length));
        frame.opcode = f.opcode;
        frame.subCode = f.subCode;
        frames_.push_back(std::move(frame));
        return true;
    });
    if (scan.error != wire::ScanError::None) {
        unframeable_ = true;
        c.in.clear();
    } else {
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(scan.consumed));
    }
    if (gone) {
        c.closedByClient = true;
        CloseFd(index);
    }
}

// Sends from the front of out, erasing only what Transmit accepted. It stops on would-block and
// resumes when poll reports POLLOUT. A write error marks the client as gone. closeWhenFlushed
// closes the connection only once out is empty.
void FakeServer::WriteTo(std::size_t index) {
    Connection& c = connections_[index];
    std::uint8_t chunk[kMaxWrite];
    while (!c.out.empty()) {
        std::size_t n = 0;
        for (auto it = c.out.begin(); it != c.out.end() && n < sizeof chunk; ++it) chunk[n++] = *it;
        const long sent = Transmit(c, chunk, n);
        if (sent > 0) {
            c.out.erase(c.out.begin(), c.out.begin() + sent);
            continue;
        }
        if (sent == 0) return;
        c.closedByClient = true;
        CloseFd(index);
        return;
    }
    if (c.closeWhenFlushed) CloseFd(index);
}

void FakeServer::Serve() {
    std::vector<pollfd> fds;
    // owners[k - 2] is the connection index of pollfd k, since entries 0 and 1 are the wake pipe
    // and the listener.
    std::vector<std::size_t> owners;   // connection index of each pollfd past the fixed ones
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fds.clear();
            owners.clear();
            fds.push_back({wake_[0], POLLIN, 0});
            fds.push_back({listenFd_, POLLIN, 0});   // a negative fd is ignored by poll
            for (std::size_t i = 0; i < connections_.size(); ++i) {
                const Connection& c = connections_[i];
                if (c.fd < 0) continue;
                short events = POLLIN;
                if (!c.out.empty() || c.closeWhenFlushed) events |= POLLOUT;
                fds.push_back({c.fd, events, 0});
                owners.push_back(i);
            }
        }
        // poll runs without the lock, so Post and the waits can proceed meanwhile. An error other
        // than EINTR ends the thread, after which every Post times out.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;

        std::lock_guard<std::mutex> lock(mutex_);
        bool stop = false;
        if (fds[0].revents & POLLIN) {
            // Stop is detected before RunCommands empties the queue, and the round still finishes
            // so its output and notification happen.
            for (const Command& cmd : commands_) stop = stop || cmd.kind == CommandKind::Stop;
            RunCommands();
        }
        // The fd is compared with listenFd_ because a Refuse or Listen run this round may have
        // closed or replaced the polled listener.
        if (fds[1].fd >= 0 && fds[1].fd == listenFd_ && (fds[1].revents & POLLIN)) AcceptAll();
        for (std::size_t k = 2; k < fds.size(); ++k) {
            const std::size_t i = owners[k - 2];
            if (connections_[i].fd != fds[k].fd) continue;   // closed by a command meanwhile
            // POLLHUP and POLLERR also go to ReadFrom, so the final bytes are scanned and the
            // connection is marked closed by the client.
            if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(i);
            if (connections_[i].fd >= 0) WriteTo(i);
        }
        // Commands may have queued output or closes for connections polled without
        // POLLOUT; give them a write now rather than after the next wake.
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            if (connections_[i].fd >= 0 && (!connections_[i].out.empty() || connections_[i].closeWhenFlushed)) {
                WriteTo(i);
            }
        }
        // Waiters are woken after all of this round's changes, and before a Stop return, so they
        // see the final state.
        changed_.notify_all();
        if (stop) return;
    }
}

}  // namespace testsupport
