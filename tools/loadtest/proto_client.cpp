/*
 * Builds request frames and reads fields from reply frames for the load tool, drives one
 * non-blocking TCP or TLS 1.3 connection per ProtoClient, and runs the server as a child process.
 * Each request builder sizes an Out from the packet table's length and writes its fields at fixed
 * offsets. ProtoClient::Connect opens the socket, optionally bound to a given source address, and
 * runs the handshake when tls is set. Pump then drains the socket into in_, cuts complete frames
 * into frames_, and sets closed_ on end of stream or a framing error. PopFrame, Next and WaitFor
 * hand those frames out. ServerProcess::Start forks and execs the server, reading its stdout until
 * each expected "listening on" line has given a port; Stop and Kill signal and reap it.
 */
#include "proto_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "wire/packets.h"
#include "wire/frame.h"

namespace loadtest {
namespace {

namespace tx = net::tx;
namespace rx = net::rx;
namespace op = net::op;

// bytes is declared before w, so it is built first and the writer is handed the already sized
// buffer; swapping the two fields would give the writer a buffer that does not exist yet.
struct Out {
    Frame bytes;
    wire::FrameWriter w;
    // Only wallet-opcode frames use the Long frame kind; every other opcode gets Short.
    Out(std::uint8_t opcode, std::uint8_t sub, std::size_t length)
        : bytes(length), w(opcode == op::kWallet ? wire::FrameKind::Long : wire::FrameKind::Short, opcode, sub,
                           bytes.data(), bytes.size()) {}
};

}  // namespace

// Steady-clock milliseconds, so deadlines built from it do not jump when wall time changes; only
// the difference between two readings means anything.
std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// ---- Requests ----------------------------------------------------------------------------------
Frame MobileSignIn(const std::string& mobile) {
    Out o(op::kLobby, tx::mobile_sign_in::kSub, tx::mobile_sign_in::kLength);
    o.w.Text(tx::mobile_sign_in::kMobile, tx::mobile_sign_in::kMobileWidth, mobile.c_str());
    return o.bytes;
}
Frame TokenLogin(const std::string& token) {
    using namespace tx::token_login;
    Out o(op::kLobby, kSub, kLength);
    // The token goes out as raw bytes, at most 32 of them, so a longer string is cut at 32.
    o.w.Bytes(kToken, reinterpret_cast<const std::uint8_t*>(token.data()), std::min<std::size_t>(token.size(), 32));
    o.w.U8(kMarker, kMarkerValue);
    return o.bytes;
}
// main asks for a private table with (1, 0, 1, 0) and for a public one with (0, 0, 0, 0).
Frame TableRequest(std::uint8_t mode, std::uint8_t key, std::uint8_t flag, std::int32_t friendCode) {
    using namespace tx::table_request;
    Out o(op::kLobby, kSub, kLength);
    o.w.U8(kMode, mode);
    o.w.U8(kKey, key);
    o.w.U8(kFlag, flag);
    o.w.I32(kFriendCode, friendCode);
    return o.bytes;
}
// A request with no fields beyond its header is returned straight from a temporary Out.
Frame LeaveWaiting() { return Out(op::kLobby, tx::leave_waiting::kSub, tx::leave_waiting::kLength).bytes; }
Frame OneTimeCode(std::int32_t code) {
    Out o(op::kLobby, tx::one_time_code::kSub, tx::one_time_code::kLength);
    o.w.I32(tx::one_time_code::kCode, code);
    return o.bytes;
}
Frame ReferralId(std::int32_t userId) {
    Out o(op::kLobby, tx::referral_id::kSub, tx::referral_id::kLength);
    o.w.I32(tx::referral_id::kUserId, userId);
    return o.bytes;
}
Frame SetNickname(const std::string& nickname) {
    Out o(op::kLobby, tx::set_nickname::kSub, tx::set_nickname::kLength);
    o.w.Text(tx::set_nickname::kNickname, tx::set_nickname::kNicknameWidth, nickname.c_str());
    return o.bytes;
}
Frame Keepalive() { return Out(op::kSignal, tx::keepalive::kSub, tx::keepalive::kLength).bytes; }
Frame WheelRequest(std::uint8_t kind) {
    Out o(op::kSignal, tx::wheel_request::kSub, tx::wheel_request::kLength);
    o.w.U8(tx::wheel_request::kKind, kind);
    return o.bytes;
}
Frame WheelStop(std::int32_t value) {
    Out o(op::kSignal, tx::wheel_stop::kSub, tx::wheel_stop::kLength);
    o.w.I32(tx::wheel_stop::kValue, value);
    return o.bytes;
}
Frame SendEmoji(std::uint8_t index) {
    Out o(op::kPlay, tx::send_emoji::kSub, tx::send_emoji::kLength);
    o.w.U8(tx::send_emoji::kIndex, index);
    return o.bytes;
}
// Wallet-opcode frames like this one, CashOut and CashIn are built with the Long kind by Out.
Frame AddECoins(std::int32_t userId, std::int32_t amount) {
    Out o(op::kWallet, tx::add_ecoins::kSub, tx::add_ecoins::kLength);
    o.w.I32(tx::add_ecoins::kUserId, userId);
    o.w.I32(tx::add_ecoins::kAmount, amount);
    return o.bytes;
}
Frame CashOut(const std::string& ewallet, std::int32_t amount) {
    Out o(op::kWallet, tx::cash_out::kSub, tx::cash_out::kLength);
    o.w.Text(tx::cash_out::kMobile, tx::cash_out::kMobileWidth, ewallet.c_str());
    o.w.I32(tx::cash_out::kAmount, amount);
    return o.bytes;
}
Frame CashIn(std::int32_t userId, std::int32_t amount) {
    Out o(op::kWallet, tx::cash_in::kSub, tx::cash_in::kLength);
    o.w.I32(tx::cash_in::kUserId, userId);
    o.w.I32(tx::cash_in::kAmount, amount);
    return o.bytes;
}

// ---- Reading replies -------------------------------------------------------------------------
bool IsPacket(const Frame& f, std::uint8_t opcode, std::uint8_t sub) {
    const wire::FrameReader r(f.data(), f.size());
    std::uint8_t o = 0, s = 0;
    // False when the reader cannot give either code, as well as on a mismatch.
    return r.Opcode(o) && r.SubCode(s) && o == opcode && s == sub;
}

std::string NoticeText(const Frame& f) {
    // The text runs from kText to the frame's end. Any other packet gives an empty string, in
    // which CodeInNotice finds no marker.
    if (!IsPacket(f, op::kSignal, rx::notice::kSub)) return "";
    return TextAt(f, rx::notice::kText, f.size() - rx::notice::kText);
}

// The code's digits (four from an older server, six from ours).
std::optional<std::int32_t> CodeInNotice(const std::string& text) {
    const std::string marker = "one-time code is ";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return std::nullopt;
    std::size_t end = at + marker.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const std::size_t digits = end - at - marker.size();
    // At most six digits also keeps stoi within int32 range; "is 12" and seven-digit runs give
    // nullopt.
    if (digits < 4 || digits > 6) return std::nullopt;
    return std::stoi(text.substr(at + marker.size(), digits));
}

std::string TokenOf(const Frame& f) {
    return TextAt(f, rx::token_assignment::kToken, rx::token_assignment::kTokenWidth);
}

std::uint8_t U8At(const Frame& f, std::size_t offset) {
    // The reader's success flag is dropped, so a caller cannot tell a field it failed to read from
    // one that holds zero, if the reader leaves v untouched.
    std::uint8_t v = 0;
    wire::FrameReader(f.data(), f.size()).U8(offset, v);
    return v;
}
std::int32_t I32At(const Frame& f, std::size_t offset) {
    std::int32_t v = 0;
    wire::FrameReader(f.data(), f.size()).I32(offset, v);
    return v;
}
float F32At(const Frame& f, std::size_t offset) {
    float v = 0;
    wire::FrameReader(f.data(), f.size()).F32(offset, v);
    return v;
}
std::string TextAt(const Frame& f, std::size_t offset, std::size_t width) {
    std::string s;
    wire::FrameReader(f.data(), f.size()).Text(offset, width, s);
    return s;
}

// ---- ProtoClient ------------------------------------------------------------------------------
namespace {

// One context for every TLS connection of the process: TLS 1.3 only, the server's
// certificate not checked (the tests and the load tool know whom they talk to).
// OpenSSL writes to the socket without MSG_NOSIGNAL: a server that hangs up must
// fail a write, not end the process, so SIGPIPE is ignored from the first TLS client on.
SSL_CTX* ClientContext() {
    // A function-local static, so the lambda runs once, on the first call. If SSL_CTX_new fails,
    // the null stays and every later Handshake fails.
    static SSL_CTX* const ctx = [] {
        signal(SIGPIPE, SIG_IGN);
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        if (c) {
            SSL_CTX_set_min_proto_version(c, TLS1_3_VERSION);
            SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
        }
        return c;
    }();
    return ctx;
}

// Waits for what OpenSSL asked for (a read or a write) until the deadline; false
// for any other answer or when the time is up.
bool WaitForTls(SSL* ssl, int fd, int result, std::uint64_t deadlineMs) {
    // SSL_get_error has to see the failing call's own return value, so it is called before
    // anything else touches OpenSSL.
    const int error = SSL_get_error(ssl, result);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    const std::uint64_t now = NowMs();
    if (now >= deadlineMs) return false;
    pollfd p{fd, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    // At most 50 ms per wait, and the poll result is ignored. The caller retries its SSL call and
    // comes back here, so the deadline is checked at least every 50 ms.
    poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(deadlineMs - now, 50)));
    return true;
}

}  // namespace

bool ProtoClient::Handshake(std::uint64_t deadlineMs) {
    SSL_CTX* ctx = ClientContext();
    // When SSL_set_fd fails, ssl_ stays set; Connect's Close then frees it.
    ssl_ = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) return false;
    for (;;) {
        // The socket is non-blocking, so SSL_connect keeps asking to read or write until the
        // server's handshake messages arrive.
        const int r = SSL_connect(ssl_);
        if (r == 1) return true;
        if (!WaitForTls(ssl_, fd_, r, deadlineMs)) {
            // Clears this thread's OpenSSL error queue, so a later SSL_get_error does not report
            // this failure.
            ERR_clear_error();
            return false;
        }
    }
}

bool ProtoClient::Connect(std::uint16_t port, int timeoutMs, const std::string& from) {
    // Close first, so a reused client drops its old socket, TLS state and buffered bytes. The
    // deadline is fixed here, so the handshake only gets what the connect leaves of timeoutMs.
    Close();
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    // The server's address: IPv4 unless host is an IPv6 one.
    sockaddr_storage to{};
    socklen_t toLength = 0;
    auto* to4 = reinterpret_cast<sockaddr_in*>(&to);
    auto* to6 = reinterpret_cast<sockaddr_in6*>(&to);
    // host must be a literal IPv4 or IPv6 address: there is no name lookup, so a host name fails
    // here.
    if (inet_pton(AF_INET, host.c_str(), &to4->sin_addr) == 1) {
        to4->sin_family = AF_INET;
        to4->sin_port = htons(port);
        toLength = sizeof *to4;
    } else if (inet_pton(AF_INET6, host.c_str(), &to6->sin6_addr) == 1) {
        to6->sin6_family = AF_INET6;
        to6->sin6_port = htons(port);
        toLength = sizeof *to6;
    } else {
        return false;
    }
    // Non-blocking, so connect returns EINPROGRESS and the wait for it is bounded by the poll
    // below.
    fd_ = socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const int one = 1;
    // With TCP_NODELAY, small request frames go out at once instead of waiting on Nagle's
    // algorithm, which would add to the measured reply times.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (!from.empty()) {
        // The port is picked at connect, per destination: many connections from one address.
        setsockopt(fd_, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
        sockaddr_storage local{};
        socklen_t localLength = 0;
        auto* local4 = reinterpret_cast<sockaddr_in*>(&local);
        auto* local6 = reinterpret_cast<sockaddr_in6*>(&local);
        // The source address must have the destination's family. A mismatch or an unparsable from
        // leaves localLength at 0 and fails. The port stays 0 for the kernel to choose.
        if (to.ss_family == AF_INET && inet_pton(AF_INET, from.c_str(), &local4->sin_addr) == 1) {
            local4->sin_family = AF_INET;
            localLength = sizeof *local4;
        } else if (to.ss_family == AF_INET6 && inet_pton(AF_INET6, from.c_str(), &local6->sin6_addr) == 1) {
            local6->sin6_family = AF_INET6;
            localLength = sizeof *local6;
        }
        if (localLength == 0 || bind(fd_, reinterpret_cast<sockaddr*>(&local), localLength) != 0) {
            Close();
            return false;
        }
    }
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), toLength) != 0 && errno != EINPROGRESS) {
        Close();
        return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    // Writability means the connect either finished or failed; which one is read from SO_ERROR
    // below. A timeout or a poll error fails.
    if (poll(&p, 1, timeoutMs) != 1) {
        Close();
        return false;
    }
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0 || (tls && !Handshake(deadline))) {
        Close();
        return false;
    }
    // Pump refuses to read while closed_ is set, so it is cleared only once the connection is
    // fully up.
    closed_ = false;
    return true;
}

void ProtoClient::Close() {
    if (ssl_) SSL_free(ssl_);
    ssl_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
    frames_.clear();
}

bool ProtoClient::SendBytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    const std::uint64_t deadline = NowMs() + 5000;
    // With TLS every byte goes through SSL_write, so count is 0 afterwards and the plain send loop
    // is skipped. The 1 MiB cap keeps the length within SSL_write's int.
    while (count > 0 && ssl_) {
        const int n = SSL_write(ssl_, p, static_cast<int>(std::min<std::size_t>(count, 1 << 20)));
        if (n > 0) {
            p += n;
            count -= static_cast<std::size_t>(n);
        } else if (!WaitForTls(ssl_, fd_, n, deadline)) {
            ERR_clear_error();
            return false;
        }
    }
    while (count > 0) {
        // MSG_NOSIGNAL makes a write to a peer that has hung up fail with EPIPE instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd_, p, count, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        // Only a full send buffer is waited on, within 5 s for the whole message; a zero return or
        // any other error fails the send.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && NowMs() < deadline) {
            pollfd w{fd_, POLLOUT, 0};
            poll(&w, 1, 50);
            continue;
        }
        return false;
    }
    return true;
}

bool ProtoClient::Pump() {
    if (fd_ < 0 || closed_) return false;
    std::uint8_t buf[16384];
    // Reads until OpenSSL would block. Any other error, including the peer's close_notify
    // (SSL_ERROR_ZERO_RETURN), marks the connection closed.
    while (ssl_) {
        const int n = SSL_read(ssl_, buf, sizeof buf);
        if (n > 0) {
            in_.insert(in_.end(), buf, buf + n);
            continue;
        }
        const int error = SSL_get_error(ssl_, n);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) closed_ = true;
        ERR_clear_error();
        break;
    }
    // Runs only for plain connections and drains until EAGAIN; recv returning 0 is the peer's
    // orderly shutdown.
    while (!ssl_) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            in_.insert(in_.end(), buf, buf + n);
            continue;
        }
        if (n == 0) closed_ = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK) closed_ = true;
        break;
    }
    // Complete frames are copied out and the consumed bytes erased; a partial frame stays for the
    // next Pump. Example: 30 buffered bytes holding one 20-byte frame and 10 bytes of the next
    // give one frame, erase 20 and keep 10.
    const wire::ScanResult r = wire::ScanFrames(in_.data(), in_.size(), [&](const wire::FrameInfo& info) {
        frames_.emplace_back(in_.begin() + static_cast<std::ptrdiff_t>(info.offset),
                             in_.begin() + static_cast<std::ptrdiff_t>(info.offset + info.length));
        return true;
    });
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(r.consumed));
    // Frames found before a framing error stay queued, so RunAll in main still processes them
    // after Pump returns false.
    if (r.error != wire::ScanError::None) closed_ = true;
    return !closed_;
}

Frame ProtoClient::PopFrame() {
    // Precondition: frames_ is not empty (callers check HasFrame or frames_ first); front() on an
    // empty deque is undefined.
    Frame f = std::move(frames_.front());
    frames_.pop_front();
    return f;
}

bool ProtoClient::WaitReadable(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    // Also true on hangup or error, which poll reports even though only POLLIN was asked for.
    return poll(&p, 1, timeoutMs) > 0;
}

std::optional<Frame> ProtoClient::Next(int timeoutMs) {
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        // Queued frames come out even after the connection closed; nullopt comes only once the
        // queue is empty and the connection is closed, or at the deadline.
        if (!frames_.empty()) return PopFrame();
        if (closed_ || fd_ < 0) return std::nullopt;
        const std::uint64_t now = NowMs();
        if (now >= deadline) return std::nullopt;
        WaitReadable(static_cast<int>(deadline - now));
        Pump();
    }
}

std::optional<Frame> ProtoClient::WaitFor(std::uint8_t opcode, std::uint8_t sub, int timeoutMs) {
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        const std::uint64_t now = NowMs();
        std::optional<Frame> f = Next(now >= deadline ? 0 : static_cast<int>(deadline - now));
        if (!f) return std::nullopt;
        if (IsPacket(*f, opcode, sub)) return f;
        // Non-matching frames are kept in skipped_, in order, not dropped. Once the deadline has
        // passed, Next(0) still returns frames that are already queued.
        skipped_.push_back(std::move(*f));
    }
}

bool ProtoClient::WaitClosed(int timeoutMs) {
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    while (!closed_) {
        const std::uint64_t now = NowMs();
        if (now >= deadline) return false;
        WaitReadable(static_cast<int>(deadline - now));
        Pump();
        // Frames that arrive while waiting for the close are thrown away.
        frames_.clear();
    }
    return true;
}

// ---- ServerProcess --------------------------------------------------------------------------
bool ServerProcess::Start(const std::string& binary, const std::string& db, const std::vector<std::string>& extra,
                          int timeoutMs) {
    // Reset, so ports and a fingerprint from an earlier run cannot outlive a failed start.
    port_ = tlsPort_ = 0;
    fingerprint_.clear();
    int out[2];
    // With O_CLOEXEC the pipe's own ends close at exec, leaving the server only its dup2'd stdout.
    // Once the parent also closes out[1], read returns 0 when the server exits.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (!logFile.empty()) {
            const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (log >= 0) dup2(log, STDERR_FILENO);
        }
        if (fdLimit > 0) {
            const rlimit r{static_cast<rlim_t>(fdLimit), static_cast<rlim_t>(fdLimit)};
            setrlimit(RLIMIT_NOFILE, &r);
        }
        std::vector<std::string> args = {binary, "--listen", listen, "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // _exit with 127 when execv fails, so the child skips the parent's atexit handlers and
        // stdio buffers.
        _exit(127);
    }
    ::close(out[1]);
    std::string line;
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    const std::string marker = "listening on ";
    const std::string fingerprintMarker = "fingerprint: ";
    // Two "listening on" lines are expected when extra holds --listen-tls, otherwise one.
    int listeners = std::count(extra.begin(), extra.end(), std::string("--listen-tls")) > 0 ? 2 : 1;
    while (NowMs() < deadline && listeners > 0) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        // One byte per read, so lines are split without buffering past a newline.
        const ssize_t n = ::read(out[0], &c, 1);
        if (n <= 0) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        const std::size_t at = line.find(marker);
        if (at != std::string::npos) {
            // "listening on HOST:PORT[ with TLS]", HOST an IPv6 one in brackets.
            const std::string address = line.substr(at + marker.size(), line.find(' ', at + marker.size()) - at - marker.size());
            const auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
            if (port_ == 0) port_ = port;
            if (line.ends_with(" with TLS")) tlsPort_ = port;
            --listeners;
        }
        const std::size_t print = line.find(fingerprintMarker);
        if (print != std::string::npos) fingerprint_ = line.substr(print + fingerprintMarker.size());
        line.clear();
    }
    ::close(out[0]);
    // A timeout or an early end of output kills the child, so a failed start leaves no server
    // behind.
    if (listeners > 0) Kill();
    return listeners == 0;
}

void ServerProcess::Signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

int ServerProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(timeoutMs);
    int status = 0;
    while (NowMs() < deadline) {
        // Checks every 10 ms without blocking. pid_ is cleared only once the child is reaped;
        // death by a signal, like a timeout, returns -1.
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

int ServerProcess::Stop(int timeoutMs, int secondSignalMs) {
    if (pid_ <= 0) return -1;
    Signal(SIGTERM);
    // Example: timeoutMs 10000 and secondSignalMs 3000 wait 3000 ms after the first SIGTERM and
    // 7000 ms after the second, then SIGKILL returns -1.
    int status = Wait(std::min(secondSignalMs, timeoutMs));
    if (pid_ > 0) {
        Signal(SIGTERM);
        status = Wait(std::max(0, timeoutMs - secondSignalMs));
    }
    if (pid_ > 0) {
        Kill();
        return -1;
    }
    return status;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // A blocking waitpid reaps the killed child, so no zombie remains.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace loadtest
