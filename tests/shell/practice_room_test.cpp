// The practice room on demand: where its server is found, how it is started, and
// that only a refused default address asks for one. (Starting the real server and
// reaching its sign-in screen is the smoke test's, smoke/first_run_smoke.sh.)
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "main_thread.h"
#include "shell/connection_screens.h"
#include "shell/options.h"
#include "shell/practice_room.h"
#include "shell/reset.h"

namespace {

namespace fs = std::filesystem;

void MakeProgram(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
}

TEST(PracticeRoomTest, TheServerIsFoundBesideTheClientInstalledOrInABuildTree) {
    const fs::path base = fs::absolute("layouts");
    fs::remove_all(base);
    MakeProgram(base / "prefix/bin/korvane-server");
    MakeProgram(base / "build/server/korvane-server");
    fs::create_directories(base / "bare");
    EXPECT_EQ(shell::FindPracticeServer((base / "prefix/bin/korvane").string()),
              (base / "prefix/bin/korvane-server").string());
    EXPECT_EQ(shell::FindPracticeServer((base / "build/korvane").string()),
              (base / "build/server/korvane-server").string());
    EXPECT_EQ(shell::FindPracticeServer((base / "bare/korvane").string()), "");
    EXPECT_EQ(shell::FindPracticeServer(""), "");
    // Found only when it can run.
    fs::permissions(base / "prefix/bin/korvane-server", fs::perms::owner_read);
    EXPECT_EQ(shell::FindPracticeServer((base / "prefix/bin/korvane").string()), "");
}

TEST(PracticeRoomTest, ItListensOnTheLoopbackAddressWithItsCodesShownAndBotsAtOnce) {
    const std::vector<std::string> args =
        shell::PracticeServerArgs(net::ServerAddress{"127.0.0.1", 40111}, "/data/korvane.db");
    EXPECT_EQ(args, (std::vector<std::string>{"--listen", "127.0.0.1:40111", "--db", "/data/korvane.db",
                                              "--show-codes", "--bot-wait-ms", "0"}));
}

// A free loopback port nothing listens on: connects there are refused.
std::uint16_t RefusingPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

template <typename F>
bool WaitFor(F pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (testsupport::Drained(pred)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class PracticeRoomStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ResetClientState();
        setenv("KORVANE_PRACTICE_PORT", std::to_string(RefusingPort()).c_str(), 1);
    }
    void TearDown() override {
        net::StopAndJoinNetworkThread();
        unsetenv("KORVANE_PRACTICE_PORT");
        net::ConfiguredServer() = net::ServerAddress{};
        shell::ResetClientState();
    }
};

// The test program has no practice server beside it: the refused default address asks
// for the room, which says on the connecting screen why there is none.
TEST_F(PracticeRoomStartTest, ARefusedDefaultAddressAsksForTheRoom) {
    net::ConfiguredServer() = shell::DefaultServer();
    ASSERT_TRUE(net::StartNetworkThreadJoinable());
    ASSERT_TRUE(WaitFor([] { return shell::PracticeRoom().phase == shell::RoomPhase::Failed; }));
    EXPECT_EQ(shell::PracticeRoom().failure, "No practice server is installed beside Korvane.");
    EXPECT_EQ(shell::PracticeRoom().starts, 1);
    // The connecting screen says so once it says why attempts fail.
    const bool said = WaitFor([] {
        const shell::ConnectionNotice n = shell::DescribeConnection(net::Net().Link.outageSince + 5000);
        for (const std::string& line : n.lines) {
            if (line == "No practice server is installed beside Korvane.") return true;
        }
        return false;
    });
    EXPECT_TRUE(said);
}

TEST_F(PracticeRoomStartTest, AnyOtherAddressIsLeftAlone) {
    net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", RefusingPort()};
    ASSERT_TRUE(net::StartNetworkThreadJoinable());
    ASSERT_TRUE(WaitFor([] { return net::LinkNow().failedAttempts >= 1; }));
    EXPECT_EQ(shell::PracticeRoom().phase, shell::RoomPhase::None);
}

}  // namespace
