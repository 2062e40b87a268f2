// The network thread's hand-over: frames and link events are queued for the main
// thread, which alone runs the handlers; a queue nobody drains costs the connection.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/screen.h"
#include "net/inbox.h"
#include "net/send.h"
#include "net_fixture.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace nettest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Waits for the network thread without doing the main thread's work.
template <typename Pred>
bool WaitWithoutDraining(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kDefaultWait;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Connected() {
    std::lock_guard<std::recursive_mutex> lock(net::LinkLock());
    return net::Net().ServerConnection != nullptr;
}

// A frame that arrives while the main loop sleeps ends the sleep at once, and its
// handler runs on the thread that drains the inbox, not before.
TEST_F(NetworkTest, AFrameEndsTheMainLoopsSleepAndIsHandledOnlyByTheDrainingThread) {
    std::vector<std::thread::id> handledOn;
    Locked([&] {
        Dispatches().onFrame = [&](const Dispatched&) { handledOn.push_back(std::this_thread::get_id()); };
        return 0;
    });
    Connect();
    testsupport::DrainNetwork();
    platform::SleepMs(1);   // the wakes of the connection's news
    ASSERT_TRUE(platform::SleepMs(1)) << "a wake nobody asked for";
    const std::size_t before = DispatchedCount();

    ASSERT_TRUE(server->Send(ShortFrame(0xF2, 0x00, 16, {0, 8, 'h', 'i'})));
    ASSERT_TRUE(WaitWithoutDraining([] { return net::InboxSize() == 1; }));
    EXPECT_FALSE(platform::SleepMs(1000)) << "the frame waited for the frame's sleep";
    EXPECT_EQ(Dispatches().frames.size(), before) << "a handler ran before the main thread drained";

    EXPECT_EQ(net::DrainInbox(), 1u);
    ASSERT_EQ(Dispatches().frames.size(), before + 1);
    ASSERT_FALSE(handledOn.empty());
    for (const std::thread::id& id : handledOn) EXPECT_EQ(id, std::this_thread::get_id());
}

// The login goes out when the main thread learns the connection is up: the link
// event comes before any frame of the connection, and the login sender runs on the
// draining thread.
TEST_F(NetworkTest, TheLoginGoesOutFromTheMainThreadBeforeAnyFrameIsHandled) {
    static std::thread::id loginOn;
    static std::size_t framesAtLogin = 0;
    loginOn = std::thread::id{};
    net::SetLoginSender([] {
        loginOn = std::this_thread::get_id();
        framesAtLogin = Dispatches().frames.size();
        net::SendReport();
    });
    StartThread();
    ASSERT_TRUE(server->WaitForConnection());
    ASSERT_TRUE(server->Send(ShortFrame(0xF2, 0x04, 8, {1})));
    ASSERT_TRUE(server->WaitForFrame(testsupport::IsPacket(0xF2, 0x02)));
    ASSERT_TRUE(WaitFor([] { return Dispatches().frames.size() == 1; }));
    EXPECT_EQ(loginOn, std::this_thread::get_id());
    EXPECT_EQ(framesAtLogin, 0u);
    net::SetLoginSender(nullptr);
}

// A main thread that stops draining does not make the client hold the server's bytes
// without bound: past the queue's bound the connection is dropped, with a log line,
// and the connecting screen is shown once the main thread looks again.
TEST_F(NetworkTest, AnInboxNobodyDrainsDropsTheConnection) {
    std::mutex linesLock;   // the network thread writes its lines
    std::vector<std::string> lines;
    platform::SetLogHook([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(linesLock);
        lines.push_back(text);
    });
    Connect();
    testsupport::DrainNetwork();
    const Bytes one = ShortFrame(0xF2, 0x04, 8, {1});
    Bytes flood;
    for (std::size_t i = 0; i < net::kInboxMaxItems + 10; ++i) flood.insert(flood.end(), one.begin(), one.end());
    const std::size_t before = DispatchedCount();
    ASSERT_TRUE(server->Send(flood));
    ASSERT_TRUE(WaitWithoutDraining([] { return !Connected(); })) << "the queue grew past its bound";
    EXPECT_LE(net::InboxSize(), net::kInboxMaxItems + 1);
    platform::SetLogHook(nullptr);
    {
        // Held only to read: the network thread logs with LinkLock held, which the
        // reads below take.
        std::lock_guard<std::mutex> lock(linesLock);
        bool said = false;
        for (const std::string& l : lines) said = said || l.find("frames waiting") != std::string::npos;
        EXPECT_TRUE(said) << "no log line says why the connection went";
    }
    // What came before the bound is handled, as frames before any loss are; then the
    // connecting screen.
    testsupport::DrainNetwork();
    EXPECT_EQ(DispatchedCount(), before + net::kInboxMaxItems);
    EXPECT_EQ(Screen(), core::kScreenConnecting);
}

}  // namespace
}  // namespace nettest
