// The server on an IPv6 address: a client over ::1 signs in as over IPv4, and the limit of
// clients per source counts an IPv6 peer by its /64.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server_fixture.h"
#include "wire/packets.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr int kPerSource = 2;

class Ipv6ListenTest : public ServerTest {
protected:
    void Prepare(loadtest::ServerProcess& process) const override { process.listen = "[::1]:0"; }
    std::vector<std::string> ExtraArgs() const override {
        return {"--max-connections-per-address", std::to_string(kPerSource), "--log-level", "4"};
    }

    std::unique_ptr<ProtoClient> ConnectOverIpv6() {
        auto c = NewClient();
        c->host = "::1";
        EXPECT_TRUE(c->Connect(server.Port())) << "no connection to [::1]:" << server.Port();
        return c;
    }
};

TEST_F(Ipv6ListenTest, AClientOverIpv6SignsInAndItsSourceIsCountedByItsPrefix) {
    ASSERT_NE(server.Port(), 0);
    // Over IPv4 nothing answers: the listener is the IPv6 address alone.
    EXPECT_FALSE(NewClient()->Connect(server.Port(), 500));

    auto first = ConnectOverIpv6();
    ASSERT_TRUE(first->Send(loadtest::MobileSignIn("09171230001")));
    ASSERT_TRUE(first->WaitFor(op::kLobby, rx::code_prompt::kSub, kWaitMs).has_value()) << "no code prompt over IPv6";
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*first));
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(first->Send(loadtest::OneTimeCode(*code)));
    const std::optional<Frame> result = first->WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    ASSERT_TRUE(result.has_value());

    // The second from the same /64 fits; the third is one too many for the source.
    auto second = ConnectOverIpv6();
    auto third = ConnectOverIpv6();
    EXPECT_TRUE(third->WaitClosed(kWaitMs)) << "a third client from one IPv6 /64 was kept";
    EXPECT_FALSE(second->PeerClosed());
}

}  // namespace
}  // namespace servertest
