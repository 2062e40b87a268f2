// A small protocol client of our own for tests and the load tool: one TCP
// connection to 127.0.0.1 (in TLS 1.3 when asked, as the client's tls:// addresses
// speak it, the certificate taken as it comes), frames found with the shared codec, the client's
// requests built from the client's packet catalogue, and every wait bounded.
// It also starts and stops the real server binary as a child process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct ssl_st;

namespace loadtest {

using Frame = std::vector<std::uint8_t>;

// ---- Requests (client -> server) --------------------------------------------------------
Frame MobileSignIn(const std::string& mobile);             // F1/00
Frame TokenLogin(const std::string& token);                // F1/01
Frame TableRequest(std::uint8_t mode, std::uint8_t key, std::uint8_t flag, std::int32_t friendCode);   // F1/03
Frame LeaveWaiting();                                      // F1/05
Frame OneTimeCode(std::int32_t code);                      // F1/06
Frame ReferralId(std::int32_t userId);                     // F1/07
Frame SetNickname(const std::string& nickname);            // F1/08
Frame Keepalive();                                         // F2/01
Frame WheelRequest(std::uint8_t kind);                     // F2/07
Frame WheelStop(std::int32_t value);                       // F2/08
Frame SendEmoji(std::uint8_t index);                       // F3/09
Frame AddECoins(std::int32_t userId, std::int32_t amount); // F4/01
Frame CashOut(const std::string& ewallet, std::int32_t amount);   // F4/02
Frame CashIn(std::int32_t userId, std::int32_t amount);    // F4/04

// ---- Reading replies --------------------------------------------------------------------
bool IsPacket(const Frame& f, std::uint8_t opcode, std::uint8_t sub);
std::string NoticeText(const Frame& f);                    // F2/00's text, "" for other frames
// The four-digit code in the practice server's code notice, or nullopt.
std::optional<std::int32_t> CodeInNotice(const std::string& text);
std::string TokenOf(const Frame& f);                       // F2/07's token text
std::uint8_t U8At(const Frame& f, std::size_t offset);
std::int32_t I32At(const Frame& f, std::size_t offset);
float F32At(const Frame& f, std::size_t offset);
std::string TextAt(const Frame& f, std::size_t offset, std::size_t width);

// ---- One connection ---------------------------------------------------------------------
class ProtoClient {
public:
    ProtoClient() = default;
    ~ProtoClient() { Close(); }
    ProtoClient(const ProtoClient&) = delete;
    ProtoClient& operator=(const ProtoClient&) = delete;

    // Connects to 127.0.0.1:port (blocking, bounded); the socket is then non-blocking.
    // `from` binds the client's end to another loopback address (127.0.0.2, ...):
    // the server then sees another source.
    bool Connect(std::uint16_t port, int timeoutMs = 2000, const std::string& from = "");
    // Set before Connect: the server's address, IPv4 or IPv6 (from must be of the same family).
    std::string host = "127.0.0.1";
    // Set before Connect: the socket's receive buffer (0 = the system's), small for a
    // client that means not to read.
    int receiveBuffer = 0;
    // Set before Connect: the connection speaks TLS; Connect then includes the
    // handshake (within the same time).
    bool tls = false;
    void Close();
    int Fd() const { return fd_; }

    bool SendBytes(const void* data, std::size_t count);
    bool Send(const Frame& f) { return SendBytes(f.data(), f.size()); }

    // Reads what has arrived without waiting; false once the peer closed or the
    // stream cannot be framed.
    bool Pump();
    bool HasFrame() const { return !frames_.empty(); }
    Frame PopFrame();

    // The next frame within the time; nullopt on timeout or close.
    std::optional<Frame> Next(int timeoutMs);
    // Frames until one of the packet comes (the others are kept in Skipped()).
    std::optional<Frame> WaitFor(std::uint8_t opcode, std::uint8_t sub, int timeoutMs);
    // Waits until the server closes the connection; true when it did in time.
    bool WaitClosed(int timeoutMs);
    bool PeerClosed() const { return closed_; }
    const std::vector<Frame>& Skipped() const { return skipped_; }

private:
    bool WaitReadable(int timeoutMs);
    bool Handshake(std::uint64_t deadlineMs);

    int fd_ = -1;
    ssl_st* ssl_ = nullptr;
    bool closed_ = false;
    std::vector<std::uint8_t> in_;
    std::deque<Frame> frames_;
    std::vector<Frame> skipped_;
};

// ---- The server as a child process -------------------------------------------------------
class ServerProcess {
public:
    ~ServerProcess() { Kill(); }
    // Set before Start: the address of --listen.
    std::string listen = "127.0.0.1:0";
    // Starts binary with --listen LISTEN --db db and the extra arguments, and
    // waits (bounded) for the line that names its port (and, with --listen-tls
    // among them, the TLS listener's line too).
    bool Start(const std::string& binary, const std::string& db, const std::vector<std::string>& extra = {},
               int timeoutMs = 10000);
    // The port of --listen (whatever it speaks); of the TLS listener (--listen-tls,
    // else --tls's), 0 without one; the fingerprint the server printed ("" without TLS).
    std::uint16_t Port() const { return port_; }
    std::uint16_t TlsPort() const { return tlsPort_; }
    const std::string& Fingerprint() const { return fingerprint_; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }
    // SIGTERM and a bounded wait; the exit status, or -1 when it had to be killed.
    // A server with rounds in play lets them finish after the first SIGTERM: after
    // secondSignalMs a second one makes it stop at once (the rounds void).
    int Stop(int timeoutMs = 10000, int secondSignalMs = 1000);
    // Sends the signal (SIGTERM to stop gracefully).
    void Signal(int sig);
    // Waits (bounded) for the exit; its status, or -1 on timeout (the child stays).
    int Wait(int timeoutMs);
    void Kill();

    // Set before Start: the child's descriptor limit (0 = inherited) and a file for
    // its log (stderr; "" = inherited).
    long fdLimit = 0;
    std::string logFile;

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::uint16_t tlsPort_ = 0;
    std::string fingerprint_;
};

// Milliseconds of a steady clock.
std::uint64_t NowMs();

}  // namespace loadtest
