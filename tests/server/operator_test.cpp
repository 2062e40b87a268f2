// The operator: `korvane-server account show|lock|unlock|revoke MOBILE --db FILE`
// on the database of a running server, which acts on it within a second; locks,
// the operator's and the sign-in lock-outs, kept across a restart; tokens that end
// unused and change with each code sign-in; and what the default log level shows
// (held back per source, and never a token).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "log.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kLog[] = "operator_server.log";
constexpr char kLockedNotice[] = "This account is locked. Ask whoever runs the server.";

struct Command {
    int status = -1;
    std::string out;
};

// korvane-server account ... on the test's database.
Command Account(const std::string& words) {
    const std::string command = ServerBinary() + " account " + words + " --db " + kDbFile + " 2>&1";
    Command c;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return c;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) c.out += buf;
    const int status = pclose(p);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return c;
}

class Operator : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--seed-agent", "09990000001"}; }
    void Prepare(loadtest::ServerProcess& p) const override { p.logFile = kLog; }
    void Restart() {
        ASSERT_EQ(server.Stop(), 0);
        std::vector<std::string> args = ExtraArgs();
        args.push_back("--show-codes");
        ASSERT_TRUE(server.Start(ServerBinary(), kDbFile, args));
    }
    // A token login on a new connection: the frames up to the result or the clear.
    bool TokenSignsIn(const std::string& token) {
        auto c = Connect();
        EXPECT_TRUE(c->Send(loadtest::TokenLogin(token)));
        for (;;) {
            const std::optional<Frame> f = c->Next(kWaitMs);
            if (!f) return false;
            if (loadtest::IsPacket(*f, op::kSignal, rx::login_result::kSub)) return true;
            if (loadtest::IsPacket(*f, op::kSignal, rx::token_assignment::kSub)) return false;
        }
    }
};

TEST_F(Operator, ShowTellsTheAccountAndNeverItsToken) {
    Player p = SignIn("09170000101", "Shown");
    const Command c = Account("show 09170000101");
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_NE(c.out.find("mobile 09170000101, nickname Shown"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("eCoins 1000"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("locked: no"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find(p.token), std::string::npos) << "the token was shown";
    EXPECT_EQ(Account("show 09179999999").status, 1) << "no such account";
    EXPECT_EQ(Account("frobnicate 09170000101").status, 2);
}

// Locked while signed in: the connection ends at once; neither the token nor a code
// signs in, also after a restart; unlocked, a code does.
TEST_F(Operator, ALockEndsTheConnectionSurvivesARestartAndAnUnlockLiftsIt) {
    Player p = SignIn("09170000102", "Locked");
    const Command lock = Account("lock 09170000102");
    ASSERT_EQ(lock.status, 0) << lock.out;
    EXPECT_NE(lock.out.find("locked: yes"), std::string::npos) << lock.out;
    EXPECT_EQ(NextNotice(*p.conn), kLockedNotice);
    EXPECT_TRUE(p.conn->WaitClosed(kWaitMs)) << "the locked account's connection stayed";
    EXPECT_FALSE(TokenSignsIn(p.token));

    Restart();
    EXPECT_FALSE(TokenSignsIn(p.token)) << "the lock did not survive the restart";
    auto c = Connect();
    ASSERT_TRUE(c->Send(loadtest::MobileSignIn("09170000102")));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*c));
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(*code)));
    EXPECT_EQ(NextNotice(*c), kLockedNotice);

    ASSERT_EQ(Account("unlock 09170000102").status, 0);
    Player back = SignIn("09170000102");
    EXPECT_EQ(back.token.size(), 32u);
}

// A stolen token stops working: revoked, its connection ends; and every code
// sign-in hands out a new token, the old one no longer signing in.
TEST_F(Operator, ARevokedTokenEndsItsConnectionAndACodeSignInRotatesTheToken) {
    Player p = SignIn("09170000103", "Robbed");
    ASSERT_EQ(Account("revoke 09170000103").status, 0);
    EXPECT_EQ(NextNotice(*p.conn), "Your session was ended by whoever runs the server. Sign in again.");
    EXPECT_TRUE(p.conn->WaitClosed(kWaitMs));
    EXPECT_FALSE(TokenSignsIn(p.token));

    Player again = SignIn("09170000103");
    EXPECT_TRUE(TokenSignsIn(again.token));
    Player third = SignIn("09170000103");
    EXPECT_NE(third.token, again.token);
    EXPECT_FALSE(TokenSignsIn(again.token)) << "the token before the last code sign-in still works";
}

// A wrong-code lock-out of an address is kept in the database: a restart does not lift it.
TEST_F(Operator, ASignInLockOutSurvivesARestart) {
    auto attacker = ConnectFrom("127.0.0.2");
    ASSERT_TRUE(attacker->Send(loadtest::MobileSignIn("09170000104")));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*attacker));
    ASSERT_TRUE(code.has_value());
    for (int g = 1; g <= 3; ++g) ASSERT_TRUE(attacker->Send(loadtest::OneTimeCode((*code + g) % 1000000)));
    for (int g = 0; g < 3; ++g) NextNotice(*attacker);
    Restart();
    auto back = ConnectFrom("127.0.0.2");
    ASSERT_TRUE(back->Send(loadtest::MobileSignIn("09170000105")));
    EXPECT_EQ(NextNotice(*back).rfind("Your address is locked after wrong codes: try again in ", 0), 0u);
}

// Accepts (with the peer's address), sign-ins, lock-outs, refused guesses,
// cash-outs and agent transfers at the default level; a flood from one address
// holds its own lines back; no line holds a token.
TEST_F(Operator, TheDefaultLevelShowsWhatAThiefOrACrowdDoesHeldBackPerSource) {
    Player p = SignIn("09170000106", "Spender");
    Player agent = SignIn("09990000001", "Agent");
    ASSERT_TRUE(p.conn->Send(loadtest::CashOut("09171234567", 100)));
    ASSERT_TRUE(Arrives(*p.conn, op::kWallet, rx::cash_out_reply::kSub, kWaitMs));
    ASSERT_TRUE(agent.conn->Send(loadtest::AddECoins(p.userId, 10)));
    ASSERT_TRUE(Arrives(*agent.conn, op::kWallet, rx::add_ecoins_reply::kSub, kWaitMs));
    // Two connections of one address with a code each: three wrong codes on one lock
    // the address, and the other's guess is refused.
    auto attacker = ConnectFrom("127.0.0.3");
    auto second = ConnectFrom("127.0.0.3");
    ASSERT_TRUE(second->Send(loadtest::MobileSignIn("09170000109")));
    ASSERT_TRUE(loadtest::CodeInNotice(NextNotice(*second)).has_value());
    ASSERT_TRUE(attacker->Send(loadtest::MobileSignIn("09170000107")));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*attacker));
    ASSERT_TRUE(code.has_value());
    for (int g = 1; g <= 3; ++g) ASSERT_TRUE(attacker->Send(loadtest::OneTimeCode((*code + g) % 1000000)));
    for (int g = 0; g < 3; ++g) NextNotice(*attacker);
    ASSERT_TRUE(second->Send(loadtest::OneTimeCode(1)));
    EXPECT_EQ(NextNotice(*second).rfind("Your address is locked after wrong codes", 0), 0u);
    // A flood of connections from one address.
    for (int i = 0; i < 100; ++i) ConnectFrom("127.0.0.4")->Close();

    for (const char* line : {"accepted from 127.0.0.1", "signed in by code from 127.0.0.1", "cashed out 100",
                             "added 10 agent eCoins", "127.0.0.3: locked for 1 min after wrong codes",
                             "127.0.0.3: code guess refused", "accepted from 127.0.0.4"})
        EXPECT_TRUE(FileSays(kLog, line)) << line << "\n" << ReadFile(kLog);
    const std::string log = ReadFile(kLog);
    std::size_t flood = 0;
    for (std::size_t at = log.find("accepted from 127.0.0.4"); at != std::string::npos;
         at = log.find("accepted from 127.0.0.4", at + 1))
        ++flood;
    EXPECT_LE(flood, static_cast<std::size_t>(server::kSourceLogLines)) << "one address flooded the log";
    EXPECT_EQ(log.find(p.token), std::string::npos) << "a token in the log";
    EXPECT_EQ(log.find(agent.token), std::string::npos) << "a token in the log";
}

class TokenIdle : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--token-idle-ms", "3000"}; }
};

TEST_F(TokenIdle, ATokenUnusedForTheIdleTimeNoLongerSignsIn) {
    Player p = SignIn("09170000108");
    auto first = Connect();
    ASSERT_TRUE(first->Send(loadtest::TokenLogin(p.token)));
    ASSERT_TRUE(Arrives(*first, op::kSignal, rx::login_result::kSub, kWaitMs)) << "the fresh token did not sign in";
    bool ended = false;
    std::string notice;
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    while (!ended && loadtest::NowMs() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        auto c = Connect();
        ASSERT_TRUE(c->Send(loadtest::TokenLogin(p.token)));
        const std::optional<Frame> f = c->WaitFor(op::kSignal, rx::token_assignment::kSub, 500);
        ended = f && loadtest::U8At(*f, rx::token_assignment::kMode) == rx::token_assignment::kModeClear;
        for (const Frame& s : c->Skipped())
            if (loadtest::IsPacket(s, op::kSignal, rx::notice::kSub)) notice = loadtest::NoticeText(s);
    }
    EXPECT_TRUE(ended) << "the token still signs in";
    EXPECT_EQ(notice, "Your session has ended after a long time unused. Sign in with your mobile number.");
}

}  // namespace
}  // namespace servertest
