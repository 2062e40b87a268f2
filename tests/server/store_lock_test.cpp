// Another process holds a write transaction on the server's database for 6 s (an
// operator's sqlite3, a backup) while a client sends 40 set-nickname frames and
// another signs in. The event loop waits for none of it: no tick runs later than
// kTickLateBound (the server's own report of its ticks, "load: ... worst N ms",
// written at level 4 and when it stops), a nickname that is set already is
// answered from a read, and a write that needs the lock waits on the database
// worker, its connection's replies in order. Before, each of the 40 frames opened
// a transaction and waited 100 ms on the loop: the loop froze about 4 s.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <regex>
#include <thread>
#include <string>

#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kLog[] = "store_lock_server.log";
constexpr std::uint64_t kHoldMs = 6000;
constexpr unsigned long kTickLateBoundMs = 1000;   // four ticks: only a stalled loop comes near it
constexpr int kBurst = 40;

class StoreLock : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--log-level", "4"}; }
    void Prepare(loadtest::ServerProcess& p) const override { p.logFile = kLog; }
};

// The worst tick lateness of every load report in the log.
unsigned long WorstTick(const std::string& log, int& reports) {
    const std::regex worst("worst ([0-9]+) ms");
    unsigned long most = 0;
    reports = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), worst); it != std::sregex_iterator(); ++it) {
        most = std::max(most, std::stoul((*it)[1].str()));
        ++reports;
    }
    return most;
}

TEST_F(StoreLock, AHeldWriteLockAndABurstOfWritesLeaveEveryTickOnTime) {
    Player named = SignIn("09170000071", "Named");
    auto newcomer = ConnectFrom("127.0.0.2");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(kDbFile, &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << "no write lock";
    const std::uint64_t held = loadtest::NowMs();

    for (int i = 0; i < kBurst; ++i) ASSERT_TRUE(named.conn->Send(loadtest::SetNickname("Other" + std::to_string(i))));
    // A sign-in needs a write: it waits on the worker, not on the loop.
    ASSERT_TRUE(newcomer->Send(loadtest::MobileSignIn("09170000072")));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*newcomer));
    ASSERT_TRUE(code.has_value()) << "the loop did not answer during the lock";
    ASSERT_TRUE(newcomer->Send(loadtest::OneTimeCode(*code)));

    int answered = 0;
    while (answered < kBurst) {
        const std::string notice = NextNotice(*named.conn);
        ASSERT_FALSE(notice.empty()) << "no answer " << answered;
        EXPECT_EQ(notice, "Your nickname is set already: it stays.") << "answer " << answered;
        ++answered;
    }
    EXPECT_LT(loadtest::NowMs() - held, kHoldMs) << "the set nicknames waited for the lock";

    while (loadtest::NowMs() - held < kHoldMs) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The sign-in was refused as busy (the worker waits 2 s at most) or went through after.
    const std::string after = NextNotice(*newcomer, kWaitMs);
    bool signedIn = false;
    for (const Frame& f : newcomer->Skipped()) signedIn = signedIn || loadtest::IsPacket(f, op::kSignal, rx::token_assignment::kSub);
    EXPECT_TRUE(signedIn || after == "The server cannot sign you in right now. Try again.") << after;

    ASSERT_EQ(server.Stop(), 0);
    int reports = 0;
    const unsigned long worst = WorstTick(ReadFile(kLog), reports);
    ASSERT_GT(reports, 0) << ReadFile(kLog);
    EXPECT_LE(worst, kTickLateBoundMs) << "a tick ran late by " << worst << " ms";
}

}  // namespace
}  // namespace servertest
