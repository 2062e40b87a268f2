// The Replays screen: the recorded sessions, newest first, with the date, the
// table type, the rounds played and the player's net eCoins over the session;
// a row's button plays it (in a window of its own), another deletes it.
//
// The folder is scanned when the screen opens; a file is parsed only when it is new
// or its size or time changed since the last scan, and drawing reads the cached
// summaries, so a folder of 200 sessions costs nothing per frame beyond its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/format.h"

namespace gfx {
struct Sprite;
}

namespace replay {

inline constexpr std::int32_t kScreenReplays = 30;        // screen state of the list
inline constexpr std::uint8_t kActOpenReplays = 'q';      // home: open the list
inline constexpr std::uint8_t kActPlayReplay = 'r';       // a row: play it (the sprite's cardIndex is the row)
inline constexpr std::uint8_t kActDeleteReplay = 's';     // a row's delete button
inline constexpr std::uint8_t kActReplaysPage = 't';      // page buttons (cardIndex -1 back, +1 on)
inline constexpr std::size_t kRowsPerPage = 10;

struct SessionSummary {
    std::string path;                 // the file
    std::int64_t startedAt = 0;       // from the header (Unix seconds)
    std::string tableType;            // from the header
    int rounds = 0;                   // round results received
    std::int64_t netECoins = 0;       // last own balance minus the first
    std::string problem;              // the reader's message, "" when the file is whole
    std::uint64_t size = 0;           // file size and time at the scan that parsed it
    std::int64_t mtime = 0;
};

struct ReplayList {
    std::vector<SessionSummary> sessions;   // newest first
    std::size_t page = 0;                   // first row shown = page * kRowsPerPage
    std::uint64_t parses = 0;               // files parsed so far (the cache's misses)
};
ReplayList& List();

// What a file says about its session.
SessionSummary Summarise(const ReplayFile& file);

// Rescans folder (default: ReplaysFolder()), parsing only new or changed files.
void ScanReplays(const std::string& folder = "");

// Home: the button that opens the list.
void DrawReplaysButton();

// The list screen's content (after the background, before the notices).
void DrawReplayList();

bool IsReplayAction(std::uint8_t code);
void RunReplayAction(std::uint8_t code, gfx::Sprite& sprite);

// How a session is played from the list (a new `korvane --replay FILE` process by
// default); tests put their own here.
using ReplayLauncher = void (*)(const std::string& path);
void SetReplayLauncher(ReplayLauncher launcher);

void ResetReplayList();

}  // namespace replay
