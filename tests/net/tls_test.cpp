// The network thread over TLS against a fake TLS server: a server seen for the first
// time waits for the player and gets nothing before; a pinned server connects at
// once; another key on a pinned address is refused with nothing sent; --tls-ca
// checks the signer and the name instead; a server that stalls mid-handshake or
// speaks no TLS fails like an address that does not answer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/screen.h"
#include "net/connection.h"
#include "net/known_servers.h"
#include "net/send.h"
#include "net/tls.h"
#include "net_fixture.h"
#include "platform/lookup.h"
#include "test_tls.h"
#include "wire/packets_out.h"

namespace nettest {
namespace {

using testsupport::FakeServer;
using testsupport::IsPacket;
using testsupport::TlsIdentity;

constexpr std::uint8_t kOpSignal = 0xF2;       // keepalive's opcode
constexpr std::uint8_t kSubKeepalive = 0x01;

std::atomic<int> g_logins{0};
void CountLogin() {
    ++g_logins;
    // What the sign-in sends first on a connection: the token login's frame.
    net::SendPacket(net::BuildTokenLogin("0123456789abcdef0123456789abcdef"));
}

net::LinkStatus Link() { return Locked([] { return net::Net().Link; }); }
std::uint64_t Attempts() { return Locked([] { return net::Net().ConnectAttempts; }); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TlsTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        g_logins = 0;
        net::SetLoginSender(&CountLogin);
        std::remove(net::KnownServersPath().c_str());
        // The connection attempts of these tests fail fast when a server stalls.
        net::SetConnectTimeoutMs(kHandshakeTimeoutMs);
    }
    void TearDown() override {
        NetworkTest::TearDown();
        net::ConfiguredTls() = net::TlsSettings{};
        platform::SetLookupFunction(nullptr);
        std::remove(net::KnownServersPath().c_str());
    }

    // Replaces the plain fake server with a TLS one showing identity (on port, or a
    // new ephemeral one) and points the client at it with tls://host.
    void ServeTls(const TlsIdentity& identity, std::uint16_t port = 0, const std::string& host = "127.0.0.1") {
        server.reset();
        server = std::make_unique<FakeServer>(FakeServer::Family::IPv4, identity, port);
        Locked([&] {
            net::ConfiguredServer() = net::ServerAddress{host, server->Port(), platform::Transport::Tls};
            return 0;
        });
    }

    // Every name resolves to 127.0.0.1 (the certificate decides whether it is right).
    static void NamesAreLoopback() {
        platform::SetLookupFunction([](const std::string&, std::uint16_t port) {
            platform::LookupResult r;
            platform::SocketAddress a;
            platform::LiteralAddress("127.0.0.1", port, a);
            r.addresses.push_back(a);
            return r;
        });
    }

    std::string Key() { return "127.0.0.1:" + std::to_string(server->Port()); }

    static constexpr std::uint32_t kHandshakeTimeoutMs = 1500;
};

TEST_F(TlsTest, AServerSeenForTheFirstTimeWaitsForThePlayerAndGetsNothingBefore) {
    const TlsIdentity a = testsupport::MakeSelfSigned("server-a");
    ServeTls(a);
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::AwaitingTrust; }));
    // The client is done with its side before the server has read its last flight: waited for.
    EXPECT_TRUE(server->WaitForHandshakes(1)) << "the server finished no handshake";
    EXPECT_EQ(server->Handshakes(), 1u);
    const net::LinkStatus link = Link();
    ASSERT_TRUE(link.trust.presented.has_value());
    EXPECT_EQ(*link.trust.presented, a.fingerprint) << "the fingerprint shown is the server's";
    EXPECT_FALSE(link.trust.pinned.has_value());
    EXPECT_EQ(link.trust.address, "tls://" + Key());
    EXPECT_EQ(Screen(), core::kScreenConnecting);

    // Ticks (keepalives) and the login's deadline send nothing while the player looks.
    clock.AdvanceMs(2 * net::kKeepaliveIntervalMs);
    Tick();
    Tick();
    EXPECT_FALSE(Locked([] { return net::SendFrame(std::vector<std::uint8_t>(8, 0xC1).data(), 8); }));
    server->Send(ShortFrame(kOpSignal, 0x00, 12));   // a frame from the server is not read either
    Tick();
    EXPECT_EQ(g_logins.load(), 0);
    EXPECT_EQ(server->BytesReceived(0), 0u) << "nothing was written after the handshake";
    EXPECT_EQ(DispatchedCount(), 0u);
    EXPECT_EQ(ReadFile(net::KnownServersPath()), "") << "nothing pinned before the player says so";

    net::TrustPresentedServer();
    EXPECT_EQ(Link().phase, net::LinkPhase::Connected);
    EXPECT_EQ(g_logins.load(), 1) << "the login goes out once the server is trusted";
    ASSERT_TRUE(server->WaitForFrames([](const testsupport::RecordedFrame& f) { return f.opcode == 0xF1; }, 1));
    ASSERT_TRUE(WaitFor([&] { return DispatchedCount() == 1; })) << "the frame that waited is read now";
    clock.AdvanceMs(net::kKeepaliveIntervalMs + 1);
    Tick();
    EXPECT_TRUE(server->WaitForFrame(IsPacket(kOpSignal, kSubKeepalive)));

    // Pinned, owner-only, in the form the server prints.
    const std::optional<wire::Fingerprint> pinned = net::PinnedFingerprint(net::KnownServersPath(), Key());
    ASSERT_TRUE(pinned.has_value());
    EXPECT_EQ(*pinned, a.fingerprint);
    EXPECT_NE(ReadFile(net::KnownServersPath()).find(Key() + " " + wire::FormatFingerprint(a.fingerprint)),
              std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(net::KnownServersPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TlsTest, APinnedServerConnectsAtOnce) {
    const TlsIdentity a = testsupport::MakeSelfSigned("server-a");
    ServeTls(a);
    std::string error;
    ASSERT_TRUE(net::PinServer(net::KnownServersPath(), Key(), a.fingerprint, error)) << error;
    Connect();
    EXPECT_EQ(g_logins.load(), 1);
    EXPECT_TRUE(server->WaitForFrame([](const testsupport::RecordedFrame& f) { return f.opcode == 0xF1; }));
}

// The first connection pins; a second server with another key on the same address
// is refused, and gets nothing after its handshake. No attempt follows by itself;
// the player's "Try again" asks it once more.
TEST_F(TlsTest, AnotherKeyOnAPinnedAddressIsRefusedAndNothingIsSent) {
    const TlsIdentity a = testsupport::MakeSelfSigned("server-a");
    const TlsIdentity b = testsupport::MakeSelfSigned("server-b");
    ServeTls(a);
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::AwaitingTrust; }));
    net::TrustPresentedServer();
    ASSERT_EQ(Link().phase, net::LinkPhase::Connected);
    ASSERT_EQ(net::StopAndJoinNetworkThread(), 0);
    const std::uint16_t port = server->Port();
    g_logins = 0;

    ServeTls(b, port);   // the same address, another key
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::Untrusted; }));
    const net::LinkStatus link = Link();
    EXPECT_EQ(link.trust.problem, net::TrustProblem::KeyChanged);
    ASSERT_TRUE(link.trust.pinned && link.trust.presented);
    EXPECT_EQ(*link.trust.pinned, a.fingerprint);
    EXPECT_EQ(*link.trust.presented, b.fingerprint);
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    EXPECT_FALSE(HasConnection());
    ASSERT_TRUE(server->WaitForClientClose(0)) << "the client let the server go";
    EXPECT_EQ(server->BytesReceived(0), 0u) << "nothing was sent to the other key";
    EXPECT_EQ(g_logins.load(), 0);

    // No attempt by itself, however long it waits; the pin stays as it was.
    const std::uint64_t attempts = Attempts();
    clock.AdvanceMs(60000);
    Tick();
    Tick();
    EXPECT_EQ(Attempts(), attempts);
    EXPECT_EQ(net::PinnedFingerprint(net::KnownServersPath(), Key()), a.fingerprint);
    net::RequestAttempt();
    ASSERT_TRUE(server->WaitForConnections(2)) << "Try again asks the server once more";
    ASSERT_TRUE(WaitFor([] { return Link().phase == net::LinkPhase::Untrusted && Link().trust.presented; }));
    ASSERT_TRUE(server->WaitForClientClose(1));
    EXPECT_EQ(server->BytesReceived(1), 0u);
}

// --tls-ca: a certificate signed by the CA for the name (or address) the client was
// given is accepted, and nothing is pinned; the wrong name, or a signer the file does
// not hold, is refused before the handshake ends.
TEST_F(TlsTest, TheCaFileAcceptsItsCertificateForTheRightNameAndRefusesTheRest) {
    const TlsIdentity ca = testsupport::MakeCa("Test CA");
    const TlsIdentity otherCa = testsupport::MakeCa("Other CA");
    ASSERT_TRUE(testsupport::WriteTextFile("test-ca.pem", ca.certPem));
    const TlsIdentity forName = testsupport::IssueCertificate(ca, {"cards.test"}, {});
    const TlsIdentity forAddress = testsupport::IssueCertificate(ca, {}, {"127.0.0.1"});
    const TlsIdentity byOther = testsupport::IssueCertificate(otherCa, {"cards.test"}, {});
    const TlsIdentity selfSigned = testsupport::MakeSelfSigned("cards.test");
    NamesAreLoopback();
    net::ConfiguredTls().caFile = "test-ca.pem";

    struct Case {
        const char* what;
        const TlsIdentity* identity;
        const char* host;
        bool accepted;
        const char* refusal;   // words of the reason shown
    };
    const Case cases[] = {
        {"the CA's certificate for the name", &forName, "cards.test", true, ""},
        {"the CA's certificate for the address", &forAddress, "127.0.0.1", true, ""},
        {"the CA's certificate for another name", &forName, "other.test", false, "mismatch"},
        {"the name in a certificate for an address", &forAddress, "cards.test", false, "mismatch"},
        {"another CA's certificate for the name", &byOther, "cards.test", false, "issuer"},
        {"a self-signed certificate", &selfSigned, "cards.test", false, "self-signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServeTls(*c.identity, 0, c.host);
        g_logins = 0;
        StartThread();
        ASSERT_TRUE(WaitFor([] {
            const net::LinkPhase p = Link().phase;
            return p == net::LinkPhase::Connected || p == net::LinkPhase::Untrusted;
        }));
        const net::LinkStatus link = Link();
        if (c.accepted) {
            EXPECT_EQ(link.phase, net::LinkPhase::Connected);
            EXPECT_EQ(g_logins.load(), 1);
        } else {
            EXPECT_EQ(link.phase, net::LinkPhase::Untrusted);
            EXPECT_EQ(link.trust.problem, net::TrustProblem::CertificateRefused);
            EXPECT_NE(link.trust.detail.find(c.refusal), std::string::npos) << link.trust.detail;
            EXPECT_EQ(g_logins.load(), 0);
            ASSERT_TRUE(server->WaitForClientClose(0));
            EXPECT_EQ(server->BytesReceived(0), 0u);
        }
        ASSERT_EQ(net::StopAndJoinNetworkThread(), 0);
        Locked([] {
            net::Net().Link = net::LinkStatus{};
            return 0;
        });
    }
    EXPECT_EQ(ReadFile(net::KnownServersPath()), "") << "a CA's word pins nothing";
}

// A server that takes the connection and then says nothing (or speaks no TLS) fails
// like an address that does not answer, and the client tries again as it does then.
TEST_F(TlsTest, AServerThatStallsMidHandshakeFailsAndIsTriedAgain) {
    Locked([&] {
        net::ConfiguredServer().transport = platform::Transport::Tls;   // the plain fake server
        return 0;
    });
    StartThread();
    ASSERT_TRUE(WaitFor([] { return Link().failedAttempts >= 1; }, std::chrono::seconds(20)));
    const net::LinkStatus link = Link();
    EXPECT_EQ(link.lastFailure, net::Failure::TimedOut);
    EXPECT_NE(link.phase, net::LinkPhase::Untrusted) << "a stall is no verdict on the server";
    ASSERT_TRUE(server->WaitForConnections(1));
    EXPECT_TRUE(server->SawUnframeable()) << "what it got was a TLS hello, not frames";
    EXPECT_EQ(g_logins.load(), 0);
    // The next attempt comes by itself.
    ASSERT_TRUE(WaitFor([&] {
        const std::uint64_t due = Link().nextAttemptAt;
        if (platform::Ticks64() < due) clock.AdvanceMs(due - platform::Ticks64());
        net::RunTickNow();
        return server->Accepted() >= 2;
    }));
}

}  // namespace
}  // namespace nettest
