// Hostile clients that flood rather than garble: friend codes guessed in a row, more
// connections than the server takes (with the descriptor limit of a small machine),
// and a connection that is being closed but never reads its last replies.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <thread>

#include "tests/support/process_cpu.h"
#include "listener.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr std::uint8_t kCreate = 1, kJoin = 0, kChosen = 1;
constexpr std::int32_t kFriendCodeFirstGuess = 1000;

// ---- Friend codes ----------------------------------------------------------------------------
class FriendCodeGuessing : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--bot-wait-ms", "600000"}; }
};

TEST_F(FriendCodeGuessing, IsRefusedAfterAFewWrongCodesEvenWhenTheNextWouldBeRight) {
    Player host = SignIn("09170000001", "Host");
    ASSERT_TRUE(host.conn->Send(loadtest::TableRequest(kCreate, 0, kChosen, 0)));
    std::int32_t code = 0;
    for (int i = 0; i < 4 && code == 0; ++i) {
        const std::string n = NextNotice(*host.conn);
        if (n.rfind("Friend code ", 0) == 0) code = std::stoi(n.substr(12, 4));
    }
    ASSERT_NE(code, 0) << "no friend code";

    Player intruder = SignIn("09170000002", "Nosy");
    int refusedAt = -1;
    for (int i = 0; i < 10 && refusedAt < 0; ++i) {
        std::int32_t guess = kFriendCodeFirstGuess + i;
        if (guess == code) guess += 100;
        ASSERT_TRUE(intruder.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, guess)));
        const std::string n = NextNotice(*intruder.conn);
        if (n.rfind("Too many wrong friend codes", 0) == 0) refusedAt = i;
        else EXPECT_EQ(n, "No open table has the friend code " + std::to_string(guess) + ".");
    }
    EXPECT_EQ(refusedAt, 5) << "five wrong codes, then a rest";
    // Locked: even the right code does not seat the intruder now.
    ASSERT_TRUE(intruder.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, code)));
    EXPECT_EQ(NextNotice(*intruder.conn).rfind("Too many wrong friend codes", 0), 0u);
    for (const Frame& f : intruder.conn->Skipped())
        EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::table_set_up::kSub)) << "the intruder sat down";
}

// ---- More connections than the cap, on a small descriptor limit --------------------------
int OpenDescriptors(pid_t pid) {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

struct FloodCase {
    const char* name;
    std::vector<std::string> args;   // the cap: the default from the limit, or one above what it allows
    long maxDescriptors;             // what the server may hold open at the peak
    Transport over = Transport::Plain;   // the flood's silent connections are TLS handshakes that never start
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

constexpr long kSmallFdLimit = 64;
constexpr int kFloodConnections = 300;
constexpr int kFloodSeconds = 3;
constexpr double kNearIdleCpuSeconds = 1.0;   // of kFloodSeconds: before, a whole core
constexpr char kFloodLog[] = "connection_flood_server.log";
constexpr std::uintmax_t kMostLogBytes = 1024 * 1024;   // before: 100 MB in 3 s

class ConnectionFlood : public ServerTest, public ::testing::WithParamInterface<FloodCase> {
protected:
    std::vector<std::string> ExtraArgs() const override {
        std::vector<std::string> a = {"--idle-timeout-ms", "1000"};
        a.insert(a.end(), GetParam().args.begin(), GetParam().args.end());
        return a;
    }
    void Prepare(loadtest::ServerProcess& p) const override {
        p.fdLimit = kSmallFdLimit;
        p.logFile = kFloodLog;
    }
    Transport Over() const override { return GetParam().over; }
};

TEST_P(ConnectionFlood, TheServerStaysNearIdleAndAnHonestClientSignsIn) {
    const double cpuBefore = support::ProcessCpuSeconds(server.Pid());
    // Connections that say nothing, far more than the server may hold, kept open.
    std::vector<std::unique_ptr<ProtoClient>> flood;
    for (int i = 0; i < kFloodConnections; ++i) {
        auto c = std::make_unique<ProtoClient>();
        if (c->Connect(server.Port(), 200)) flood.push_back(std::move(c));
    }
    const std::uint64_t end = loadtest::NowMs() + kFloodSeconds * 1000;
    int peak = 0;
    while (loadtest::NowMs() < end) {
        peak = std::max(peak, OpenDescriptors(server.Pid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double cpu = support::ProcessCpuSeconds(server.Pid()) - cpuBefore;
    EXPECT_LT(cpu, kNearIdleCpuSeconds) << "the server spun under the flood";
    EXPECT_LE(peak, GetParam().maxDescriptors) << "descriptors";
    // Repeated lines (refused connections, failed accepts) are held back.
    EXPECT_LT(std::filesystem::file_size(kFloodLog), kMostLogBytes) << "the log flooded";
    // The silent ones go at their idle time; an honest client keeps trying until it is in.
    Player p;
    const std::uint64_t deadline = loadtest::NowMs() + 4 * kWaitMs;
    while (p.token.empty() && loadtest::NowMs() < deadline) {
        auto c = Connect();
        if (!c->Send(loadtest::MobileSignIn("09170000009"))) continue;
        const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*c, 1000));
        if (!code) continue;
        ASSERT_TRUE(c->Send(loadtest::OneTimeCode(*code)));
        if (const std::optional<Frame> t = c->WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs))
            p.token = loadtest::TokenOf(*t);
    }
    EXPECT_EQ(p.token.size(), 32u) << "the honest client was not served";
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionFlood,
                         ::testing::Values(FloodCase{"DefaultCapFromTheLimit", {},
                                                     static_cast<long>(server::DefaultMaxConnections(kSmallFdLimit)) +
                                                         server::kReservedDescriptors},
                                           // Above what 64 descriptors allow: accepting fails, and rests.
                                           // (+1: a descriptor the child inherited above the limit it was given)
                                           FloodCase{"CapAboveTheLimit", {"--max-connections", "1000"}, kSmallFdLimit + 1},
                                           FloodCase{"DefaultCapFromTheLimitOverTls", {},
                                                     static_cast<long>(server::DefaultMaxConnections(kSmallFdLimit)) +
                                                         server::kReservedDescriptors,
                                                     Transport::Tls}),
                         [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

// Three slots, all of which clients still signing in may take.
class ConnectionCap : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--max-connections", "3", "--max-connections-per-address", "3", "--max-signing-in", "3"};
    }
};

using ConnectionCapOnEachListener = OnEachListener<ConnectionCap>;

// Three signed-in players hold every slot: a newcomer is refused as it is accepted,
// until one of them goes.
TEST_P(ConnectionCapOnEachListener, HoldsAndFreesASlotWhenAPlayerGoes) {
    std::vector<Player> players;
    for (int i = 0; i < 3; ++i) players.push_back(SignIn("0917000001" + std::to_string(i)));
    for (const Player& p : players) ASSERT_EQ(p.token.size(), 32u);
    // Refused as it is accepted: over TLS its handshake fails, which is the same refusal.
    auto fourth = NewClient();
    EXPECT_TRUE(!fourth->Connect(server.Port(), 2000, "127.0.0.2") || fourth->WaitClosed(kWaitMs))
        << "a fourth connection was kept";
    players[0].conn->Close();
    // The slot comes back (the server hears the close on its next loop turn).
    bool served = false;
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    while (!served && loadtest::NowMs() < deadline) {
        auto again = NewClient();
        served = again->Connect(server.Port(), 2000, "127.0.0.2") && again->Send(loadtest::MobileSignIn("09170000019")) &&
                 Arrives(*again, op::kLobby, rx::code_prompt::kSub, 1000);
    }
    EXPECT_TRUE(served);
}

// Three clients still signing in hold every slot: a newcomer takes the place of the
// oldest, and the other two stay. Before, the newcomer was refused.
TEST_P(ConnectionCapOnEachListener, ANewcomerTakesThePlaceOfTheOldestStillSigningIn) {
    std::vector<std::unique_ptr<ProtoClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(Connect());
        ASSERT_TRUE(held.back()->Send(loadtest::MobileSignIn("0917000002" + std::to_string(i))));
        ASSERT_TRUE(Arrives(*held.back(), op::kLobby, rx::code_prompt::kSub, kWaitMs)) << i;
    }
    auto newcomer = NewClient();
    ASSERT_TRUE(newcomer->Connect(server.Port(), 2000, "127.0.0.2"));
    ASSERT_TRUE(newcomer->Send(loadtest::MobileSignIn("09170000029")));
    EXPECT_TRUE(Arrives(*newcomer, op::kLobby, rx::code_prompt::kSub, kWaitMs)) << "the newcomer was not served";
    EXPECT_TRUE(held[0]->WaitClosed(kWaitMs)) << "the oldest still signing in was kept";
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(held[i]->Send(loadtest::MobileSignIn("0917000002" + std::to_string(i))));
        EXPECT_TRUE(Arrives(*held[i], op::kLobby, rx::code_prompt::kSub, kWaitMs)) << "client " << i << " went too";
    }
}

INSTANTIATE_TEST_SUITE_P(Listeners, ConnectionCapOnEachListener, EachListener(),
                         TransportParamName);

// ---- A closing connection whose peer never reads ----------------------------------------
constexpr char kClosingLog[] = "closing_deadline_server.log";

class ClosingDeadline : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--close-timeout-ms", "500", "--max-frames-per-second", "1000000", "--max-output-bytes", "67108864"};
    }
    void Prepare(loadtest::ServerProcess& p) const override { p.logFile = kClosingLog; }
};

::testing::AssertionResult LogSays(const std::string& text) {
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    std::string log;
    while (loadtest::NowMs() < deadline) {
        std::ifstream in(kClosingLog);
        log.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (log.find(text) != std::string::npos) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << "the server's log:\n" << log;
}

// A peer that asks and never reads: once the kernel's buffers are full the server's
// replies stall, and after --close-timeout-ms without progress the connection is
// freed, well before the idle timeout (a minute; the peer keeps sending) or the
// output bound (64 MB here). A connection being closed (a takeover) whose peer never
// reads stalls the same way, and also has that long at most (Listener::Reap).
using ClosingDeadlineOnEachListener = OnEachListener<ClosingDeadline>;

TEST_P(ClosingDeadlineOnEachListener, AConnectionWhosePeerNeverReadsIsFreedAfterItsDeadline) {
    Player p = SignIn("09170000005", "Stuck");
    // The player comes back on a connection whose receive window is small from the
    // start, then stops reading and asks for the profile-carrying token login again
    // and again (a window shrunk later still takes what it advertised: the replies
    // would trickle on and never stall).
    p.conn = NewClient();
    p.conn->receiveBuffer = 4096;
    ASSERT_TRUE(p.conn->Connect(server.Port()));
    // A few requests at a time, slower than the slowest build answers them: what
    // stalls is the peer, never the server's reading.
    const Frame login = loadtest::TokenLogin(p.token);
    Frame burst;
    for (int i = 0; i < 10; ++i) burst.insert(burst.end(), login.begin(), login.end());
    const std::uint64_t deadline = loadtest::NowMs() + 4 * kWaitMs;
    bool refused = false;
    while (!refused && loadtest::NowMs() < deadline &&
           ReadFile(kClosingLog).find("replies not read") == std::string::npos) {
        refused = !p.conn->SendBytes(burst.data(), burst.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(LogSays("replies not read"));
    EXPECT_TRUE(refused || p.conn->WaitClosed(kWaitMs)) << "the connection was kept";
    // Another client of the same account is served meanwhile.
    auto other = Connect();
    ASSERT_TRUE(other->Send(loadtest::TokenLogin(p.token)));
    EXPECT_TRUE(Arrives(*other, op::kSignal, rx::login_result::kSub, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Listeners, ClosingDeadlineOnEachListener, EachListener(),
                         TransportParamName);

}  // namespace
}  // namespace servertest
