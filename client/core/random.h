// The client's own random draws that a replay must draw again: the jitter of a play
// banner and the wobble of an emoji floater. One generator, seeded when a table
// session starts (the recorder writes the seed into the file) and again by playback
// from that seed, so a replay draws the same numbers in the same order. A plain value:
// playback keeps copies of it with its snapshots of the table.
#pragma once

#include <cstdint>

namespace core {

class SessionRandom {
public:
    // Starts the sequence of a session (seed 0 is taken as 1: the generator has no 0 state).
    void Seed(std::uint32_t seed);

    // The next number of the sequence, 0 .. 2^31 - 2.
    std::uint32_t Next();

    friend bool operator==(const SessionRandom&, const SessionRandom&) = default;

private:
    std::uint32_t state_ = 1;   // the multiplicative generator's last value, 1 .. 2^31 - 2
};

// The client's generator for table sessions; the main thread's, like the table.
SessionRandom& TableRandom();

}  // namespace core
