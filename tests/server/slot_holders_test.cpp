// Clients that hold what others need: connections that never sign in (keeping
// the slots with keepalives), and clients that never read (leaving the server's
// replies in its memory and the kernel's). The kernel's share is read from
// /proc/net/tcp (tx_queue of the server's end of each connection).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "connections.h"
#include "listener.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

std::string Loopback(int i) { return "127.0.0." + std::to_string(i); }

std::uint16_t LocalPort(const ProtoClient& c) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    getsockname(c.Fd(), reinterpret_cast<sockaddr*>(&local), &len);
    return ntohs(local.sin_port);
}

// What the kernel holds to send on the server's ends of its connections, by the
// client's port (one reading of /proc/net/tcp); a port missing is a connection
// whose server end is gone.
std::map<std::uint16_t, std::size_t> KernelQueued(std::uint16_t serverPort) {
    std::map<std::uint16_t, std::size_t> queued;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);   // the heading
    const std::string server = ":" + [serverPort] {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", serverPort);
        return std::string(hex);
    }() + " ";
    while (std::getline(in, line)) {
        // "  sl: LOCAL:PORT REMOTE:PORT st TX:RX ...": the server's end has the server's port first.
        const std::size_t local = line.find(':', line.find(':') + 1);
        if (local == std::string::npos || line.compare(local, server.size(), server) != 0) continue;
        std::istringstream words(line);
        std::string slot, localAddress, remote, state, queues;
        words >> slot >> localAddress >> remote >> state >> queues;
        const auto clientPort = static_cast<std::uint16_t>(std::stoul(remote.substr(remote.find(':') + 1), nullptr, 16));
        queued[clientPort] = std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
    }
    return queued;
}

std::optional<std::size_t> KernelQueued(std::uint16_t serverPort, std::uint16_t clientPort) {
    const std::map<std::uint16_t, std::size_t> all = KernelQueued(serverPort);
    auto it = all.find(clientPort);
    return it == all.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

constexpr int kSmallReceiveBuffer = 4096;

// ---- Connections that never sign in --------------------------------------------------------
// The descriptor limit of a small machine: 8 connections at most, 2 from one address.
class SlotHolders : public ServerTest {
protected:
    void Prepare(loadtest::ServerProcess& p) const override { p.fdLimit = 64; }
};

TEST_F(SlotHolders, OneAddressHoldsItsShareAndAnHonestPlayerElsewhereSignsIn) {
    std::vector<std::unique_ptr<ProtoClient>> held;
    for (int i = 0; i < 30; ++i) {
        auto c = std::make_unique<ProtoClient>();
        if (c->Connect(server.Port(), 500, "127.0.0.2") && c->Send(loadtest::Keepalive())) held.push_back(std::move(c));
    }
    Player honest = SignIn("09170000061", "", "127.0.0.3");
    EXPECT_EQ(honest.token.size(), 32u) << "the honest player was not let in";
    std::size_t open = 0;
    for (auto& c : held) open += !c->WaitClosed(200);
    EXPECT_LE(open, server::DefaultMaxPerAddress(server::DefaultMaxConnections(64)));
}

class SignInDeadline : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--sign-in-timeout-ms", "1500", "--max-connections-per-address", "100"};
    }
};

// Keepalives every 200 ms keep none of them: a connection not signed in 1.5 s after
// it was accepted goes. Before, they held their slots for as long as they liked.
TEST_F(SignInDeadline, ConnectionsThatNeverSignInGoAtTheirDeadlineWhateverTheySend) {
    std::vector<std::unique_ptr<ProtoClient>> holders;
    for (int i = 0; i < 20; ++i) holders.push_back(ConnectFrom("127.0.0.2"));
    Player honest = SignIn("09170000062");
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    std::size_t closed = 0;
    while (closed < holders.size() && loadtest::NowMs() < deadline) {
        closed = 0;
        for (auto& c : holders) {
            if (!c->PeerClosed()) c->Send(loadtest::Keepalive());
            c->WaitClosed(10);
            closed += c->PeerClosed();
        }
        ASSERT_TRUE(honest.conn->Send(loadtest::Keepalive()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(closed, holders.size());
    honest.conn->Pump();
    EXPECT_FALSE(honest.conn->PeerClosed()) << "the signed-in player went too";
}

class KeepalivesBeforeSignIn : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--idle-timeout-ms", "1000"}; }
};

// Before sign-in a keepalive is not activity: a connection that sends nothing else
// is idle. Before, keepalives kept it.
TEST_F(KeepalivesBeforeSignIn, DoNotKeepAConnectionOpen) {
    auto holder = Connect();
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    while (!holder->PeerClosed() && loadtest::NowMs() < deadline) {
        holder->Send(loadtest::Keepalive());
        holder->WaitClosed(200);
    }
    EXPECT_TRUE(holder->PeerClosed()) << "keepalives kept a connection that never signed in";
}

// ---- Clients that never read --------------------------------------------------------------
// A seated player that stops reading and keeps asking for the table (a token login
// replays it): what it leaves unread, the kernel's share included, stays under the
// output bound, and it is dropped. Before, 2 MB were queued in the kernel before
// the bound (which did not count them) acted.
TEST_F(ServerTest, ASeatedClientThatNeverReadsIsDroppedBeforeTheKernelHoldsMoreThanTheBound) {
    Player p = SignIn("09170000063", "Hoarder");
    ASSERT_TRUE(p.conn->Send(loadtest::TableRequest(1, 0, 1, 0)));
    ASSERT_TRUE(Arrives(*p.conn, op::kSignal, rx::table_set_up::kSub, kWaitMs));
    // The player comes back on a connection that will not read (its window small from the start).
    p.conn = std::make_unique<ProtoClient>();
    p.conn->receiveBuffer = kSmallReceiveBuffer;
    ASSERT_TRUE(p.conn->Connect(server.Port()));
    const std::uint16_t clientPort = LocalPort(*p.conn);
    const Frame login = loadtest::TokenLogin(p.token);
    std::size_t most = 0;
    bool dropped = false;
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    while (!dropped && loadtest::NowMs() < deadline) {
        for (int i = 0; i < 15 && !dropped; ++i) dropped = !p.conn->SendBytes(login.data(), login.size());
        const std::optional<std::size_t> queued = KernelQueued(server.Port(), clientPort);
        most = std::max(most, queued.value_or(0));
        dropped = dropped || !queued;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("a seated non-reader: the kernel held at most %zu bytes for it\n", most);
    EXPECT_TRUE(dropped) << "a client that never reads was kept";
    EXPECT_LE(most, 256u * 1024 + 4096) << "the kernel held more than the output bound (and a reply) for it";
}

// Twenty that never sign in and never read, each from an address of its own,
// asking for what gets an answer: before sign-in each may leave a sixteenth of the
// bound unread, kernel included, and all go. Before, twenty held 18 MB.
TEST_F(ServerTest, UnsignedClientsThatNeverReadHoldLittleAndGo) {
    constexpr int kClients = 20;
    std::vector<std::unique_ptr<ProtoClient>> clients;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<ProtoClient>();
        c->receiveBuffer = kSmallReceiveBuffer;   // set before the connection: the window stays small
        ASSERT_TRUE(c->Connect(server.Port(), 2000, Loopback(2 + i)));
        ports.push_back(LocalPort(*c));
        clients.push_back(std::move(c));
    }
    const Frame ask = loadtest::TokenLogin("not-a-token-not-a-token-not-a-to");   // answered with F2/07 mode 0
    std::size_t most = 0;
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    int gone = 0;
    while (gone < kClients && loadtest::NowMs() < deadline) {
        gone = 0;
        std::size_t queued = 0;
        for (std::size_t i = 0; i < clients.size(); ++i)
            for (int k = 0; k < 15; ++k)
                if (!clients[i]->SendBytes(ask.data(), ask.size())) break;
        const std::map<std::uint16_t, std::size_t> kernel = KernelQueued(server.Port());
        for (std::uint16_t port : ports) {
            auto q = kernel.find(port);
            queued += q == kernel.end() ? 0 : q->second;
            gone += q == kernel.end();
        }
        most = std::max(most, queued);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%d unsigned non-readers: the kernel held at most %zu bytes for them together\n", kClients, most);
    EXPECT_EQ(gone, kClients) << "clients that never read were kept";
    // Each: its bound, and the last reply that crossed it.
    constexpr std::size_t kEach = 256 * 1024 / server::kUnsignedOutputShare + 1024;
    EXPECT_LE(most, static_cast<std::size_t>(kClients) * kEach) << "the kernel held more for them than their bound";
}

}  // namespace
}  // namespace servertest
