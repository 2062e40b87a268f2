/*
 * Sits between a client and a server on loopback and records the bytes each sends. The constructor
 * listens on a port the kernel picks and starts one thread, which accepts clients, connects each
 * to serverPort_ and copies bytes both ways, appending them to one buffer per direction. Other
 * threads read those buffers and the connection count as copies, taken under mutex_. The
 * destructor wakes the thread through a pipe, joins it, and only then closes the sockets. Contains
 * looks for a byte sequence in a capture.
 */
#include "capture_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace playtest {
namespace {

// Each recv reads at most this many bytes into a buffer on the stack.
constexpr std::size_t kChunk = 65536;

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

}  // namespace

bool Contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
    // An empty needle gives false, although std::search would match it at the start.
    return !needle.empty() && std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

CaptureProxy::CaptureProxy(std::uint16_t serverPort) : serverPort_(serverPort) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a port, which getsockname then reads back into port_.
    sockaddr_in a = Loopback(0);
    socklen_t length = sizeof a;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &length) != 0 || pipe(wake_) != 0) {
        throw std::runtime_error("capture proxy: cannot listen on loopback");
    }
    port_ = ntohs(a.sin_port);
    // The thread starts last, so Relay sees the listener and the wake pipe fully set up.
    thread_ = std::thread([this] { Relay(); });
}

CaptureProxy::~CaptureProxy() {
    const char stop = 1;
    (void)!write(wake_[1], &stop, 1);
    // The join comes before the closes, so the thread never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    for (const Pipe& p : pipes_) {
        if (p.client >= 0) close(p.client);
        if (p.server >= 0) close(p.server);
    }
    close(listenFd_);
    close(wake_[0]);
    close(wake_[1]);
}

std::vector<std::uint8_t> CaptureProxy::FromClient() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy is returned, so the caller can read it while the relay keeps appending.
    return fromClient_;
}

std::vector<std::uint8_t> CaptureProxy::FromServer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fromServer_;
}

std::size_t CaptureProxy::Connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

// Moves what `from` holds to `to` (blocking writes: loopback takes them at once);
// false once `from` has closed or either side failed.
bool CaptureProxy::Forward(int from, int to, std::vector<std::uint8_t>& copy) {
    std::uint8_t buf[kChunk];
    const ssize_t n = recv(from, buf, sizeof buf, 0);
    // A return of 0 means the peer closed, which gives false. An interrupted recv gives true,
    // which keeps the pipe open.
    if (n <= 0) return n < 0 && errno == EINTR;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Bytes are recorded before they are sent, so the capture keeps them even if forwarding
        // fails.
        copy.insert(copy.end(), buf, buf + n);
    }
    for (ssize_t sent = 0; sent < n;) {
        // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE, and the loop resends whatever
        // part a send did not take.
        const ssize_t w = send(to, buf + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        sent += w;
    }
    return true;
}

void CaptureProxy::Relay() {
    for (;;) {
        // The list is rebuilt every turn because pipes_ changes. Index 0 is the wake pipe and 1
        // the listener; pipe i uses indices 2+2i for its client and 3+2i for its server.
        std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Pipe& p : pipes_) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        // Only the pipes polled above have revents; one accepted now waits for the next turn.
        const std::size_t polled = pipes_.size();
        if (fds[1].revents & POLLIN) {
            const int client = accept(listenFd_, nullptr, nullptr);
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in to = Loopback(serverPort_);
            // The connect blocks. If it fails, both sockets are closed, so the client sees its
            // connection end; connections_ counts only pairs that were joined.
            if (client >= 0 && server >= 0 && connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
                pipes_.push_back(Pipe{client, server});
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
            } else {
                if (client >= 0) close(client);
                if (server >= 0) close(server);
            }
        }
        for (std::size_t i = 0; i < polled; ++i) {
            Pipe& p = pipes_[i];
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[3 + 2 * i].revents;
            bool open = true;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) open = Forward(p.client, p.server, fromClient_);
            if (open && (fromServer & (POLLIN | POLLHUP | POLLERR))) open = Forward(p.server, p.client, fromServer_);
            if (!open) {
                // One side went: the other is let go too, as a broken network would.
                close(p.client);
                close(p.server);
                p = Pipe{};
            }
        }
        // Erasing after the loop keeps each index i matched to its fds entries while the loop
        // runs.
        pipes_.erase(std::remove_if(pipes_.begin(), pipes_.end(), [](const Pipe& p) { return p.client < 0; }),
                     pipes_.end());
    }
}

}  // namespace playtest
