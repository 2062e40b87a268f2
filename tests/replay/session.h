// A table session as the client at seat 0 receives it, made by the practice
// server's own table (game::TableGame) on a stepped clock: two bots and an idle
// player whom the server plays for after each turn's time. Real frames, real
// timing, no sockets, so a test or a benchmark gets one in milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replaytest {

struct TimedFrame {
    std::uint64_t atMs = 0;                 // since the session began
    std::vector<std::uint8_t> bytes;
};

// Frames for seat 0 over `rounds` rounds, ending with the table's close (which
// sends the player home) as the last frames.
std::vector<TimedFrame> MakeSession(int rounds, std::uint64_t seed = 7);

// The frame bytes of a session, each prefixed with nothing: the bytes the socket
// would carry, in order.
std::vector<std::uint8_t> StreamOf(const std::vector<TimedFrame>& frames);

}  // namespace replaytest
