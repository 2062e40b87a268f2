// Hostile clients: garbage, impossible lengths, truncated and malformed frames, a
// flood and a silent connection. The server drops the one that misbehaves and keeps
// serving a well-behaved client signing in at the same time.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstring>
#include <thread>
#include <tuple>

#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr int kIdleMs = 4000;   // the idle timeout these tests run the server with: a keepalive every 200 ms
                                // stays far inside it even when a loaded machine stalls the test for seconds

class HostileTest : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--idle-timeout-ms", std::to_string(kIdleMs)}; }
};

struct BadStream {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const BadStream& b, std::ostream* os) { *os << b.name; }

Frame Truncate(Frame f, std::size_t n) {
    f.resize(n);
    return f;
}

// Each bad stream on each listener (over TLS, inside the encrypted records).
class BadStreamTest : public HostileTest, public ::testing::WithParamInterface<std::tuple<BadStream, Transport>> {
protected:
    Transport Over() const override { return std::get<1>(GetParam()); }
    const BadStream& Bad() const { return std::get<0>(GetParam()); }
};

TEST_P(BadStreamTest, DropsTheSenderAndServesTheOthers) {
    auto good = Connect();
    auto bad = Connect();
    // The good client is half-way through its sign-in when the bad one strikes.
    ASSERT_TRUE(good->Send(loadtest::MobileSignIn("09170000001")));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*good));
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(bad->SendBytes(Bad().bytes.data(), Bad().bytes.size()));
    ASSERT_TRUE(good->Send(loadtest::OneTimeCode(*code)));
    const std::optional<Frame> token = good->WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    ASSERT_TRUE(token.has_value()) << "the good client was not served";
    EXPECT_EQ(loadtest::TokenOf(*token).size(), 32u);
    // Dropped at once, or at the latest when the idle timeout notices the stall;
    // the good client keeps its own connection alive meanwhile, as the real one does.
    const std::uint64_t deadline = loadtest::NowMs() + kIdleMs + kWaitMs;
    while (!bad->WaitClosed(200) && loadtest::NowMs() < deadline) ASSERT_TRUE(good->Send(loadtest::Keepalive()));
    EXPECT_TRUE(bad->PeerClosed()) << "the bad client was kept";
    ASSERT_TRUE(good->Send(loadtest::SetNickname("Good")));
    EXPECT_TRUE(Arrives(*good, op::kLobby, rx::go_home::kSub, kWaitMs)) << "the good client was dropped";
}

std::vector<std::uint8_t> Garbage() {
    std::vector<std::uint8_t> g(4096);
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return g;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStreamTest,
    ::testing::Combine(::testing::Values(
        BadStream{"Garbage", Garbage()},
        BadStream{"HttpRequest", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n'}},
        BadStream{"ShortLengthAboveAnyClientPacket", {0xC1, 0, 0x00, 0x70, 0xF1, 0, 0x00}},
        BadStream{"LongLengthAboveTheBuffer", {0xC2, 0xFF, 0xFF, 0xF4, 0x02}},
        BadStream{"LengthBelowTheHeader", {0xC1, 0, 0x03, 0x00, 0xF1, 0, 0x00, 0}},
        BadStream{"KnownPacketTooShort", {0xC1, 0, 0x08, 0x00, 0xF1, 0, 0x00, 0}},
        BadStream{"TruncatedFrameThenSilence", Truncate(loadtest::MobileSignIn("09170000009"), 11)},
        BadStream{"ValidFrameThenGarbage", [] {
                      Frame f = loadtest::Keepalive();
                      f.push_back(0x00);
                      return f;
                  }()}),
    EachListener()),
    [](const ::testing::TestParamInfo<std::tuple<BadStream, Transport>>& info) {
        return std::string(std::get<0>(info.param).name) + TransportName(std::get<1>(info.param));
    });

using HostileOnEachListener = OnEachListener<HostileTest>;

TEST_P(HostileOnEachListener, AFloodingClientIsDroppedWhileAnotherSignsInNormally) {
    auto flood = Connect();
    std::thread flooder([&] {
        const Frame ka = loadtest::Keepalive();
        Frame burst;
        for (int i = 0; i < 512; ++i) burst.insert(burst.end(), ka.begin(), ka.end());
        const std::uint64_t deadline = loadtest::NowMs() + 3000;
        while (loadtest::NowMs() < deadline && flood->SendBytes(burst.data(), burst.size())) {
        }
    });
    const std::uint64_t start = loadtest::NowMs();
    Player p = SignIn("09170000002", "Steady");
    const std::uint64_t took = loadtest::NowMs() - start;
    flooder.join();
    EXPECT_EQ(p.token.size(), 32u);
    EXPECT_LT(took, 2000u) << "the flood slowed the good client down";
    EXPECT_TRUE(flood->WaitClosed(kWaitMs)) << "the flooding client was kept";
}

TEST_P(HostileOnEachListener, AFrameSplitIntoPiecesIsServedAndASilentClientIsDroppedWhileKeepalivesKeepASignedInOneOpen) {
    auto split = Connect();
    const Frame f = loadtest::MobileSignIn("09170000003");
    for (std::size_t i = 0; i < f.size(); ++i) {
        ASSERT_TRUE(split->SendBytes(&f[i], 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(loadtest::CodeInNotice(NextNotice(*split)).has_value());

    // Keepalives keep a signed-in client open; before sign-in only a request counts.
    auto silent = Connect();
    Player signedIn = SignIn("09170000004");
    auto& chatty = signedIn.conn;
    const std::uint64_t start = loadtest::NowMs();
    while (loadtest::NowMs() - start < static_cast<std::uint64_t>(kIdleMs) * 2) {
        ASSERT_TRUE(chatty->Send(loadtest::Keepalive()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(silent->WaitClosed(kWaitMs)) << "the silent client was kept";
    chatty->Pump();
    EXPECT_FALSE(chatty->PeerClosed()) << "a client sending keepalives was dropped";
}

INSTANTIATE_TEST_SUITE_P(Listeners, HostileOnEachListener, EachListener(),
                         TransportParamName);

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// A client that asks and asks but never reads: once its unread replies pass the
// bound it is dropped, and a client signing in meanwhile is served.
class SlowReaderTest : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--max-output-bytes", "65536", "--max-frames-per-second", "1000000"};
    }
};

using SlowReaderOnEachListener = OnEachListener<SlowReaderTest>;

TEST_P(SlowReaderOnEachListener, AClientThatNeverReadsIsDroppedPastTheOutputBound) {
    Player p = SignIn("09170000005", "Hoarder");
    // The player comes back on a connection whose receive window is small from the
    // start, then stops reading and asks for the profile-carrying token login again
    // and again (a window shrunk later still takes what it advertised: the replies
    // would trickle on and never stall).
    p.conn = NewClient();
    p.conn->receiveBuffer = 4096;
    ASSERT_TRUE(p.conn->Connect(server.Port()));
    const Frame login = loadtest::TokenLogin(p.token);
    Frame burst;
    for (int i = 0; i < 256; ++i) burst.insert(burst.end(), login.begin(), login.end());
    const std::uint64_t deadline = loadtest::NowMs() + 8000;
    bool dropped = false;
    while (!dropped && loadtest::NowMs() < deadline) {
        if (!p.conn->SendBytes(burst.data(), burst.size())) dropped = true;
    }
    Player other = SignIn("09170000006", "Patient");
    EXPECT_EQ(other.token.size(), 32u);
    // The hoarder's connection ends (a send fails, or the peer's close shows once read).
    EXPECT_TRUE(dropped || p.conn->WaitClosed(kWaitMs)) << "a client that never reads was kept";
}

INSTANTIATE_TEST_SUITE_P(Listeners, SlowReaderOnEachListener, EachListener(),
                         TransportParamName);

}  // namespace
}  // namespace servertest
