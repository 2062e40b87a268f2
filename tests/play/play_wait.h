// What the end-to-end tests share to watch the client while its network thread
// runs: reads after draining the inbox, bounded waits that keep the client going (drawing
// frames or ticking its timer) between looks, and the set-up and tear-down of the
// real server and the client's network thread around each test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/screen.h"
#include "net/connection.h"
#include "main_thread.h"
#include "net/receive.h"
#include "server_process.h"
#include "table_watch.h"

namespace playtest {

// Runs f after draining the inbox, as the main thread reads the client's state.
template <typename F>
auto Locked(F f) {
    return testsupport::Drained(f);
}

// The practice server's code notice (with --show-codes) and the table request that
// creates a table of the private type "Club" (F1/03: mode, type key, the type was chosen).
inline constexpr char kCodeMarker[] = "one-time code is ";
inline constexpr std::uint8_t kCreate = 1;
inline constexpr std::uint8_t kClubKey = 0;
inline constexpr std::uint8_t kChosen = 1;

// The one-time code from the notice the practice server shows; -1 before there is one.
inline int CodeFromNotices() {
    return Locked([] {
        for (const std::string& text : Watch().notices) {
            const std::size_t at = text.find(kCodeMarker);
            if (at != std::string::npos) return std::atoi(text.c_str() + at + sizeof kCodeMarker - 1);
        }
        return -1;
    });
}

// The screen the client shows now.
inline std::int32_t CurrentScreen() {
    return Locked([] { return core::Screen().CurrentState; });
}

// Waits until pred holds, running step and pausing between looks; false when the
// timeout passes first (pred is asked once more then).
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
                      const std::function<void()>& step, std::chrono::milliseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!testsupport::Drained(pred)) {
        if (std::chrono::steady_clock::now() > deadline) return testsupport::Drained(pred);
        step();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// The server's database, in the test's own working directory.
inline std::string TestDatabasePath() { return (std::filesystem::current_path() / "korvane.db").string(); }

// The timer period the tests start the network thread with: the test ticks the
// timer itself (net::RunTickNow), so it decides when a lost connection comes back.
inline constexpr std::uint32_t kTestDrivenTickMs = 3600u * 1000u;

// Where the client connects for a server on a port: there, plainly, unless the test
// says otherwise (through a relay, over TLS).
using AddressFor = std::function<net::ServerAddress(std::uint16_t serverPort)>;

// Starts the real server (a free loopback port, the database at TestDatabasePath)
// with serverArgs, and the client's network thread pointed at it (or at addressFor's
// address), every frame going through the table watch first; waits, running step,
// until the thread's loop runs. Fails the test (fatally) when either does not start.
inline void StartServerAndClient(ServerProcess& server, const std::vector<std::string>& serverArgs,
                                 std::chrono::milliseconds wait, const std::function<void()>& step,
                                 std::chrono::milliseconds pause, const AddressFor& addressFor = nullptr) {
    Locked([] {
        Watch() = TableWatch{};
        return 0;
    });
    net::SetDispatchHook(&WatchAndDispatch);
    ASSERT_TRUE(server.Start(KORVANE_SERVER_BIN, TestDatabasePath(), serverArgs)) << server.LogText();
    net::ConfiguredServer() = addressFor ? addressFor(server.Port()) : net::ServerAddress{"127.0.0.1", server.Port()};
    net::SetTickPeriodMs(kTestDrivenTickMs);
    ASSERT_TRUE(net::StartNetworkThreadJoinable());
    ASSERT_TRUE(WaitUntil([] { return net::NetworkThreadPhase() == net::ThreadPhase::Running; }, wait, step, pause));
}

// Joins the network thread, stops the server and takes the hook and the address
// back; the server's log goes to stderr when showLog is set or KORVANE_SHOW_SERVER_LOG is.
inline void StopServerAndClient(ServerProcess& server, bool showLog) {
    EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
    server.Stop();
    net::SetDispatchHook(nullptr);
    net::ConfiguredServer() = net::ServerAddress{};
    if ((showLog || std::getenv("KORVANE_SHOW_SERVER_LOG")) && server.Port() != 0) {
        std::fprintf(stderr, "---- server log ----\n%s\n", server.LogText().c_str());
    }
}

}  // namespace playtest
