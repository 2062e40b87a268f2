// The server's protocol tests: the real korvane-server binary as a child process on
// a free loopback port with its own database, and clients of our own protocol
// client. Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "proto_client.h"

namespace servertest {

using loadtest::Frame;
using loadtest::ProtoClient;

inline constexpr int kWaitMs = 20000;         // the longest any single reply may take (polled: a loaded sanitizer run)
inline constexpr char kDbFile[] = "server_test.db";

std::string ServerBinary();
void RemoveDatabase(const std::string& path);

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

    std::unique_ptr<ProtoClient> Connect();
    // A new client signs in from nothing: mobile number, the code from the notice,
    // and the nickname when one is given.
    Player SignIn(const std::string& mobile, const std::string& nickname = "");
    // The next notice's text (other frames are skipped); "" on timeout.
    static std::string NextNotice(ProtoClient& c, int timeoutMs = kWaitMs);
    // Whether any frame of the packet arrives within the time.
    static bool Arrives(ProtoClient& c, std::uint8_t opcode, std::uint8_t sub, int timeoutMs);

    loadtest::ServerProcess server;
};

}  // namespace servertest
