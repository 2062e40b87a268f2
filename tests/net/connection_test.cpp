// The network thread against the fake server: connecting, losing and refusing
// connections, reconnection, keepalives, and starting and stopping the thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/send.h"
#include "net_fixture.h"
#include "platform/address.h"
#include "platform/clock.h"
#include "platform/lookup.h"
#include "shell/screen_state.h"

namespace nettest {
namespace {

using testsupport::IsPacket;

constexpr std::uint8_t kOpSignal = 0xF2;       // keepalive's opcode
constexpr std::uint8_t kSubKeepalive = 0x01;   // keepalive's sub-code

std::uint64_t Attempts() { return Locked([] { return net::Net().ConnectAttempts; }); }
net::LinkStatus Link() { return Locked([] { return net::Net().Link; }); }

// The first attempt is made as the loop starts: the token login followed the
// timer's first tick, a second later, before.
TEST_F(NetworkTest, TheFirstAttemptComesAsTheLoopStartsNotAtTheFirstTick) {
    StartThread();
    EXPECT_TRUE(Locked([] { return net::Net().NetworkStarted; }));
    ASSERT_TRUE(server->WaitForConnections(1)) << "no attempt without a tick";
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::Connected; }));
    EXPECT_EQ(net::CompletedTicks(), 0u) << "no tick was needed";
    EXPECT_EQ(Attempts(), 1u);
    EXPECT_EQ(clock.nowNs.load(), 0u) << "and no time passed";
    EXPECT_GE(shell::Shell().LoadProgress.load(), 0.2f - 1e-6f);   // the loop's start and the connect
}

// A lost connection is tried again as soon as the loss is seen, then every
// kFastRetryMs while the server stays away, then once a second (the retry pacing
// for a server that stays away); the clock alone decides, ticks only look.
TEST_F(NetworkTest, ALostConnectionIsTriedAgainAtOnceThenQuicklyThenOnceASecond) {
    Connect();
    // Up for a while: its loss starts a new outage.
    clock.AdvanceMs(net::kFastRetryWindowMs);
    ASSERT_TRUE(server->Refuse());
    ASSERT_TRUE(server->CloseConnection());
    ASSERT_TRUE(WaitFor([] { return Attempts() == 2 && Link().failedAttempts == 1; }))
        << "the loss was not followed by an attempt at once";
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    EXPECT_EQ(Link().lastFailure, net::Failure::Refused);
    std::uint64_t attempts = 2;
    std::uint64_t sinceLoss = 0;
    while (sinceLoss < net::kFastRetryWindowMs + 3 * net::kTickPeriodMs) {
        const std::uint64_t gap = net::RetryDelayMs(sinceLoss);
        SCOPED_TRACE("at " + std::to_string(sinceLoss) + " ms after the loss");
        clock.AdvanceMs(gap - 1);
        Tick();
        EXPECT_EQ(Attempts(), attempts) << "an attempt came early";
        clock.AdvanceMs(1);
        Tick();
        ++attempts;
        ASSERT_TRUE(WaitFor([&] { return Attempts() == attempts && Link().phase == net::LinkPhase::Idle; }))
            << "no attempt when one was due";
        sinceLoss += gap;
    }
    EXPECT_EQ(net::RetryDelayMs(0), net::kFastRetryMs);
    EXPECT_EQ(net::RetryDelayMs(net::kFastRetryWindowMs), net::kTickPeriodMs);
    // The server is back: the next attempt connects.
    ASSERT_TRUE(server->Listen());
    Connect();
    EXPECT_EQ(server->Accepted(), 2u);
    EXPECT_EQ(Link().failedAttempts, 0u);
}

// A connection that falls as soon as it is up does not start the quick retries
// again: a server that accepts and closes cannot make the client spin.
TEST_F(NetworkTest, AConnectionThatFallsAtOnceKeepsThePacingItCameWith) {
    clock.AdvanceMs(10 * net::kTickPeriodMs);
    Connect();
    const std::uint64_t attemptAt = Link().lastAttemptAt;
    ASSERT_TRUE(server->CloseConnection());
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::Idle; }));
    EXPECT_EQ(Link().nextAttemptAt, attemptAt + net::kFastRetryMs)
        << "a connection that fell as soon as it was up is not tried again at once";
    Tick();
    EXPECT_EQ(Attempts(), 1u) << "no attempt before it was due";
}

TEST_F(NetworkTest, ServerCloseShowsScreenOneAndTheNextAttemptReconnects) {
    Connect();
    Locked([] {
        shell::ChangeScreen(core::kScreenHome);
        return 0;
    });
    ASSERT_TRUE(server->CloseConnection());
    WaitDisconnected();
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    EXPECT_EQ(Locked([] { return core::Screen().PreviousState; }), core::kScreenHome);
    EXPECT_EQ(Fill(), 0u);
    Connect();
    EXPECT_EQ(server->Accepted(), 2u);
    EXPECT_TRUE(server->IsOpen(1));
}

TEST_F(NetworkTest, RefusedConnectShowsScreenOneEvenWhenItIsShownAlready) {
    ASSERT_TRUE(server->Refuse());
    StartThread();
    for (std::uint64_t attempt = 1; attempt <= 2; ++attempt) {
        if (attempt > 1) {
            clock.AdvanceMs(net::kFastRetryMs);
            Tick();
        }
        ASSERT_TRUE(WaitFor([&] { return Attempts() == attempt && Link().failedAttempts == attempt; }));
        ASSERT_TRUE(WaitFor([&] { return Screen() == core::kScreenConnecting; }));
    }
    // The second refusal changed screen 1 to screen 1.
    EXPECT_EQ(Locked([] { return core::Screen().PreviousState; }), core::kScreenConnecting);
    ASSERT_TRUE(server->Listen());
    Connect();
    EXPECT_EQ(server->Accepted(), 1u);
}

TEST_F(NetworkTest, AnUnreachableServerIsTriedOncePerDueTimeWithoutEnd) {
    ASSERT_TRUE(server->Refuse());
    clock.AdvanceMs(net::kFastRetryWindowMs);   // past the start's quick retries: once a second
    StartThread();
    for (std::uint64_t attempt = 1; attempt <= 8; ++attempt) {
        if (attempt > 1) {
            clock.AdvanceMs(net::kTickPeriodMs);
            Tick();
        }
        ASSERT_TRUE(WaitFor([&] { return Link().failedAttempts == attempt; })) << "attempt " << attempt;
        EXPECT_EQ(Attempts(), attempt);
    }
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    EXPECT_EQ(server->Accepted(), 0u);
}

// A name is looked up off the network loop, which goes on ticking meanwhile; each of
// its addresses is tried in turn until one answers.
TEST_F(NetworkTest, ANameIsLookedUpOffTheLoopAndEachAddressIsTriedInTurn) {
    const std::uint16_t port = server->Port();
    static std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    std::atomic<int> lookups{0};
    platform::SetLookupFunction([&, port](const std::string& host, std::uint16_t p) {
        std::lock_guard<std::mutex> wait(gate);   // answers once the test lets it
        ++lookups;
        EXPECT_EQ(host, "cards.test");
        EXPECT_EQ(p, port);
        platform::LookupResult r;
        platform::SocketAddress a;
        // 127.0.0.2 has nothing listening on the port: refused, then 127.0.0.1 answers.
        EXPECT_TRUE(platform::LiteralAddress("127.0.0.2", port, a));
        r.addresses.push_back(a);
        EXPECT_TRUE(platform::LiteralAddress("127.0.0.1", port, a));
        r.addresses.push_back(a);
        return r;
    });
    Locked([port] {
        net::ConfiguredServer() = net::ServerAddress{"cards.test", port};
        return 0;
    });
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::LookingUp; }));
    Tick();   // the loop is not held up by the lookup
    EXPECT_EQ(Attempts(), 0u);
    held.unlock();
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::Connected; }));
    EXPECT_EQ(lookups.load(), 1);
    EXPECT_EQ(Attempts(), 2u) << "127.0.0.2, then 127.0.0.1";
    EXPECT_EQ(Link().lastTried, "127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(server->WaitForConnections(1));
    platform::SetLookupFunction(nullptr);
}

// A name that does not resolve makes no connection attempt at all (0.0.0.0 would
// reach whatever listens on this machine) and says why.
TEST_F(NetworkTest, AnUnknownNameMakesNoConnectAndSaysNoSuchHost) {
    platform::SetLookupFunction([](const std::string&, std::uint16_t) {
        platform::LookupResult r;
        r.error = platform::LookupError::NoSuchHost;
        r.detail = "Name or service not known";
        return r;
    });
    Locked([] {
        net::ConfiguredServer().host = "game.invalid";
        return 0;
    });
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().failedAttempts == 1; }));
    clock.AdvanceMs(net::kFastRetryMs);
    Tick();
    ASSERT_TRUE(WaitFor([] { return Link().failedAttempts == 2; }));
    EXPECT_EQ(Link().lastFailure, net::Failure::NoSuchHost);
    EXPECT_EQ(Attempts(), 0u);
    EXPECT_EQ(server->Accepted(), 0u);
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    platform::SetLookupFunction(nullptr);
}

// Names and literals of both families reach a server, through the system's own
// resolver for "localhost" (loopback only: no network is asked).
TEST_F(NetworkTest, LocalhostAndTheIPv6LoopbackReachTheServer) {
    Locked([&] {
        net::ConfiguredServer() = net::ServerAddress{"localhost", server->Port()};
        return 0;
    });
    Connect();
    EXPECT_EQ(server->Accepted(), 1u);
    ASSERT_TRUE(net::StopAndJoinNetworkThread() == 0);

    testsupport::FakeServer v6(testsupport::FakeServer::Family::IPv6);
    const bool parsed = Locked([&] {
        return platform::ParseServerAddress("[::1]:" + std::to_string(v6.Port()), net::ConfiguredServer());
    });
    ASSERT_TRUE(parsed);
    Connect();
    ASSERT_TRUE(v6.WaitForConnections(1));
    EXPECT_EQ(Link().lastTried, "[::1]:" + std::to_string(v6.Port()));
}

// A connect that gets no answer fails after the connect time-out. A listener whose
// queue is full and that never accepts drops the handshake, as an unreachable
// host would.
TEST_F(NetworkTest, AConnectWithoutAnAnswerTimesOut) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Fill the queue: these handshakes complete and are never accepted.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(c);
    }
    net::SetConnectTimeoutMs(200);
    Locked([&] {
        net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", ntohs(addr.sin_port)};
        return 0;
    });
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().failedAttempts >= 1; }));
    EXPECT_EQ(Link().lastFailure, net::Failure::TimedOut);
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    for (int c : fillers) close(c);
    close(fd);
}

// ---- Keepalive -------------------------------------------------------------------------------

TEST_F(NetworkTest, KeepaliveGoesOutEverySixOneSecondTicksWhileConnected) {
    Connect();
    const auto keepalive = IsPacket(kOpSignal, kSubKeepalive);
    std::size_t expected = 0;
    for (int second = 1; second <= 30; ++second) {
        clock.AdvanceMs(1000);
        Tick();
        // More than 5000 ms since the interval began: at 6, 12, 18, ... seconds.
        if (second % 6 == 0) {
            ++expected;
            ASSERT_TRUE(server->WaitForFrames(keepalive, expected)) << "no keepalive at " << second << " s";
            EXPECT_EQ(server->CountFrames(keepalive), expected) << "extra keepalive by " << second << " s";
        }
    }
    for (const auto& f : server->Frames()) {
        if (!f.Is(kOpSignal, kSubKeepalive)) continue;
        EXPECT_EQ(f.bytes, (std::vector<std::uint8_t>{0xC1, 0, 8, 0, 0xF2, 0, 0x01, 0}));
    }
}

TEST_F(NetworkTest, WhileDisconnectedNoKeepaliveIsSentButTheIntervalStillRestarts) {
    Connect();
    ASSERT_TRUE(server->Refuse());
    ASSERT_TRUE(server->CloseConnection());
    WaitDisconnected();
    std::vector<std::uint32_t> restarts;
    for (int second = 1; second <= 18; ++second) {
        clock.AdvanceMs(1000);
        const std::uint32_t before = Locked([] { return net::Net().LastKeepaliveTicks; });
        Tick();
        WaitDisconnected();   // this tick's attempt is refused before the next tick
        const std::uint32_t after = Locked([] { return net::Net().LastKeepaliveTicks; });
        if (after != before) restarts.push_back(after);
    }
    EXPECT_EQ(restarts, (std::vector<std::uint32_t>{6000, 12000, 18000}));
    // Back online, the first keepalive follows the schedule kept while offline.
    ASSERT_TRUE(server->Listen());
    clock.AdvanceMs(1000);   // 19 s
    Connect();
    const auto keepalive = IsPacket(kOpSignal, kSubKeepalive);
    for (int second = 20; second <= 24; ++second) {
        clock.AdvanceMs(1000);
        Tick();
    }
    ASSERT_TRUE(server->WaitForFrames(keepalive, 1));
    EXPECT_EQ(server->CountFrames(keepalive), 1u);
    EXPECT_EQ(server->CountFrames([](const auto& f) { return f.Is(kOpSignal, kSubKeepalive) && f.connection == 1; }),
              1u);
    EXPECT_EQ(Locked([] { return net::Net().LastKeepaliveTicks; }), 24000u);
}

// ---- Starting and stopping ---------------------------------------------------------------------

TEST_F(NetworkTest, StopBeforeAnyThreadIsHarmless) {
    net::StopNetwork();
    EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
    // A joinable start clears the earlier stop and runs normally.
    Connect();
    EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
    EXPECT_EQ(net::NetworkThreadPhase(), net::ThreadPhase::Idle);
}

TEST_F(NetworkTest, TheThreadStartsAndStopsManyTimesAndFreesItsConnection) {
    for (std::size_t run = 0; run < 12; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Connect();
        ASSERT_EQ(server->Accepted(), run + 1);
        EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
        EXPECT_FALSE(HasConnection());
        EXPECT_EQ(Locked([] { return net::Net().EventBase; }), nullptr);
        EXPECT_EQ(Fill(), 0u);
        ASSERT_TRUE(server->WaitForClientClose(run)) << "the stopped thread left its socket open";
        EXPECT_FALSE(net::SendReport()) << "a send after the thread ended found a connection";
    }
}

TEST_F(NetworkTest, AStopRightAfterTheStartEndsTheThread) {
    // The stop may land before the loop is entered; it must not be lost then.
    for (int run = 0; run < 25; ++run) {
        ASSERT_TRUE(net::StartNetworkThreadJoinable());
        net::StopNetwork();
        ASSERT_TRUE(WaitFor([] { return net::NetworkThreadPhase() == net::ThreadPhase::Ended; }))
            << "run " << run << ": the loop ignored the stop";
        EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
    }
}

TEST_F(NetworkTest, StopWhileAnotherThreadSendsIsSafe) {
    // The main thread keeps sending while the network thread shuts down and frees
    // the connection under it.
    for (int run = 0; run < 5; ++run) {
        Connect();
        std::atomic<bool> done{false};
        std::thread sender([&] {
            while (!done.load()) net::SendReport();
        });
        EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
        done = true;
        sender.join();
        EXPECT_FALSE(net::SendReport());
    }
}

}  // namespace
}  // namespace nettest
