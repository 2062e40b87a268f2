// A hostile client against the sign-in: the code is not handed to whoever asks, a
// listen address other than loopback refuses to show codes at all, wrong tries
// spread over reissued codes lock the number, and accounts cannot be made in bulk.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <memory>
#include <thread>

#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kLogFile[] = "sign_in_guard_server.log";

// The code the server's console shows for the number; polls the log (bounded).
std::optional<std::int32_t> CodeInLog(const std::string& mobile) {
    const std::regex line("code ([0-9]{6}) sent for a mobile number " + mobile);
    const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
    std::optional<std::int32_t> last;
    while (loadtest::NowMs() < deadline) {
        const std::string log = ReadFile(kLogFile);
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            last = std::stoi((*it)[1].str());
        if (last) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

bool FrameHoldsText(const Frame& f, const std::string& text) {
    return std::search(f.begin(), f.end(), text.begin(), text.end()) != f.end();
}

class ConsoleCodes : public ServerTest {
protected:
    bool ShowCodes() const override { return false; }
    void Prepare(loadtest::ServerProcess& p) const override { p.logFile = kLogFile; }
};

TEST_F(ConsoleCodes, TheCodeGoesToTheServersConsoleAndInNoFrameToAnyClient) {
    auto bystander = Connect();
    auto c = Connect();
    const std::string mobile = "09170000001";
    ASSERT_TRUE(c->Send(loadtest::MobileSignIn(mobile)));
    ASSERT_TRUE(Arrives(*c, op::kLobby, rx::code_prompt::kSub, kWaitMs));
    EXPECT_EQ(NextNotice(*c), "Ask whoever runs the practice server for your one-time code.");
    const std::optional<std::int32_t> code = CodeInLog(mobile);
    ASSERT_TRUE(code.has_value()) << "no code on the console:\n" << ReadFile(kLogFile);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", *code);

    // Everything either client was sent, until a keepalive round trip shows nothing is on its way.
    for (ProtoClient* p : {c.get(), bystander.get()}) {
        ASSERT_TRUE(p->Send(loadtest::Keepalive()));
        while (std::optional<Frame> f = p->Next(500)) EXPECT_FALSE(FrameHoldsText(*f, digits)) << "the code was sent";
        for (const Frame& f : p->Skipped()) EXPECT_FALSE(FrameHoldsText(f, digits)) << "the code was sent";
    }
    // Read out by whoever runs the server, it signs in.
    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(*code)));
    const std::optional<Frame> token = c->WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(loadtest::TokenOf(*token).size(), 32u);
}

// Three wrong tries, over as many requests as the attacker likes, lock the address
// they came from: no code is compared or sent there any more, and the number's
// owner, elsewhere, is sent a code of its own and signs in with it (the attacker's
// code was never the owner's).
TEST_F(ConsoleCodes, WrongTriesSpreadOverRequestsLockTheAddressNotTheNumber) {
    const std::string mobile = "09170000002";
    auto attacker = std::make_unique<ProtoClient>();
    ASSERT_TRUE(attacker->Connect(server.Port(), 2000, "127.0.0.2"));
    std::optional<std::int32_t> first;
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(attacker->Send(loadtest::MobileSignIn(mobile)));
        ASSERT_TRUE(Arrives(*attacker, op::kLobby, rx::code_prompt::kSub, kWaitMs)) << "code request " << t;
        ASSERT_EQ(NextNotice(*attacker), "Ask whoever runs the practice server for your one-time code.");
        const std::optional<std::int32_t> code = CodeInLog(mobile);
        ASSERT_TRUE(code.has_value());
        if (!first) first = code;
        EXPECT_EQ(*code, *first) << "asking again shows the code already sent";
        ASSERT_TRUE(attacker->Send(loadtest::OneTimeCode((*code + 1) % server::kCodeSpan)));
        const std::string notice = NextNotice(*attacker);
        EXPECT_EQ(notice, t < 2 ? "Wrong code. Try again." : "Too many wrong codes from your address: it is locked for 1 min.");
    }
    // Locked: no new code to the address, on this connection or any other.
    auto again = std::make_unique<ProtoClient>();
    ASSERT_TRUE(again->Connect(server.Port(), 2000, "127.0.0.2"));
    ASSERT_TRUE(again->Send(loadtest::MobileSignIn("09170000003")));
    EXPECT_EQ(NextNotice(*again), "Your address is locked after wrong codes: try again in 1 min.");
    for (const Frame& f : again->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kLobby, rx::code_prompt::kSub));
    // The owner, from home: its own code (the console's last line), which signs in.
    auto owner = Connect();
    ASSERT_TRUE(owner->Send(loadtest::MobileSignIn(mobile)));
    ASSERT_TRUE(Arrives(*owner, op::kLobby, rx::code_prompt::kSub, kWaitMs));
    ASSERT_TRUE(FileSays(kLogFile, "(asked from 127.0.0.1,"));
    const std::optional<std::int32_t> own = CodeInLog(mobile);
    ASSERT_TRUE(own.has_value());
    ASSERT_TRUE(owner->Send(loadtest::OneTimeCode(*own)));
    EXPECT_TRUE(Arrives(*owner, op::kSignal, rx::token_assignment::kSub, kWaitMs));
}

TEST_F(ConsoleCodes, OneConnectionCannotAskCodesWithoutLimitNorMakeAccountsInBulk) {
    auto c = Connect();
    int prompts = 0;
    std::string last;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(c->Send(loadtest::MobileSignIn("0917100000" + std::to_string(i))));
        last = NextNotice(*c);
        if (last == "Ask whoever runs the practice server for your one-time code.") ++prompts;
    }
    EXPECT_EQ(prompts, 5) << "the per-connection limit";
    EXPECT_EQ(last, "Too many codes asked for. Try again in 1 min.");

    // New accounts: two per connection, then refused (each is paid from the house).
    auto maker = Connect();
    int made = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string mobile = "0917200000" + std::to_string(i);
        ASSERT_TRUE(maker->Send(loadtest::MobileSignIn(mobile)));
        const std::string notice = NextNotice(*maker);
        if (notice != "Ask whoever runs the practice server for your one-time code.") {
            EXPECT_EQ(notice, "Too many new accounts just now. Try again in a few minutes.");
            continue;
        }
        const std::optional<std::int32_t> code = CodeInLog(mobile);
        ASSERT_TRUE(code.has_value());
        ASSERT_TRUE(maker->Send(loadtest::OneTimeCode(*code)));
        if (Arrives(*maker, op::kSignal, rx::token_assignment::kSub, kWaitMs)) ++made;
    }
    EXPECT_EQ(made, 2);
}

// A nickname is chosen once: the table knows the player by it, so it cannot change
// between rounds (or mid-game).
using NicknameOnce = ServerTest;

TEST_F(NicknameOnce, ASecondNicknameIsRefusedAndTheFirstStays) {
    Player p = SignIn("09170000031", "First");
    ASSERT_TRUE(p.conn->Send(loadtest::SetNickname("Second")));
    EXPECT_EQ(NextNotice(*p.conn), "Your nickname is set already: it stays.");
    auto again = Connect();
    ASSERT_TRUE(again->Send(loadtest::TokenLogin(p.token)));
    const std::optional<Frame> profile = again->WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(loadtest::TextAt(*profile, rx::account_profile::kNickname, rx::account_profile::kNicknameWidth), "First");
}

// The server refuses to show codes anywhere but on loopback, with a one-line reason.
TEST(ShowCodesOption, IsRefusedWithAnAddressOtherThanLoopback) {
    const std::string command = ServerBinary() + " --listen 0.0.0.0:0 --db refused_show_codes.db --show-codes 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(out.find("--show-codes"), std::string::npos) << out;
    EXPECT_NE(out.find("loopback"), std::string::npos) << out;
    EXPECT_EQ(out.find("listening"), std::string::npos) << "it started anyway";
}

}  // namespace
}  // namespace servertest
