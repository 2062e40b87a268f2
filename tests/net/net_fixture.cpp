/*
 * Provides the network tests' shared helpers: a recording dispatcher kept in one static log,
 * polling waits that drain the inbox as the main thread, frame builders, and the two fixtures.
 * ReceiveTest installs the fake clock, resets client state and routes drained frames to the
 * recorder. NetworkTest adds a fake server as the client's target and a tick period that never
 * fires, so ticks come only from Tick and Connect. Teardown undoes setup in reverse: the thread
 * stops before the server is destroyed, and the clock is removed last.
 */
#include "net_fixture.h"

#include "shell/reset.h"
#include "wire/frame.h"

namespace nettest {

// One log for the whole process; the fixtures reset it under Locked at each setup and teardown.
DispatchLog& Dispatches() {
    static DispatchLog log;
    return log;
}

// The frame is copied because the pointer is only read during this call; it is appended before
// onFrame runs, so the hook sees it already counted.
void RecordDispatch(std::uint8_t opcode, const std::uint8_t* frame, std::size_t length) {
    Dispatched d;
    d.opcode = opcode;
    d.bytes.assign(frame, frame + length);
    DispatchLog& log = Dispatches();
    log.frames.push_back(d);
    if (log.onFrame) log.onFrame(d);
}

// Draining before the first check lets already queued events count; on timeout pred is asked once
// more, so a change at the last moment still passes.
bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    testsupport::DrainNetwork();
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return pred();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        testsupport::DrainNetwork();
    }
    return true;
}

// The vector is zero-filled to length, the writer fills the header, and the payload starts at
// kShortHeaderSize. Any bytes left over stay zero. A length too short for the header and payload
// fails the test's expectations, but a frame is still returned.
std::vector<std::uint8_t> ShortFrame(std::uint8_t opcode, std::uint8_t subCode, std::size_t length,
                                     std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> f(length);
    wire::FrameWriter w(wire::FrameKind::Short, opcode, subCode, f.data(), f.size());
    EXPECT_TRUE(w.Ok());
    EXPECT_TRUE(w.Bytes(wire::kShortHeaderSize, payload.data(), payload.size()));
    return f;
}

std::vector<std::uint8_t> LongFrame(std::uint8_t opcode, std::uint8_t subCode, std::size_t length,
                                    std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> f(length);
    wire::FrameWriter w(wire::FrameKind::Long, opcode, subCode, f.data(), f.size());
    EXPECT_TRUE(w.Ok());
    EXPECT_TRUE(w.Bytes(wire::kLongHeaderSize, payload.data(), payload.size()));
    return f;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- ReceiveTest -------------------------------------------------------------------------

void ReceiveTest::SetUp() {
    platform::InstallFakeClock(&clock);
    shell::ResetClientState();
    Locked([] {
        Dispatches() = DispatchLog{};
        return 0;
    });
    // From here drained frames go to RecordDispatch instead of the handlers; tests that need the
    // real handlers set the hook to nullptr.
    net::SetDispatchHook(&RecordDispatch);
}

void ReceiveTest::TearDown() {
    shell::ResetClientState();
    Locked([] {
        Dispatches() = DispatchLog{};
        return 0;
    });
    platform::InstallFakeClock(nullptr);
}

// ---- NetworkTest -------------------------------------------------------------------------

void NetworkTest::SetUp() {
    ReceiveTest::SetUp();
    server = std::make_unique<testsupport::FakeServer>();
    net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", server->Port()};
    // At an hour per period the timer never fires on its own during a test.
    net::SetTickPeriodMs(kManualTickPeriodMs);
}

void NetworkTest::TearDown() {
    // The thread must be stopped before the server it talks to is destroyed; a nonzero result
    // fails the test.
    EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
    server.reset();
    net::ConfiguredServer() = net::ServerAddress{};
    ReceiveTest::TearDown();
}

void NetworkTest::StartThread() {
    ASSERT_TRUE(net::StartNetworkThreadJoinable());
    ASSERT_TRUE(WaitFor([] { return net::NetworkThreadPhase() == net::ThreadPhase::Running; }));
}

void NetworkTest::Tick() {
    const std::uint64_t before = net::CompletedTicks();
    net::RunTickNow();
    // The count only grows as ticks finish, so any rise after RunTickNow proves a tick ran to its
    // end.
    ASSERT_TRUE(WaitFor([&] { return net::CompletedTicks() > before; })) << "the tick did not run";
}

void NetworkTest::Connect() {
    if (net::NetworkThreadPhase() != net::ThreadPhase::Running) StartThread();
    // The first attempt comes as the loop starts and a lost connection is tried again
    // by itself; when the next attempt is not due yet, the clock is stepped to exactly
    // when it is, and the timer looks.
    const bool connected = WaitFor([&] {
        struct View {
            bool connected, idle;
            std::uint64_t due;
        };
        const View v = Locked([] {
            const net::NetState& n = net::Net();
            return View{n.Link.phase == net::LinkPhase::Connected,
                        n.Link.phase == net::LinkPhase::Idle && n.ServerConnection == nullptr, n.Link.nextAttemptAt};
        });
        if (v.connected) return true;
        // When idle, the clock jumps straight to the due time (now 1000, due 3000: advance 2000),
        // then a tick runs to make the attempt.
        if (v.idle) {
            const std::uint64_t now = platform::Ticks64();
            if (now < v.due) clock.AdvanceMs(v.due - now);
            net::RunTickNow();
        }
        return false;
    });
    ASSERT_TRUE(connected) << "the client did not connect";
    // The fake server sees it too (its own thread accepts a moment later).
    const auto [port, connects] = Locked([] {
        return std::make_pair(net::ConfiguredServer().port, net::Net().Link.connects);
    });
    // Only when the client still targets the fake server does its accept count have to reach the
    // client's count of connects.
    if (port == server->Port()) {
        ASSERT_TRUE(server->WaitForConnections(connects)) << "the server saw no connection";
    }
}

void NetworkTest::WaitDisconnected() {
    ASSERT_TRUE(WaitFor([&] { return !HasConnection(); })) << "the client kept its connection";
}

}  // namespace nettest
