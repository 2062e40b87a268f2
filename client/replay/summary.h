// What a replay file says about its session, for the Replays list: its date and table,
// the rounds played, the player's net eCoins, and why a file plays only in part or not
// at all, in a few words a row can show.
#pragma once

#include <cstdint>
#include <string>

#include "replay/format.h"

namespace replay {

struct SessionSummary {
    std::string path;                 // the file
    std::int64_t startedAt = 0;       // from the header (Unix seconds)
    std::string tableType;            // from the header
    int rounds = 0;                   // round results received
    std::int64_t netECoins = 0;       // last own balance minus the first
    bool playable = false;            // the file has a header: it plays, up to any break
    std::string reason;               // what is wrong in a few words ("damaged at byte 1,234"), "" when whole
    std::string problem;              // the reader's whole message, "" when the file is whole
    bool read = false;                // parsed (until then the row says it is being read)
    std::uint64_t size = 0;           // file size and time at the scan that parsed it
    std::int64_t mtime = 0;
};

// What a file says about its session.
SessionSummary Summarise(const ReplayFile& file);

// Reads path and summarises it (path, size and time are the caller's).
SessionSummary ReadSummary(const std::string& path);

// A reader's problem in a few words: "not a replay", "made by a newer version",
// "empty file", "cannot be read", or "damaged at byte 1,234"; "" for a whole file.
std::string ReasonOf(const ReplayFile& file);

// A count with thousands separators: 1234567 -> "1,234,567".
std::string WithThousands(std::uint64_t n);

}  // namespace replay
