// A crowd against the sign-in, from several loopback addresses (127.0.0.2, ...):
// guesses spread over thousands of numbers and fresh connections, the pending
// codes and the remembered numbers filled from one address, and a victim's number
// attacked while its owner signs in. Each attack is followed by what an honest
// player, or the attacker itself with every code known, then gets.
//
// The server runs with --show-codes: the tests read each code from the notice as
// an oracle, to make every blind guess certainly wrong (no test can hit by luck)
// and to show that even the right code gets nothing once a source has used its
// share.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "one_time_codes.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kWrong[] = "Wrong code. Try again.";
constexpr char kLockedNow[] = "Too many wrong codes from your address: it is locked for 1 min.";
constexpr int kSpreadNumbers = 2000;   // the attack had 9000 accounts; 2000 show it as well

std::string Mobile(int i) { return "0918" + std::to_string(1000000 + i); }
std::string Victim(int i) { return "0919" + std::to_string(1000000 + i); }
std::string Loopback(int i) { return "127.0.0." + std::to_string(i); }

// What an attacker's guesses got.
struct Tally {
    int compared = 0;   // answered as compared: wrong, a lock it caused, or a token
    int taken = 0;      // accounts signed into
    int prompts = 0;    // codes sent to it
};

class CrowdTest : public ServerTest {
protected:
    void Prepare(loadtest::ServerProcess&) const override {
        std::vector<std::string> mobiles;
        for (int i = 0; i < kSpreadNumbers; ++i) mobiles.push_back(Mobile(i));
        for (int i = 0; i < 10; ++i) mobiles.push_back(Victim(i));
        CreateAccounts(kDbFile, mobiles);
    }

    // One fresh connection from the source: a code for the number, then three
    // guesses, each certainly wrong (the oracle's code plus one, two, three).
    void GuessThree(const std::string& source, const std::string& mobile, Tally& t) {
        auto c = ConnectFrom(source);
        ASSERT_TRUE(c->Send(loadtest::MobileSignIn(mobile)));
        const std::string first = NextNotice(*c);
        const std::optional<std::int32_t> code = loadtest::CodeInNotice(first);
        const std::int32_t base = code.value_or(0);
        for (int g = 1; g <= 3; ++g) ASSERT_TRUE(c->Send(loadtest::OneTimeCode((base + g) % server::kCodeSpan)));
        if (code) ++t.prompts;
        for (int g = 0; g < 3; ++g) {
            const std::string n = NextNotice(*c);
            ASSERT_FALSE(n.empty()) << "no answer to guess " << g << " from " << source;
            t.compared += n == kWrong || n == kLockedNow;
        }
        for (const Frame& f : c->Skipped()) t.taken += IsToken(f);
    }

    // From the source, the right code for a victim's number (the oracle's): whether
    // it signs in.
    bool RightCodeSignsIn(const std::string& source, const std::string& mobile) {
        auto c = ConnectFrom(source);
        EXPECT_TRUE(c->Send(loadtest::MobileSignIn(mobile)));
        const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*c));
        if (!code) return false;
        EXPECT_TRUE(c->Send(loadtest::OneTimeCode(*code)));
        NextNotice(*c, 2000);
        for (const Frame& f : c->Skipped())
            if (IsToken(f)) return true;
        return false;
    }

    static bool IsToken(const Frame& f) {
        return loadtest::IsPacket(f, op::kSignal, rx::token_assignment::kSub) &&
               loadtest::U8At(f, rx::token_assignment::kMode) != rx::token_assignment::kModeClear;
    }
};

// One address, a fresh connection per number, three guesses on each of thousands of
// accounts: three guesses are compared in all, then the address is locked; even
// the right code from it then signs nothing in. Before, every guess was compared
// (5 of 9,000 accounts fell in 0.24 s) and the right code signed in.
TEST_F(CrowdTest, SpreadGuessesFromOneAddressGetThreeComparedAndNoAccount) {
    Tally t;
    for (int i = 0; i < kSpreadNumbers; ++i) {
        GuessThree("127.0.0.2", Mobile(i), t);
        if (HasFatalFailure()) return;
    }
    EXPECT_LE(t.compared, server::kCodeTries) << "guesses compared from one address";
    EXPECT_EQ(t.taken, 0);
    EXPECT_LE(t.prompts, server::kCodeRequestsPerSource) << "codes sent to one address";
    EXPECT_FALSE(RightCodeSignsIn("127.0.0.2", Victim(0))) << "the right code signed in from a locked address";
    // The owners, at home, are not locked out.
    EXPECT_TRUE(RightCodeSignsIn("127.0.0.1", Mobile(0)));
}

// Eight addresses: each gets its three, and nothing more (there is no server-wide
// budget to use up: each address's own limits hold it). Before, each compared
// everything it sent.
TEST_F(CrowdTest, SpreadGuessesFromEightAddressesGetThreeComparedEach) {
    constexpr int kSources = 8;
    std::vector<Tally> tallies(kSources);
    for (int i = 0; i < kSpreadNumbers; ++i) {
        GuessThree(Loopback(2 + i % kSources), Mobile(i), tallies[static_cast<std::size_t>(i % kSources)]);
        if (HasFatalFailure()) return;
    }
    int compared = 0;
    for (const Tally& t : tallies) {
        EXPECT_LE(t.compared, server::kCodeTries);
        EXPECT_EQ(t.taken, 0);
        compared += t.compared;
    }
    EXPECT_LE(compared, kSources * server::kCodeTries);
    for (int s = 0; s < kSources; ++s)
        EXPECT_FALSE(RightCodeSignsIn(Loopback(2 + s), Victim(s))) << "from " << Loopback(2 + s);
    // Nobody else is stopped: an owner at home signs in.
    EXPECT_TRUE(RightCodeSignsIn("127.0.0.1", Mobile(1)));
}

// A crowd guesses at a victim's number from many addresses, three wrong codes
// each: the owner, asking from an address that sent none, gets a code and signs
// in at once. Before, 7 addresses x 3 wrong codes used the server-wide hour (no
// code compared for anyone, "checked again in 60 min"), and 3 addresses x 2 wrong
// codes locked the number.
TEST_F(CrowdTest, TheOwnerSignsInWhileACrowdGuessesAtTheNumber) {
    constexpr int kSources = 12;
    Tally t;
    for (int s = 0; s < kSources; ++s) {
        GuessThree(Loopback(2 + s), Victim(1), t);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(t.taken, 0);
    EXPECT_LE(t.compared, kSources * server::kCodeTries);
    EXPECT_TRUE(RightCodeSignsIn("127.0.0.1", Victim(1))) << "the owner was kept out by the crowd";
}

// Numbers without accounts: a hit would make a new account. The same share holds.
TEST_F(CrowdTest, SpreadGuessesOnNewNumbersGetThreeComparedAndNoAccount) {
    Tally t;
    for (int i = 0; i < kSpreadNumbers; ++i) {
        GuessThree("127.0.0.2", "0920" + std::to_string(1000000 + i), t);
        if (HasFatalFailure()) return;
    }
    EXPECT_LE(t.compared, server::kCodeTries);
    EXPECT_EQ(t.taken, 0);
    EXPECT_FALSE(RightCodeSignsIn("127.0.0.2", "09209999999"));
}

// The pending codes filled from 2,010 connections of one address (five requests
// each): it gets its share, and an honest player elsewhere gets a code and signs
// in. Before, the table was full in half a second and everyone was told "busy".
TEST_F(CrowdTest, PendingCodesFloodedFromOneAddressLeaveRoomForAnHonestSignIn) {
    int prompts = 0;
    for (int c = 0; c < 2010; ++c) {
        auto conn = ConnectFrom("127.0.0.2");
        for (int r = 0; r < 5; ++r) ASSERT_TRUE(conn->Send(loadtest::MobileSignIn("0921" + std::to_string(1000000 + c * 5 + r))));
        for (int r = 0; r < 5; ++r) prompts += loadtest::CodeInNotice(NextNotice(*conn)).has_value();
    }
    EXPECT_LE(prompts, server::kCodeRequestsPerSource);
    Player honest = SignIn("09170000042", "", "127.0.0.3");
    EXPECT_EQ(honest.token.size(), 32u);
}

// Numbers locked by the thousand from one address (20,000 connections, five numbers
// each, three wrong codes on each): the address locks itself after its three, the
// console gets no more than its share of code lines, the notice tells the true wait,
// and an honest player elsewhere signs in, the code's line easy to find. Before,
// 100,000 locks kept every code sign-in out for a day, the notice said "a minute",
// and 100,001 console lines hid the real code.
// A first lock-out of ten minutes: longer than the flood takes on the slowest build.
class LockFlood : public CrowdTest {
protected:
    bool ShowCodes() const override { return false; }
    std::vector<std::string> ExtraArgs() const override { return {"--lockout-ms", "600000"}; }
    void Prepare(loadtest::ServerProcess& p) const override { p.logFile = "lock_flood_server.log"; }
};

TEST_F(LockFlood, OneAddressLocksOnlyItselfAndTheConsoleKeepsTheHonestCodeInSight) {
    constexpr int kConnections = 20000;
    int lockNotices = 0, waitNotices = 0;
    for (int c = 0; c < kConnections; ++c) {
        auto conn = ConnectFrom("127.0.0.2");
        for (int n = 0; n < 5; ++n) {
            const std::string mobile = "0922" + std::to_string(1000000 + c * 5 + n);
            ASSERT_TRUE(conn->Send(loadtest::MobileSignIn(mobile)));
            // Blind guesses, but the first number's are made certainly wrong from the
            // console (the only ones this server compares: no test hits by luck).
            std::int32_t base = 0;
            if (c == 0 && n == 0) {
                ASSERT_TRUE(FileSays("lock_flood_server.log", "sent for a mobile number " + mobile));
                const std::string log = ReadFile("lock_flood_server.log");
                base = std::stoi(log.substr(log.find("sent for a mobile number " + mobile) - 7, 6)) + 1;
            }
            for (int g = 0; g < 3; ++g) ASSERT_TRUE(conn->Send(loadtest::OneTimeCode((base + g) % server::kCodeSpan)));
        }
        for (int k = 0; k < 20; ++k) {
            const std::string notice = NextNotice(*conn);
            ASSERT_FALSE(notice.empty()) << "connection " << c << ", answer " << k;
            lockNotices += notice == "Too many wrong codes from your address: it is locked for 10 min.";
            waitNotices += notice.rfind("Your address is locked after wrong codes: try again in ", 0) == 0;
        }
    }
    EXPECT_EQ(lockNotices, 1) << "the address locked itself once";
    EXPECT_GT(waitNotices, 0) << "the refusals tell the true wait";
    const std::string log = ReadFile("lock_flood_server.log");
    std::size_t codeLines = 0;
    for (std::size_t at = log.find("sent for a mobile number"); at != std::string::npos;
         at = log.find("sent for a mobile number", at + 1))
        ++codeLines;
    EXPECT_LE(codeLines, static_cast<std::size_t>(server::kCodeRequestsPerSource)) << "console lines from one address";
    // The honest player, from home: the code is on the console, the sign-in works.
    auto honest = ConnectFrom("127.0.0.3");
    ASSERT_TRUE(honest->Send(loadtest::MobileSignIn("09170000043")));
    ASSERT_TRUE(Arrives(*honest, op::kLobby, rx::code_prompt::kSub, kWaitMs)) << "no code for the honest player";
    ASSERT_TRUE(FileSays("lock_flood_server.log", "sent for a mobile number 09170000043"));
    const std::string after = ReadFile("lock_flood_server.log");
    const std::size_t line = after.find("sent for a mobile number 09170000043");
    const std::int32_t code = std::stoi(after.substr(line - 7, 6));
    ASSERT_TRUE(honest->Send(loadtest::OneTimeCode(code)));
    EXPECT_TRUE(Arrives(*honest, op::kSignal, rx::token_assignment::kSub, kWaitMs));
}

// The victim asks for a code; the attacker, elsewhere, asks for the same number and
// sends wrong codes. The victim's code still signs in. Before, the attacker's
// request replaced the victim's code and its wrong codes locked the number.
using CrowdOnEachListener = OnEachListener<CrowdTest>;

TEST_P(CrowdOnEachListener, AnAttackerElsewhereNeitherCancelsTheVictimsCodeNorLocksTheNumber) {
    auto victim = Connect();
    ASSERT_TRUE(victim->Send(loadtest::MobileSignIn(Victim(0))));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*victim));
    ASSERT_TRUE(code.has_value());

    auto attacker = ConnectFrom("127.0.0.2");
    ASSERT_TRUE(attacker->Send(loadtest::MobileSignIn(Victim(0))));
    ASSERT_TRUE(Arrives(*attacker, op::kLobby, rx::code_prompt::kSub, kWaitMs));
    for (int g = 1; g <= 3; ++g) {
        ASSERT_TRUE(attacker->Send(loadtest::OneTimeCode((*code + g) % server::kCodeSpan)));
        EXPECT_FALSE(NextNotice(*attacker).empty());
    }
    ASSERT_TRUE(victim->Send(loadtest::OneTimeCode(*code)));
    const std::optional<Frame> token = victim->WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    ASSERT_TRUE(token.has_value()) << "the victim's code stopped working";
    EXPECT_EQ(loadtest::TokenOf(*token).size(), 32u);
}

INSTANTIATE_TEST_SUITE_P(Listeners, CrowdOnEachListener, EachListener(),
                         TransportParamName);

}  // namespace
}  // namespace servertest
