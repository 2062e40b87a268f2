// Frames through the real socket and read callback: batching, splits, streams
// that cannot be framed, handlers that reply or drop the connection.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/receive.h"
#include "net/send.h"
#include "net/inbox.h"
#include "net_fixture.h"
#include "shell/screen_state.h"

namespace nettest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::IsPacket;

// Snapshot of the recorded frames' bytes in dispatch order, read inside Locked.
std::vector<Bytes> DispatchedBytes() {
    return Locked([] {
        std::vector<Bytes> out;
        for (const Dispatched& d : Dispatches().frames) out.push_back(d.bytes);
        return out;
    });
}

// Polls through WaitFor until at least count frames are recorded; >= keeps an extra dispatch from
// turning into a wait until timeout. Returns WaitFor's result.
bool WaitForDispatched(std::size_t count) {
    return WaitFor([&] { return Locked([] { return Dispatches().frames.size(); }) >= count; });
}

TEST_F(NetworkTest, TwoFramesSentTogetherAreDispatchedInOrder) {
    Connect();
    const Bytes a = ShortFrame(0xF2, 0x04, 8, {3});
    const Bytes b = LongFrame(0xF4, 0x02, 25, {1, 0, 0, 9});
    // The two frames, 8 and 25 bytes, go out in one server send; TCP may still deliver them in one
    // read or several.
    ASSERT_TRUE(server->Send(Concat({a, b})));
    ASSERT_TRUE(WaitForDispatched(2));
    const auto got = Locked([] { return Dispatches().frames; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].opcode, 0xF2);
    EXPECT_EQ(got[0].bytes, a);
    EXPECT_EQ(got[1].opcode, 0xF4);
    EXPECT_EQ(got[1].bytes, b);
    // Nothing is left in the buffer after both frames.
    EXPECT_EQ(Fill(), 0u);
}

struct SocketSplitCase {
    const char* name;
    Bytes frame;
};
void PrintTo(const SocketSplitCase& c, std::ostream* os) { *os << c.name; }

class SocketSplitTest : public NetworkTest, public ::testing::WithParamInterface<SocketSplitCase> {};

TEST_P(SocketSplitTest, AFrameInTwoPiecesIsDispatchedOnceWhenTheSecondArrives) {
    Connect();
    const Bytes& frame = GetParam().frame;
    // Every cut on one connection; each round relies on the round before leaving Fill at zero.
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        const std::size_t before = DispatchedCount();
        ASSERT_TRUE(server->Send(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut))));
        // The first piece is in the buffer and nothing went to the dispatcher.
        ASSERT_TRUE(WaitFor([&] { return Fill() == cut; }));
        EXPECT_EQ(DispatchedCount(), before);
        ASSERT_TRUE(server->Send(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end())));
        ASSERT_TRUE(WaitForDispatched(before + 1));
        EXPECT_EQ(DispatchedCount(), before + 1);
        EXPECT_EQ(DispatchedBytes().back(), frame);
        EXPECT_EQ(Fill(), 0u);
    }
}

// A 12-byte short frame and a 32-byte long frame, each cut at every position.
INSTANTIATE_TEST_SUITE_P(BothKinds, SocketSplitTest,
                         ::testing::Values(SocketSplitCase{"short", ShortFrame(0xF1, 0x07, 12, {0, 1, 2, 3, 4})},
                                           SocketSplitCase{"long", LongFrame(0xF4, 0x01, 32, {0, 0, 0, 7, 7, 7})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkTest, ABurstLargerThanTheBufferIsReadInOneCallbackRun) {
    Connect();
    Bytes stream;
    // 9000 × 20 is 180000 bytes.
    const std::size_t count = 9000;   // 9000 x 20 bytes: more than five buffers
    for (std::size_t i = 0; i < count; ++i) {
        // The frame number sits low byte first at frame bytes 5 and 6, right after the 5-byte long
        // header; 8999 fits in two bytes, so the check needs no mask.
        const Bytes f = LongFrame(0xF4, 0x01, 20, {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
        stream.insert(stream.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(server->Send(stream));
    ASSERT_TRUE(WaitForDispatched(count));
    const auto got = DispatchedBytes();
    ASSERT_EQ(got.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // Frame 1000, for example, carries 0xE8 at byte 5 and 0x03 at byte 6.
        ASSERT_EQ(got[i][5] | got[i][6] << 8, static_cast<int>(i)) << "frame " << i << " out of order";
    }
    EXPECT_EQ(Fill(), 0u);
}

TEST_F(NetworkTest, BytesBeyondTheFreeSpaceAreReadInTheSameCallback) {
    Connect();
    // The buffer holds most of a frame of the buffer's size; the rest of it and a
    // small frame arrive together, more than the free space. Nothing else comes,
    // so the small frame is dispatched only if the callback reads again.
    const Bytes big = LongFrame(0xF4, 0x01, net::kReceiveBufferSize, {1});
    const Bytes small = ShortFrame(0xF2, 0x04, 8, {6});
    // After the first send the buffer holds kReceiveBufferSize - 100 bytes and has 100 free; rest
    // is the last 100 bytes of big plus the 8-byte small frame, 108 bytes, so at least 8 are left
    // for a second read.
    const std::size_t first = net::kReceiveBufferSize - 100;
    ASSERT_TRUE(server->Send(Bytes(big.begin(), big.begin() + static_cast<std::ptrdiff_t>(first))));
    // Fill reaching first shows the first part was read before rest is sent.
    ASSERT_TRUE(WaitFor([&] { return Fill() == first; }));
    Bytes rest(big.begin() + static_cast<std::ptrdiff_t>(first), big.end());
    rest.insert(rest.end(), small.begin(), small.end());
    ASSERT_TRUE(server->Send(rest));
    ASSERT_TRUE(WaitForDispatched(2)) << "the small frame waited for bytes that never come";
    // big must be rebuilt whole from both sends and small must follow it.
    EXPECT_EQ(DispatchedBytes(), (std::vector<Bytes>{big, small}));
    EXPECT_EQ(Fill(), 0u);
}

// ---- Handlers on the main thread ---------------------------------------------------------

// Replies from handlers (run as the inbox is drained) and the main thread's own sends
// go out whole while the network thread reads and writes its keepalives.
TEST_F(NetworkTest, HandlerRepliesAndMainThreadSendsGoOutWholeWhileTheThreadReads) {
    Connect();
    Locked([] {
        // Each dispatched frame makes the handler send one report; the EXPECT_TRUE inside checks
        // each reply was accepted.
        Dispatches().onFrame = [](const Dispatched&) { EXPECT_TRUE(net::SendReport()); };
        return 0;
    });
    constexpr std::size_t kFrames = 200;      // frames the server sends, one reply each
    constexpr std::size_t kMainSends = 300;   // sends from this thread meanwhile
    // The feeder sends 200 frames on its own thread while this thread sends 300 discards, so
    // handler replies and main-thread sends overlap in time.
    std::thread feeder([&] {
        for (std::size_t i = 0; i < kFrames; ++i) server->Send(ShortFrame(0xF2, 0x0B, 8, {1}));
    });
    std::size_t sent = 0;
    for (std::size_t i = 0; i < kMainSends; ++i) sent += net::SendDiscard(core::Card{1, 5}) ? 1 : 0;
    feeder.join();
    // Every main-thread send returned true.
    EXPECT_EQ(sent, kMainSends);
    EXPECT_TRUE(server->WaitForFrames(IsPacket(0xF2, 0x02), kFrames)) << "replies from the handler went missing; dispatched " << Dispatches().frames.size() << " inbox " << net::InboxSize();
    EXPECT_TRUE(server->WaitForFrames(IsPacket(0xF3, 0x01), kMainSends));
    // Bytes of two senders mixed inside one frame would leave the server a stream it cannot frame.
    EXPECT_FALSE(server->SawUnframeable()) << "sends from two threads interleaved inside a frame";
}

TEST_F(NetworkTest, AHandlerThatDropsTheConnectionStopsTheLoopAndTheNextTickReconnects) {
    Connect();
    Locked([] {
        // Only drop has 0x09 at byte 6 and payload 4 at byte 7.
        Dispatches().onFrame = [](const Dispatched& d) {
            if (d.bytes[6] == 0x09 && d.bytes[7] == 4) net::DropConnection();
        };
        // Waiting is set so the test can check that the drop left the screen alone.
        shell::ChangeScreen(core::kScreenWaiting);
        return 0;
    });
    const Bytes before = ShortFrame(0xF2, 0x04, 8, {1});
    const Bytes drop = ShortFrame(0xF2, 0x09, 36, {4});
    const Bytes after = ShortFrame(0xF2, 0x04, 8, {2});
    // The stream ends with three bytes that start a short frame of length 40, a partial frame that
    // must not outlive the drop.
    ASSERT_TRUE(server->Send(Concat({before, drop, after, Bytes{0xC1, 0, 40}})));
    // Connection 0, the first, must be closed by the client.
    ASSERT_TRUE(server->WaitForClientClose(0));
    ASSERT_TRUE(WaitForDispatched(2));
    WaitDisconnected();
    // after is never dispatched, and the partial bytes are gone from the buffer.
    EXPECT_EQ(DispatchedBytes(), (std::vector<Bytes>{before, drop}));
    EXPECT_EQ(Fill(), 0u);
    EXPECT_EQ(Screen(), core::kScreenWaiting);
    // On the new connection, fresh becomes the third recorded frame.
    Connect();
    const Bytes fresh = ShortFrame(0xF2, 0x04, 8, {3});
    ASSERT_TRUE(server->Send(fresh));
    ASSERT_TRUE(WaitForDispatched(3));
    EXPECT_EQ(DispatchedBytes().back(), fresh);
}

// ---- Streams the client cannot frame ------------------------------------------------------

struct BadStreamCase {
    const char* name;
    Bytes bytes;
    std::size_t framesBefore;   // valid frames ahead of the bad bytes
};
void PrintTo(const BadStreamCase& c, std::ostream* os) { *os << c.name; }

class BadStreamTest : public NetworkTest, public ::testing::WithParamInterface<BadStreamCase> {};

// Copy of the frame with each (index, value) pair written in order.
Bytes Patched(Bytes frame, std::initializer_list<std::pair<std::size_t, std::uint8_t>> edits) {
    for (auto [at, value] : edits) frame[at] = value;
    return frame;
}

// From the home screen, the bad bytes must make the client close connection 0; only the frames
// before them are dispatched, the buffer is emptied and the screen shows connecting.
TEST_P(BadStreamTest, DropsTheConnectionAndReconnectsWithAnEmptyBuffer) {
    Connect();
    Locked([] {
        shell::ChangeScreen(core::kScreenHome);
        return 0;
    });
    ASSERT_TRUE(server->Send(GetParam().bytes));
    ASSERT_TRUE(server->WaitForClientClose(0)) << "the client kept a stream it cannot frame";
    WaitDisconnected();
    EXPECT_EQ(DispatchedCount(), GetParam().framesBefore);
    EXPECT_EQ(Fill(), 0u);
    EXPECT_EQ(Screen(), core::kScreenConnecting);
    Connect();
    // A frame on the new connection arrives in two pieces; if anything of the old
    // stream were left in the buffer the pieces would not line up.
    const Bytes f = ShortFrame(0xF1, 0x04, 12, {1, 0x10, 0x20, 0x30, 0x40});
    // Three bytes stop before the short frame's high length byte, so Fill reads 3 only if the
    // buffer was empty when they arrived.
    ASSERT_TRUE(server->Send(Bytes(f.begin(), f.begin() + 3)));
    ASSERT_TRUE(WaitFor([&] { return Fill() == 3; }));
    ASSERT_TRUE(server->Send(Bytes(f.begin() + 3, f.end())));
    ASSERT_TRUE(WaitForDispatched(GetParam().framesBefore + 1));
    EXPECT_EQ(DispatchedBytes().back(), f);
    // The new connection, index 1, stays open after a frame the client could frame.
    EXPECT_TRUE(server->IsOpen(1));
}

// Length edits follow each layout: 0x9C40, 40000, at short bytes 2 (low) and 3 (high); 0x8001,
// 32769, at long bytes 1 (high) and 2 (low). Lengths 5 and 3 fall below the shortest frames built,
// 7 and 5 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStreamTest,
    ::testing::Values(
        BadStreamCase{"first_byte_not_a_marker", Bytes{0x42, 0, 8, 0, 0xF2, 0, 1, 0}, 0},
        BadStreamCase{"garbage_after_a_good_frame", Concat({ShortFrame(0xF2, 0x04, 8, {1}), Bytes{0xFF, 0xFF}}), 1},
        BadStreamCase{"short_length_below_header", Patched(ShortFrame(0xF2, 0x01, 7), {{2, 5}}), 0},
        BadStreamCase{"long_length_below_header", Patched(LongFrame(0xF4, 0x01, 5), {{2, 3}}), 0},
        BadStreamCase{"short_length_above_buffer", Patched(ShortFrame(0xF2, 0x01, 7), {{2, 0x40}, {3, 0x9C}}), 0},
        BadStreamCase{"long_length_above_buffer", Patched(LongFrame(0xF4, 0x01, 5), {{1, 0x80}, {2, 0x01}}), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkTest, APartialFrameOfALostConnectionIsNeverJoinedToTheNextOne) {
    Connect();
    // A 157-byte short frame of which only 60 bytes arrive before the server closes.
    const Bytes f = ShortFrame(0xF2, 0x0A, 157, {1, 2, 3});
    ASSERT_TRUE(server->Send(Bytes(f.begin(), f.begin() + 60)));
    ASSERT_TRUE(WaitFor([&] { return Fill() == 60; }));
    ASSERT_TRUE(server->CloseConnection());
    WaitDisconnected();
    // Losing the connection empties the buffer.
    EXPECT_EQ(Fill(), 0u);
    Connect();
    ASSERT_TRUE(server->Send(f));
    ASSERT_TRUE(WaitForDispatched(1));
    // The whole frame arrives again on the new connection and is dispatched once; the 60 old bytes
    // kept in front would have made its first 157 bytes a wrong frame.
    EXPECT_EQ(DispatchedBytes(), (std::vector<Bytes>{f}));
    EXPECT_EQ(Fill(), 0u);
}

}  // namespace
}  // namespace nettest
