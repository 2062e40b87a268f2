// The server's protocol tests: the real korvane-server binary as a child process on
// a free loopback port with its own database, and clients of our own protocol
// client. Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "proto_client.h"
#include "service.h"

namespace servertest {

using loadtest::Frame;
using loadtest::ProtoClient;

// For the Service run in process: an outbox that keeps every frame and every close.
class RecordingOutbox : public server::Outbox {
public:
    void Send(server::ConnId conn, const server::Frame& frame) override { frames[conn].push_back(frame); }
    void Close(server::ConnId conn) override { closed.insert(conn); }
    std::map<server::ConnId, std::vector<server::Frame>> frames;
    std::set<server::ConnId> closed;
};

inline constexpr int kWaitMs = 20000;         // the longest any single reply may take (polled: a loaded sanitizer run)
inline constexpr char kDbFile[] = "server_test.db";

// The server under test: the build's, or the one KORVANE_TEST_SERVER names (to run
// these tests against another build, e.g. of main).
std::string ServerBinary();
void RemoveDatabase(const std::string& path);
std::string ReadFile(const std::string& path);
// Whether the file holds the text within the time (polled).
bool FileSays(const std::string& path, const std::string& text, int timeoutMs = kWaitMs);
// A database as the first release wrote it (schema version 1), with an account
// (1000 eCoins) per number, made before the server opens it.
void CreateAccounts(const std::string& db, const std::vector<std::string>& mobiles);

// Which listener a test's clients use: the plain one, or the one of --tls (the
// frames inside TLS 1.3, every limit the same).
enum class Transport { Plain, Tls };
inline const char* TransportName(Transport t) { return t == Transport::Tls ? "OverTls" : "Plain"; }
inline void PrintTo(Transport t, std::ostream* os) { *os << TransportName(t); }
inline std::string TransportParamName(const ::testing::TestParamInfo<Transport>& info) {
    return TransportName(info.param);
}

// Both listeners, for the instantiations of a fixture run on each.
inline auto EachListener() { return ::testing::Values(Transport::Plain, Transport::Tls); }

struct Player {
    std::unique_ptr<ProtoClient> conn;
    std::string mobile;
    std::string token;
    std::int32_t userId = 0;
    float eCoins = 0;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Arguments beyond --listen and --db (and --show-codes, unless ShowCodes() says no).
    virtual std::vector<std::string> ExtraArgs() const { return {}; }
    // Whether the server shows each one-time code in the client's notice, as for
    // playing alone on one machine; the helpers below read it from there.
    virtual bool ShowCodes() const { return true; }
    // Set up before ServerTest::SetUp: the child's descriptor limit, a file for its log.
    virtual void Prepare(loadtest::ServerProcess&) const {}
    // The listener the server is started with and the clients below speak to.
    virtual Transport Over() const { return Transport::Plain; }

    // A client not yet connected, speaking what the listener speaks.
    std::unique_ptr<ProtoClient> NewClient() const;
    std::unique_ptr<ProtoClient> Connect();
    // A client from another loopback address ("127.0.0.2"): another source to the server.
    std::unique_ptr<ProtoClient> ConnectFrom(const std::string& source);
    // A new client signs in from nothing: mobile number, the code from the notice,
    // and the nickname when one is given (from the source, when one is given).
    Player SignIn(const std::string& mobile, const std::string& nickname = "", const std::string& from = "");
    // The next notice's text (other frames are skipped); "" on timeout.
    static std::string NextNotice(ProtoClient& c, int timeoutMs = kWaitMs);
    // Whether any frame of the packet arrives within the time.
    static bool Arrives(ProtoClient& c, std::uint8_t opcode, std::uint8_t sub, int timeoutMs);

    loadtest::ServerProcess server;
};

// A fixture run on each listener: instantiate with EachListener() and TransportParamName.
template <typename Fixture>
class OnEachListener : public Fixture, public ::testing::WithParamInterface<Transport> {
protected:
    Transport Over() const override { return this->GetParam(); }
};

}  // namespace servertest
