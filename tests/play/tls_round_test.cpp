// The client's real network thread and packet handlers against the real
// korvane-server process over TLS, through a loopback relay that keeps every byte
// (what an eavesdropper between them sees):
//  - a sign-in, a reconnection by the token and a table dealt with bots travel with
//    neither the token nor the one-time code readable in the capture; the same over
//    the plain listener shows both (so the check can fail);
//  - the first connection to a TLS server waits for the player, who compares the
//    fingerprint the server printed, and pins it (known_servers); a server with
//    another key on the same address is then refused with both fingerprints, and
//    nothing is sent to it;
//  - --tls-ca accepts the server's CA-signed certificate for the right name and
//    refuses one for another name.
// Certificates are made at test time. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "account/sign_in.h"
#include "capture_proxy.h"
#include "core/screen.h"
#include "net/connection.h"
#include "net/known_servers.h"
#include "net/send.h"
#include "net/tls.h"
#include "play_wait.h"
#include "server_process.h"
#include "shell/reset.h"
#include "test_tls.h"
#include "wire/fingerprint.h"
#include "wire/packets_out.h"

namespace playtest {
namespace {

using namespace std::chrono_literals;

constexpr char kMobile[] = "09170002929";
constexpr char kNickname[] = "Quiet";
constexpr auto kStepWait = 20s;        // one exchange with the server (a sanitizer build's handshake included)
constexpr auto kTickEvery = 250ms;     // the test drives the client's network timer
constexpr auto kPumpPause = 2ms;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> LittleEndian(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}

class TlsRoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ResetClientState();
        std::remove(net::KnownServersPath().c_str());
        std::remove(net::kTokenFileName);
        for (const char* f : {"korvane.db", "other.db"}) {
            const std::filesystem::path db = std::filesystem::current_path() / f;
            std::filesystem::remove(db);
            std::filesystem::remove(db.parent_path() / (db.stem().string() + ".tls-key.pem"));
            std::filesystem::remove(db.parent_path() / (db.stem().string() + ".tls-cert.pem"));
        }
    }
    void TearDown() override {
        StopServerAndClient(server, HasFailure());
        second.Stop();
        if (HasFailure() && second.Port() != 0) std::fprintf(stderr, "---- second server ----\n%s\n", second.LogText().c_str());
        net::ConfiguredTls() = net::TlsSettings{};
        net::FreeTlsContext();
        shell::ResetClientState();
        std::remove(net::KnownServersPath().c_str());
    }

    // The server (with args) and the client, which connects through the relay with
    // the transport given.
    void Start(const std::vector<std::string>& args, platform::Transport transport) {
        StartServerAndClient(
            server, args, kStepWait, [this] { Pump(); }, kPumpPause, [&](std::uint16_t port) {
                proxy = std::make_unique<CaptureProxy>(port);
                return net::ServerAddress{"127.0.0.1", proxy->Port(), transport};
            });
    }

    void Pump() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastTick >= kTickEvery) {
            lastTick = now;
            net::RunTickNow();
        }
    }
    bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = kStepWait) {
        return playtest::WaitUntil(pred, timeout, [this] { Pump(); }, kPumpPause);
    }
    static net::LinkStatus Link() { return Locked([] { return net::LinkNow(); }); }
    static net::LinkPhase Phase() { return Link().phase; }

    // A server seen for the first time: it shows the fingerprint its console printed,
    // and nothing is pinned before the player trusts it.
    void TrustFirstSight(const ServerProcess& s) {
        ASSERT_TRUE(WaitUntil([] { return Phase() == net::LinkPhase::AwaitingTrust; }))
            << "phase " << static_cast<int>(Phase());
        const net::LinkStatus link = Link();
        ASSERT_TRUE(link.trust.presented.has_value());
        EXPECT_EQ(wire::FormatFingerprint(*link.trust.presented), s.Fingerprint()) << "not what the console printed";
        EXPECT_FALSE(std::filesystem::exists(net::KnownServersPath())) << "pinned before the player trusted it";
        EXPECT_EQ(CurrentScreen(), core::kScreenConnecting);
        net::TrustPresentedServer();
        ASSERT_TRUE(WaitUntil([] { return Phase() == net::LinkPhase::Connected; }));
    }

    // Signs in from nothing, with the code the practice server shows; the code.
    int SignIn() {
        EXPECT_TRUE(WaitUntil([] { return CurrentScreen() == core::kScreenMobile; })) << "screen " << CurrentScreen();
        net::SendPacket(net::BuildMobileSignIn(kMobile));
        EXPECT_TRUE(WaitUntil([&] { return CurrentScreen() == core::kScreenOtp && CodeFromNotices() >= 0; }));
        const int code = CodeFromNotices();
        net::SendPacket(net::BuildOneTimeCode(code));
        EXPECT_TRUE(WaitUntil([] { return CurrentScreen() == core::kScreenNickname; })) << "screen " << CurrentScreen();
        net::SendPacket(net::BuildSetNickname(kNickname));
        EXPECT_TRUE(WaitUntil([] { return CurrentScreen() == core::kScreenHome; })) << "screen " << CurrentScreen();
        return code;
    }

    ServerProcess server;
    ServerProcess second;
    std::unique_ptr<CaptureProxy> proxy;
    std::chrono::steady_clock::time_point lastTick{};
};

// ---- What an eavesdropper reads ------------------------------------------------------------
class CaptureTest : public TlsRoundTest, public ::testing::WithParamInterface<platform::Transport> {};

TEST_P(CaptureTest, ASignInAReconnectionAndADealCarryTheTokenAndCodeOnlyInPlainSight) {
    const bool tls = GetParam() == platform::Transport::Tls;
    std::vector<std::string> args = {"--show-codes", "--bot-wait-ms", "300", "--log-level", "4"};
    if (tls) args.push_back("--tls");
    Start(args, GetParam());
    if (tls) TrustFirstSight(server);
    if (HasFatalFailure()) return;
    const int code = SignIn();
    ASSERT_GE(code, 0);
    const std::string token = ReadAll(net::kTokenFileName);
    ASSERT_EQ(token.size(), 32u);

    // The connection goes and comes back: the client signs in again by its token.
    net::LoseConnection();
    ASSERT_TRUE(WaitUntil([&] { return proxy->Connections() >= 2 && CurrentScreen() == core::kScreenHome; }))
        << "screen " << CurrentScreen();
    // A table, dealt with bots.
    net::SendPacket(net::BuildTableRequest(kCreate, kClubKey, kChosen, 0));
    ASSERT_TRUE(WaitUntil([] { return Locked([] { return Watch().deals > 0; }); })) << "no deal";

    std::vector<std::uint8_t> both = proxy->FromClient();
    const std::vector<std::uint8_t> fromServer = proxy->FromServer();
    both.insert(both.end(), fromServer.begin(), fromServer.end());
    char codeText[8];
    std::snprintf(codeText, sizeof codeText, "%06d", code);
    EXPECT_EQ(Contains(both, Bytes(token)), !tls) << "the token, " << (tls ? "over TLS" : "in plain");
    EXPECT_EQ(Contains(fromServer, Bytes(codeText)), !tls) << "the code's notice";
    EXPECT_EQ(Contains(proxy->FromClient(), LittleEndian(code)), !tls) << "the code the client sent";
    EXPECT_EQ(Contains(both, Bytes(kMobile)), !tls) << "the mobile number";
}

INSTANTIATE_TEST_SUITE_P(Listeners, CaptureTest, ::testing::Values(platform::Transport::Tcp, platform::Transport::Tls),
                         [](const ::testing::TestParamInfo<platform::Transport>& info) {
                             return std::string(info.param == platform::Transport::Tls ? "OverTls" : "Plain");
                         });

// ---- Pinning ------------------------------------------------------------------------------
TEST_F(TlsRoundTest, TheFirstConnectionPinsAndAnotherKeyOnTheSameAddressIsRefusedWithNothingSent) {
    Start({"--tls", "--show-codes", "--log-level", "4"}, platform::Transport::Tls);
    TrustFirstSight(server);
    if (HasFatalFailure()) return;
    const std::string address = "127.0.0.1:" + std::to_string(proxy->Port());
    const std::optional<wire::Fingerprint> pinned = net::PinnedFingerprint(net::KnownServersPath(), address);
    ASSERT_TRUE(pinned.has_value()) << ReadAll(net::KnownServersPath());
    EXPECT_EQ(wire::FormatFingerprint(*pinned), server.Fingerprint());
    SignIn();

    // The server goes; another, with its own key, takes its port (the relay still
    // leads there). Every frame it reads would be in its log.
    const std::uint16_t port = server.Port();
    ASSERT_EQ(server.Stop(), 0);
    ASSERT_TRUE(second.Start(KORVANE_SERVER_BIN, (std::filesystem::current_path() / "other.db").string(),
                             {"--tls", "--listen", "127.0.0.1:" + std::to_string(port), "--log-level", "5"}))
        << second.LogText();
    ASSERT_NE(second.Fingerprint(), server.Fingerprint());
    ASSERT_TRUE(WaitUntil([] { return Phase() == net::LinkPhase::Untrusted; })) << "phase " << static_cast<int>(Phase());
    const net::LinkStatus link = Link();
    EXPECT_EQ(link.trust.problem, net::TrustProblem::KeyChanged);
    ASSERT_TRUE(link.trust.presented && link.trust.pinned);
    EXPECT_EQ(wire::FormatFingerprint(*link.trust.presented), second.Fingerprint());
    EXPECT_EQ(wire::FormatFingerprint(*link.trust.pinned), server.Fingerprint());
    EXPECT_EQ(CurrentScreen(), core::kScreenConnecting);
    // The refusal stands: no attempt on its own, the pin unchanged, and the other
    // server read no frame (not the token login the client had ready).
    const std::size_t connections = proxy->Connections();
    WaitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(Phase(), net::LinkPhase::Untrusted);
    EXPECT_EQ(proxy->Connections(), connections) << "tried again by itself";
    EXPECT_EQ(wire::FormatFingerprint(*net::PinnedFingerprint(net::KnownServersPath(), address)), server.Fingerprint());
    const std::string log = second.LogText();
    EXPECT_NE(log.find("accepted from 127.0.0.1"), std::string::npos) << log;
    EXPECT_EQ(log.find(": frame "), std::string::npos) << "the refused server was sent a frame:\n" << log;
}

// ---- A certificate a CA signed -------------------------------------------------------------
struct CaCase {
    const char* name;
    std::vector<std::string> dnsNames;   // the certificate's names
    std::vector<std::string> ipAddresses;
    bool accepted;
};

void PrintTo(const CaCase& c, std::ostream* os) { *os << c.name; }

class CaTest : public TlsRoundTest, public ::testing::WithParamInterface<CaCase> {};

TEST_P(CaTest, TheCaFileDecidesByNameWithNothingPinned) {
    const testsupport::TlsIdentity ca = testsupport::MakeCa("Practice CA");
    const testsupport::TlsIdentity issued = testsupport::IssueCertificate(ca, GetParam().dnsNames, GetParam().ipAddresses);
    ASSERT_TRUE(testsupport::WriteTextFile("ca.pem", ca.certPem));
    ASSERT_TRUE(testsupport::WriteTextFile("server.crt", issued.certPem));
    ASSERT_TRUE(testsupport::WriteTextFile("server.key", issued.keyPem));
    net::ConfiguredTls().caFile = "ca.pem";
    Start({"--tls", "--tls-cert", "server.crt", "--tls-key", "server.key", "--show-codes", "--log-level", "5"},
          platform::Transport::Tls);
    EXPECT_EQ(server.Fingerprint(), wire::FormatFingerprint(issued.fingerprint)) << "the given certificate's";
    if (GetParam().accepted) {
        ASSERT_TRUE(WaitUntil([] { return Phase() == net::LinkPhase::Connected; })) << "phase " << static_cast<int>(Phase());
        SignIn();
    } else {
        ASSERT_TRUE(WaitUntil([] { return Phase() == net::LinkPhase::Untrusted; })) << "phase " << static_cast<int>(Phase());
        EXPECT_EQ(Link().trust.problem, net::TrustProblem::CertificateRefused);
        EXPECT_FALSE(Link().trust.detail.empty());
        EXPECT_EQ(server.LogText().find(": frame "), std::string::npos) << "the refused server was sent a frame";
    }
    EXPECT_FALSE(std::filesystem::exists(net::KnownServersPath())) << "a CA-checked server is not pinned";
}

INSTANTIATE_TEST_SUITE_P(Names, CaTest,
                         ::testing::Values(CaCase{"RightAddress", {"practice.test"}, {"127.0.0.1"}, true},
                                           CaCase{"WrongName", {"elsewhere.test"}, {"127.0.0.9"}, false}),
                         [](const ::testing::TestParamInfo<CaCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playtest
