// A loop that stalls must not drop the clients that read their replies. After a stall
// every write deadline set before it is due at once, and the loop hears of only a
// first batch of the sockets that are ready to write: the others' deadlines fire
// alone. Only a client that has truly read nothing is dropped for "replies not read".
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "connections.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

// A loopback connection: the client's end and the server's (non-blocking) end.
bool Pair(int listener, std::uint16_t port, int& client, int& server) {
    client = socket(AF_INET, SOCK_STREAM, 0);
    if (client < 0) return false;
    const int small = 4096;   // the client's kernel takes little of what it does not read
    setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    server = accept(listener, nullptr, nullptr);
    return server >= 0 && evutil_make_socket_nonblocking(server) == 0;
}

// What the client end has been sent so far: bytes, and whether the server reset it.
struct Received {
    std::size_t bytes = 0;
    bool reset = false;
};

Received Drain(int fd) {
    Received r;
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n > 0) {
            r.bytes += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0 || errno == ECONNRESET) r.reset = true;
        return r;
    }
}

TEST(WriteStall, AStalledLoopKeepsTheClientsThatReadAndStillDropsOneThatNeverReads) {
    // More readers than the loop hears of in its first turn after the stall (32 sockets).
    constexpr int kReaders = 200;
    constexpr std::size_t kReply = 100;
    constexpr std::size_t kFlood = 400 * 1024;   // far more than the kernel holds for a client
    event_base* base = event_base_new();
    ASSERT_NE(base, nullptr);
    {
        server::Limits limits;
        limits.closeMs = 300;
        limits.maxOutput = 1024 * 1024;
        server::Connections conns(base, limits);

        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ASSERT_EQ(listen(listener, kReaders + 8), 0);
        socklen_t len = sizeof at;
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len), 0);
        const std::uint16_t port = ntohs(at.sin_port);

        // Connections 1..kReaders read; the last never does.
        std::vector<int> clients;
        for (int i = 0; i <= kReaders; ++i) {
            int client = -1, server = -1;
            ASSERT_TRUE(Pair(listener, port, client, server)) << i;
            clients.push_back(client);
            conns.Adopt(bufferevent_socket_new(base, server, BEV_OPT_CLOSE_ON_FREE), "127.0.0.1");
        }
        close(listener);
        for (server::ConnId id = 1; id <= kReaders + 1; ++id) conns.SignedIn(id);   // players: the full output bound
        ASSERT_EQ(conns.Count(), static_cast<std::size_t>(kReaders + 1));
        const server::ConnId nonReader = kReaders + 1;

        // Replies queued for everyone, every write deadline set; then the loop stalls for
        // twice the deadline before it writes a byte.
        for (server::ConnId id = 1; id <= kReaders; ++id) conns.Send(id, server::Frame(kReply, 0x55));
        conns.Send(nonReader, server::Frame(kFlood, 0x55));
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * limits.closeMs));

        // The loop runs again (a wide bound) until the client that never reads is dropped.
        std::vector<std::size_t> read(kReaders, 0);
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (conns.Count() == static_cast<std::size_t>(kReaders + 1) && Clock::now() < end) {
            event_base_loop(base, EVLOOP_NONBLOCK);
            for (int r = 0; r < kReaders; ++r) read[r] += Drain(clients[r]).bytes;   // the readers read
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A few more turns: nothing else goes.
        for (int i = 0; i < 20; ++i) {
            event_base_loop(base, EVLOOP_NONBLOCK);
            for (int r = 0; r < kReaders; ++r) read[r] += Drain(clients[r]).bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(conns.Count(), static_cast<std::size_t>(kReaders));
        EXPECT_EQ(conns.Dropped(), 1u);
        EXPECT_GT(conns.LateDeadlines(), 0u) << "the stall set no deadline off: the test shows nothing";
        const Received flood = Drain(clients[kReaders]);
        EXPECT_TRUE(flood.reset) << "the client that never read was not the one dropped";
        for (int r = 0; r < kReaders; ++r) {
            const Received got = Drain(clients[r]);
            EXPECT_FALSE(got.reset) << "reader " << r + 1 << " was dropped";
            EXPECT_EQ(read[r] + got.bytes, kReply) << "reader " << r + 1 << " did not get its reply";
        }
        conns.CloseAll();
        conns.Sweep();
        for (int fd : clients) close(fd);
    }
    event_base_free(base);
}

}  // namespace
}  // namespace servertest
