// The receive loop fed directly (no socket): which frames reach the dispatcher,
// with which bytes, and when, for every way the bytes can be cut into reads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/receive.h"
#include "net_fixture.h"
#include "shell/screen_state.h"

namespace nettest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Passes bytes[from, to) to net::ReceiveBytes as one read, so a test can cut a stream anywhere;
// Feed(frame, 0, 7) hands over the first 7 bytes and Feed(frame, 7) the rest, whatever the frame's
// length.
net::ReceiveOutcome Feed(const Bytes& bytes, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    // The SIZE_MAX default, and any end past the data, become the data's end, so the last piece of
    // a fixed-step loop may be shorter than the step.
    if (to > bytes.size()) to = bytes.size();
    return net::ReceiveBytes(bytes.data() + from, to - from);
}

// A mixed stream: short and long frames of several sizes, each with a payload
// that tells it apart.
Bytes MixedStream(std::vector<Bytes>* frames) {
    // Six frames of 7, 8, 32, 36, 25 and 28 bytes, 136 in all; the third argument of ShortFrame
    // and LongFrame is the frame's whole length, as the twenty-byte test checks against the length
    // bytes.
    std::vector<Bytes> f = {
        ShortFrame(0xF2, 0x01, 7),
        ShortFrame(0xF1, 0x01, 8, {9}),
        LongFrame(0xF4, 0x01, 32, {0, 0, 0, 1, 2, 3, 4}),
        ShortFrame(0xF2, 0x09, 36, {1}),
        LongFrame(0xF4, 0x02, 25, {7}),
        ShortFrame(0xF3, 0x0B, 28, {'a', 'b', 'c'}),
    };
    // A null pointer skips the copy for callers that need only the concatenated stream.
    if (frames) *frames = f;
    Bytes all;
    for (const Bytes& b : f) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Copies the recorded frames' bytes inside Locked, in dispatch order, so a test can compare whole
// frames with one EXPECT_EQ.
std::vector<Bytes> DispatchedBytes() {
    return Locked([] {
        std::vector<Bytes> out;
        for (const Dispatched& d : Dispatches().frames) out.push_back(d.bytes);
        return out;
    });
}

// Both frames, 8 and 32 bytes, come in a single 40-byte read; the opcode and bytes of each are
// checked in order.
TEST_F(ReceiveTest, TwoFramesInOneReadAreBothDispatchedInOrderInThatRead) {
    const Bytes a = ShortFrame(0xF2, 0x04, 8, {3});
    const Bytes b = LongFrame(0xF4, 0x01, 32, {0, 0, 0, 5});
    EXPECT_EQ(Feed(Concat({a, b})), net::ReceiveOutcome::Ok);
    const auto got = Locked([] { return Dispatches().frames; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].opcode, 0xF2);
    EXPECT_EQ(got[0].bytes, a);
    EXPECT_EQ(got[1].opcode, 0xF4);
    EXPECT_EQ(got[1].bytes, b);
    // Fill is what the receive buffer still holds; zero means both frames were consumed and
    // nothing waits for more bytes.
    EXPECT_EQ(net::Receive().Fill, 0u);
}

// Both frame kinds say "20 bytes" with their length bytes in opposite orders.
struct SplitCase {
    // Printed by PrintTo and used as the instance's test name.
    const char* name;
    Bytes frame;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its bytes in failure messages.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTest : public ReceiveTest, public ::testing::WithParamInterface<SplitCase> {};

// Every cut is tried on the same fixture; each round starts from an empty buffer only because the
// round before ended with Fill at zero, so one failure can make the following rounds fail too.
TEST_P(SplitTest, FrameCutAnywhereIsDispatchedOnceWhenItsLastByteArrives) {
    const Bytes& frame = GetParam().frame;
    // Cut 0 and cut == size would each be one whole read, which other tests cover.
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        const std::size_t before = DispatchedCount();
        ASSERT_EQ(Feed(frame, 0, cut), net::ReceiveOutcome::Ok);
        EXPECT_EQ(DispatchedCount(), before) << "a partial frame was dispatched";
        // The bytes before the cut are kept in the buffer, none dropped and none dispatched.
        EXPECT_EQ(net::Receive().Fill, cut);
        ASSERT_EQ(Feed(frame, cut), net::ReceiveOutcome::Ok);
        ASSERT_EQ(DispatchedCount(), before + 1);
        EXPECT_EQ(DispatchedBytes().back(), frame);
        EXPECT_EQ(net::Receive().Fill, 0u) << "a frame ending with the read leaves the buffer empty";
    }
}

// Both cases are 20-byte frames with the same five payload bytes, one of each kind.
INSTANTIATE_TEST_SUITE_P(
    BothKinds, SplitTest,
    ::testing::Values(SplitCase{"short_0x14_0x00", ShortFrame(0xF1, 0x04, 20, {1, 2, 3, 4, 5})},
                      SplitCase{"long_0x00_0x14", LongFrame(0xF4, 0x02, 20, {1, 2, 3, 4, 5})}),
    [](const auto& info) { return std::string(info.param.name); });

// 20 is 0x14: a short frame stores it at bytes 2 and 3, low byte first, a long frame at bytes 1
// and 2, high byte first. Reading either pair the other way round gives 0x1400, 5120, and the
// frame would wait instead of completing at its 20th byte.
TEST_F(ReceiveTest, TwentyByteFramesOfBothKindsHaveTheirLengthBytesInOppositeOrders) {
    const Bytes shortFrame = ShortFrame(0xF1, 0x04, 20);
    const Bytes longFrame = LongFrame(0xF4, 0x02, 20);
    EXPECT_EQ(shortFrame[2], 0x14);
    EXPECT_EQ(shortFrame[3], 0x00);
    EXPECT_EQ(longFrame[1], 0x00);
    EXPECT_EQ(longFrame[2], 0x14);
    // 19 bytes of each wait; the 20th completes it.
    for (const Bytes* f : {&shortFrame, &longFrame}) {
        const std::size_t before = DispatchedCount();
        Feed(*f, 0, 19);
        EXPECT_EQ(DispatchedCount(), before);
        Feed(*f, 19);
        EXPECT_EQ(DispatchedCount(), before + 1);
    }
}

TEST_F(ReceiveTest, TooFewBytesToKnowTheLengthDispatchNothing) {
    // Three bytes of a C1 frame, four of a C2 frame.
    const Bytes shortFrame = ShortFrame(0xF2, 0x01, 7);
    const Bytes longFrame = LongFrame(0xF4, 0x01, 32);
    // Three bytes end before byte 3, where a short frame's high length byte sits, so the buffer
    // keeps them and dispatches nothing.
    EXPECT_EQ(Feed(shortFrame, 0, 3), net::ReceiveOutcome::Ok);
    EXPECT_EQ(net::Receive().Fill, 3u);
    EXPECT_EQ(DispatchedCount(), 0u);
    // Starts the long frame from an empty buffer, then installs RecordDispatch again so its
    // dispatches are still recorded.
    net::ResetReceiveState();
    net::SetDispatchHook(&RecordDispatch);
    // Four bytes of a 32-byte long frame are kept whole and nothing is dispatched.
    EXPECT_EQ(Feed(longFrame, 0, 4), net::ReceiveOutcome::Ok);
    EXPECT_EQ(net::Receive().Fill, 4u);
    EXPECT_EQ(DispatchedCount(), 0u);
}

// Each piece size feeds the 136-byte mixed stream in fixed steps; with 13 the reads start at 0,
// 13, ... 130, and the last holds 6 bytes. Clearing the records each round compares every round
// with the full frame list on its own.
TEST_F(ReceiveTest, AnyCuttingOfAStreamDispatchesTheSameFramesAsOneRead) {
    std::vector<Bytes> frames;
    const Bytes stream = MixedStream(&frames);
    // Piece sizes 1..13 cover cuts through every header field of both kinds.
    for (std::size_t piece = 1; piece <= 13; ++piece) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        Locked([] {
            Dispatches().frames.clear();
            return 0;
        });
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_EQ(Feed(stream, at, at + piece), net::ReceiveOutcome::Ok);
        }
        // Equal vectors mean the same number of frames, in the same order, byte for byte.
        EXPECT_EQ(DispatchedBytes(), frames);
        EXPECT_EQ(net::Receive().Fill, 0u);
    }
}

TEST_F(ReceiveTest, MoreBytesThanTheBufferHoldsAreAllDispatchedInOrder) {
    // Three buffers' worth of 12-byte frames in one read, numbered.
    Bytes stream;
    // kReceiveBufferSize / 12 frames fill one buffer; three times that plus 5 goes past three
    // buffers.
    const std::size_t count = 3 * net::kReceiveBufferSize / 12 + 5;
    for (std::size_t i = 0; i < count; ++i) {
        // The frame number goes in payload bytes 1 and 2, which are frame bytes 8 and 9 behind the
        // 7-byte short header, low byte first.
        const Bytes f = ShortFrame(0xF1, 0x04, 12, {0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
        stream.insert(stream.end(), f.begin(), f.end());
    }
    ASSERT_EQ(Feed(stream), net::ReceiveOutcome::Ok);
    const auto got = DispatchedBytes();
    ASSERT_EQ(got.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // Rebuilds the number: frame 300 has 0x2C at byte 8 and 0x01 at byte 9. The 0xFFFF mask
        // matches the two bytes stored.
        ASSERT_EQ(got[i][8] | got[i][9] << 8, static_cast<int>(i & 0xFFFF)) << "frame " << i;
    }
    EXPECT_EQ(net::Receive().Fill, 0u);
}

TEST_F(ReceiveTest, AFrameAsLongAsTheBufferIsReceivedWhole) {
    // A frame exactly kReceiveBufferSize long; the 0x5A last byte makes any copy that lost or
    // shifted its end differ from big.
    Bytes big = LongFrame(0xF4, 0x01, net::kReceiveBufferSize);
    big.back() = 0x5A;
    const Bytes next = ShortFrame(0xF2, 0x01, 7);
    // Behind a small frame, so the big one has to be moved to the front of the
    // buffer before its last bytes fit.
    ASSERT_EQ(Feed(Concat({next, big, next})), net::ReceiveOutcome::Ok);
    const auto got = DispatchedBytes();
    ASSERT_EQ(got.size(), 3u);
    // The big frame sits between two 7-byte frames and must come out unchanged.
    EXPECT_EQ(got[1], big);
    EXPECT_EQ(net::Receive().Fill, 0u);
}

// ---- Streams that cannot be framed ------------------------------------------------------

struct UnframeableCase {
    const char* name;
    Bytes bytes;
    std::size_t framesBefore;   // valid frames ahead of the bad bytes
};
// Prints the case's name in failure messages, as for SplitCase.
void PrintTo(const UnframeableCase& c, std::ostream* os) { *os << c.name; }

class UnframeableTest : public ReceiveTest, public ::testing::WithParamInterface<UnframeableCase> {};

TEST_P(UnframeableTest, LosesTheConnectionEmptiesTheBufferAndShowsScreenOne) {
    Locked([] {
        // Starting from home gives PreviousState a known value to check after the refusal.
        shell::ChangeScreen(core::kScreenHome);
        return 0;
    });
    // Only the first framesBefore frames are dispatched; the bad bytes end the read with
    // Unframeable.
    EXPECT_EQ(Feed(GetParam().bytes), net::ReceiveOutcome::Unframeable);
    EXPECT_EQ(DispatchedCount(), GetParam().framesBefore);
    EXPECT_EQ(net::Receive().Fill, 0u);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenConnecting);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenHome);
    // What comes next starts from an empty buffer.
    const Bytes f = ShortFrame(0xF2, 0x04, 8, {2});
    EXPECT_EQ(Feed(f), net::ReceiveOutcome::Ok);
    ASSERT_EQ(DispatchedCount(), GetParam().framesBefore + 1);
    EXPECT_EQ(DispatchedBytes().back(), f);
}

// Takes the frame by value, writes each (index, value) pair in order and returns the copy, so one
// valid frame yields a bad variant per case.
Bytes WithBytes(Bytes frame, std::initializer_list<std::pair<std::size_t, std::uint8_t>> edits) {
    for (auto [at, value] : edits) frame[at] = value;
    return frame;
}

// Short lengths are edited at byte 2 (low) and 3 (high), long lengths at byte 1 (high) and 2
// (low): 32769 is 0x8001, written 0x01, 0x80 in a short frame and 0x80, 0x01 in a long one.
// Lengths 6 and 4 fall below the shortest frames built, 7 and 5 bytes; first_byte_C3 shows a
// single byte is enough to refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnframeableTest,
    ::testing::Values(
        UnframeableCase{"first_byte_zero", Bytes{0x00, 0x00, 0x08, 0x00, 0xF2, 0x00, 0x01, 0x00}, 0},
        UnframeableCase{"first_byte_C3", Bytes{0xC3}, 0},
        UnframeableCase{"bad_byte_after_a_good_frame", Concat({ShortFrame(0xF2, 0x01, 7), Bytes{0x7F}}), 1},
        UnframeableCase{"short_length_6", WithBytes(ShortFrame(0xF2, 0x01, 7), {{2, 6}}), 0},
        UnframeableCase{"short_length_0", WithBytes(ShortFrame(0xF2, 0x01, 7), {{2, 0}}), 0},
        UnframeableCase{"long_length_4", WithBytes(LongFrame(0xF4, 0x01, 5), {{2, 4}}), 0},
        UnframeableCase{"long_length_0", WithBytes(LongFrame(0xF4, 0x01, 5), {{2, 0}}), 0},
        UnframeableCase{"short_length_32769", WithBytes(ShortFrame(0xF2, 0x01, 7), {{2, 0x01}, {3, 0x80}}), 0},
        UnframeableCase{"long_length_32769", WithBytes(LongFrame(0xF4, 0x01, 5), {{1, 0x80}, {2, 0x01}}), 0},
        UnframeableCase{"long_length_65535", WithBytes(LongFrame(0xF4, 0x01, 5), {{1, 0xFF}, {2, 0xFF}}), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiveTest, ALengthBeyondTheBufferIsRefusedBeforeItsBytesArrive) {
    // Only the header has come; waiting for 40000 bytes would wait forever.
    const Bytes header = WithBytes(LongFrame(0xF4, 0x01, 5), {{1, 0x9C}, {2, 0x40}});
    EXPECT_EQ(Feed(header), net::ReceiveOutcome::Unframeable);
    // Fill is zero right after the 5-byte header: the length alone ends the stream.
    EXPECT_EQ(net::Receive().Fill, 0u);
}

// ---- A handler that drops the connection ------------------------------------------------

TEST_F(ReceiveTest, AHandlerDropStopsTheLoopAndEmptiesTheBuffer) {
    const Bytes before = ShortFrame(0xF2, 0x04, 8, {1});
    const Bytes drop = ShortFrame(0xF2, 0x09, 36, {4});
    const Bytes after = ShortFrame(0xF2, 0x04, 8, {2});
    // A 35-byte frame of which only the first 10 bytes are fed, behind the three whole frames.
    const Bytes partial = ShortFrame(0xF1, 0x00, 35);
    Locked([&] {
        // Byte 6 of a short frame holds ShortFrame's second argument, so only drop, with 0x09
        // there, calls DropConnection.
        Dispatches().onFrame = [](const Dispatched& d) {
            if (d.bytes[6] == 0x09) net::DropConnection();
        };
        shell::ChangeScreen(core::kScreenHome);
        return 0;
    });
    // Clears must grow, showing the buffer was emptied by a clear and not just by consuming
    // frames.
    const std::uint64_t clears = net::Receive().Clears;
    const Bytes stream = Concat({before, drop, after, Bytes(partial.begin(), partial.begin() + 10)});
    EXPECT_EQ(Feed(stream), net::ReceiveOutcome::ConnectionDropped);
    // after, though it came in the same read, is never dispatched: the loop stops right after the
    // frame whose handler dropped.
    EXPECT_EQ(DispatchedBytes(), (std::vector<Bytes>{before, drop}));
    EXPECT_EQ(net::Receive().Fill, 0u);
    EXPECT_GT(net::Receive().Clears, clears);
    // The drop alone changes no screen; the server's next answers decide it.
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    // The next bytes are not joined to the dropped partial frame.
    EXPECT_EQ(Feed(after), net::ReceiveOutcome::Ok);
    // The last record is after alone, 8 bytes, not a frame built on the old 10 partial bytes.
    EXPECT_EQ(DispatchedBytes().back(), after);
    EXPECT_EQ(net::Receive().Fill, 0u);
}

}  // namespace
}  // namespace nettest
