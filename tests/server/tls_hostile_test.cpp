// Hostile clients of the TLS listener, before any frame: garbage, our own plain
// frames, an HTTP request, a hello of an older TLS, a hello cut short, a whole hello
// and then silence, a connect that says nothing. Each is dropped (at once, or by the
// sign-in deadline, which runs from the accept so the handshake counts), a stalled
// handshake holds its place against the per-address cap, and a proper TLS client
// signs in while they strike and after them.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

#include "server_fixture.h"

namespace servertest {
namespace {

constexpr int kSignInMs = 1500;   // the sign-in deadline these tests run the server with
constexpr char kLog[] = "tls_hostile_server.log";

// The first flight of a real TLS client: its hello, as OpenSSL writes it, with
// nothing newer than maxVersion.
std::vector<std::uint8_t> ClientHello(int maxVersion) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_max_proto_version(ctx, maxVersion);
    SSL* ssl = SSL_new(ctx);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_connect(ssl);   // wants to read: the hello is written
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::vector<std::uint8_t> hello(data, data + (size > 0 ? size : 0));
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    return hello;
}

std::vector<std::uint8_t> Garbage() {
    std::vector<std::uint8_t> g(4096);
    for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<std::uint8_t>(i * 197 + 3);
    return g;
}

// Whether the server ends the connection within the time: an end of stream or a
// reset, whatever it sent before (its side of the handshake, an alert).
bool ServerHangsUp(int fd, int timeoutMs) {
    const std::uint64_t deadline = loadtest::NowMs() + static_cast<std::uint64_t>(timeoutMs);
    std::uint8_t buf[4096];
    for (;;) {
        const std::uint64_t now = loadtest::NowMs();
        if (now >= deadline) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(deadline - now)) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
    }
}

struct BadHandshake {
    const char* name;
    std::vector<std::uint8_t> bytes;   // sent on connecting; the client then only waits
};

void PrintTo(const BadHandshake& b, std::ostream* os) { *os << b.name; }

class TlsHostileTest : public ServerTest {
protected:
    Transport Over() const override { return Transport::Tls; }
    std::vector<std::string> ExtraArgs() const override {
        return {"--sign-in-timeout-ms", std::to_string(kSignInMs), "--max-connections-per-address", "2"};
    }
    void Prepare(loadtest::ServerProcess& p) const override { p.logFile = kLog; }

    // A connection that speaks no TLS of its own: the bytes are sent as they are.
    std::unique_ptr<ProtoClient> Raw(const std::string& from) {
        auto c = std::make_unique<ProtoClient>();
        EXPECT_TRUE(c->Connect(server.Port(), 2000, from)) << "from " << from;
        return c;
    }
};

class BadHandshakeTest : public TlsHostileTest, public ::testing::WithParamInterface<BadHandshake> {};

TEST_P(BadHandshakeTest, IsDroppedAndAProperClientIsServedMeanwhileAndAfter) {
    auto bad = Raw("127.0.0.2");
    if (!GetParam().bytes.empty()) {
        ASSERT_TRUE(bad->SendBytes(GetParam().bytes.data(), GetParam().bytes.size()));
    }
    Player during = SignIn("09170000101", "During");
    EXPECT_EQ(during.token.size(), 32u) << "a proper client was not served while the bad one struck";
    EXPECT_TRUE(ServerHangsUp(bad->Fd(), kSignInMs + kWaitMs)) << "the bad handshake was kept";
    Player after = SignIn("09170000102", "After");
    EXPECT_EQ(after.token.size(), 32u) << "the server stopped serving";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadHandshakeTest,
    ::testing::Values(BadHandshake{"Garbage", Garbage()},
                      BadHandshake{"PlainFrame", loadtest::MobileSignIn("09170000109")},
                      BadHandshake{"HttpRequest", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1',
                                                   '\r', '\n', '\r', '\n'}},
                      BadHandshake{"OlderTlsOnly", ClientHello(TLS1_2_VERSION)},
                      BadHandshake{"HelloCutShort", [] {
                                       std::vector<std::uint8_t> h = ClientHello(TLS1_3_VERSION);
                                       h.resize(h.size() / 2);
                                       return h;
                                   }()},
                      BadHandshake{"HelloThenSilence", ClientHello(TLS1_3_VERSION)},
                      BadHandshake{"Silence", {}}),
    [](const ::testing::TestParamInfo<BadHandshake>& info) { return std::string(info.param.name); });

// Handshakes that stall hold their places against the per-address cap until the
// sign-in deadline drops them; another address is served all along.
TEST_F(TlsHostileTest, StalledHandshakesCountAgainstTheAddressCapUntilTheDeadlineDropsThem) {
    const std::vector<std::uint8_t> hello = ClientHello(TLS1_3_VERSION);
    auto first = Raw("127.0.0.2");
    auto second = Raw("127.0.0.2");
    ASSERT_TRUE(first->SendBytes(hello.data(), hello.size() / 2));
    ASSERT_TRUE(second->SendBytes(hello.data(), hello.size()));
    ASSERT_TRUE(FileSays(kLog, "accepted from 127.0.0.2")) << "the stalled ones were not taken in";
    auto third = NewClient();
    EXPECT_FALSE(third->Connect(server.Port(), 2000, "127.0.0.2")) << "a third handshake from the address went through";
    EXPECT_TRUE(FileSays(kLog, "connection from 127.0.0.2 refused: 2 from that address already"));
    Player elsewhere = SignIn("09170000103", "", "127.0.0.3");
    EXPECT_EQ(elsewhere.token.size(), 32u);
    EXPECT_TRUE(ServerHangsUp(first->Fd(), kSignInMs + kWaitMs));
    EXPECT_TRUE(ServerHangsUp(second->Fd(), kSignInMs + kWaitMs));
    EXPECT_TRUE(FileSays(kLog, "dropped: not signed in in time"));
    // Their places are free again.
    Player back = SignIn("09170000104", "", "127.0.0.2");
    EXPECT_EQ(back.token.size(), 32u);
}

}  // namespace
}  // namespace servertest
