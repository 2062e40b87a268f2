#include "server_fixture.h"

#include <filesystem>

#include "wire/packets.h"

namespace servertest {

namespace rx = net::rx;
namespace op = net::op;

std::string ServerBinary() { return std::string(KORVANE_BUILD_DIR) + "/server/korvane-server"; }

void RemoveDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

void ServerTest::SetUp() {
    RemoveDatabase(kDbFile);
    std::vector<std::string> args = ExtraArgs();
    if (ShowCodes()) args.push_back("--show-codes");
    Prepare(server);
    ASSERT_TRUE(server.Start(ServerBinary(), kDbFile, args)) << "the server did not start";
}

void ServerTest::TearDown() { EXPECT_EQ(server.Stop(), 0) << "the server did not stop cleanly"; }

std::unique_ptr<ProtoClient> ServerTest::Connect() {
    auto c = std::make_unique<ProtoClient>();
    EXPECT_TRUE(c->Connect(server.Port()));
    return c;
}

Player ServerTest::SignIn(const std::string& mobile, const std::string& nickname) {
    Player p;
    p.mobile = mobile;
    p.conn = Connect();
    ProtoClient& c = *p.conn;
    EXPECT_TRUE(c.Send(loadtest::MobileSignIn(mobile)));
    EXPECT_TRUE(c.WaitFor(op::kLobby, rx::code_prompt::kSub, kWaitMs).has_value()) << "no code prompt";
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(c));
    EXPECT_TRUE(code.has_value()) << "no code in the notice";
    EXPECT_TRUE(c.Send(loadtest::OneTimeCode(code.value_or(0))));
    const std::optional<Frame> token = c.WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    EXPECT_TRUE(token.has_value()) << "no token";
    if (token) p.token = loadtest::TokenOf(*token);
    const std::optional<Frame> result = c.WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    EXPECT_TRUE(result && loadtest::U8At(*result, rx::login_result::kResult) == rx::login_result::kHome);
    const std::optional<Frame> profile = c.WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    EXPECT_TRUE(profile.has_value()) << "no profile";
    if (profile) {
        p.userId = loadtest::I32At(*profile, rx::account_profile::kUserId);
        p.eCoins = loadtest::F32At(*profile, rx::account_profile::kECoins);
    }
    if (!nickname.empty()) {
        EXPECT_TRUE(c.Send(loadtest::SetNickname(nickname)));
        const std::optional<Frame> named = c.WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
        EXPECT_TRUE(named && loadtest::TextAt(*named, rx::account_profile::kNickname,
                                              rx::account_profile::kNicknameWidth) == nickname);
        EXPECT_TRUE(c.WaitFor(op::kLobby, rx::go_home::kSub, kWaitMs).has_value());
    }
    return p;
}

std::string ServerTest::NextNotice(ProtoClient& c, int timeoutMs) {
    const std::optional<Frame> f = c.WaitFor(op::kSignal, rx::notice::kSub, timeoutMs);
    return f ? loadtest::NoticeText(*f) : std::string();
}

bool ServerTest::Arrives(ProtoClient& c, std::uint8_t opcode, std::uint8_t sub, int timeoutMs) {
    return c.WaitFor(opcode, sub, timeoutMs).has_value();
}

}  // namespace servertest
