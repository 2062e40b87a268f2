// The Replays screen: the recorded sessions, newest first, with the date, the table
// type, the rounds played and the player's net eCoins over the session, or why a file
// plays only in part or not at all; a row's button plays it (in the client's own window,
// through the player the shell installs) or says why it cannot, another deletes it
// after asking once.
//
//   list.cpp      the rows, their drawing and their actions
//   scan.cpp      the folder's scan: the rows at once, the files read on a worker thread
//   summary.cpp   what a file says about its session
//
// The folder is scanned when the screen opens: the rows appear at once in name order
// (the UTC date first), and a file is read only when it is new or its size or time
// changed since the last scan, on a thread of its own, its row filled in when done; the
// drawing reads the rows, so a folder of 200 sessions costs nothing per frame beyond them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/actions.h"
#include <string>
#include <vector>

#include "replay/summary.h"

namespace gfx {
struct Sprite;
}

namespace replay {

inline constexpr std::int32_t kScreenReplays = 30;        // screen state of the list
inline constexpr std::uint8_t kActOpenReplays = gfx::Code(gfx::Action::OpenReplays);
inline constexpr std::uint8_t kActPlayReplay = gfx::Code(gfx::Action::PlayReplay);
inline constexpr std::uint8_t kActDeleteReplay = gfx::Code(gfx::Action::DeleteReplay);
inline constexpr std::uint8_t kActReplaysPage = gfx::Code(gfx::Action::ReplaysPage);
inline constexpr std::size_t kRowsPerPage = 10;
// The top of the logo in the menus' background picture: the list and its buttons end above it.
inline constexpr float kLogoTop = 548.0f;
inline constexpr std::ptrdiff_t kNoRow = -1;

struct ReplayList {
    std::vector<SessionSummary> sessions;   // newest first
    std::size_t page = 0;                   // first row shown = page * kRowsPerPage
    std::ptrdiff_t confirmDelete = kNoRow;  // the row whose delete button asks to be pressed again
    std::uint64_t parses = 0;               // files read so far (the cache's misses)
};
ReplayList& List();

// Rescans folder (default: ReplaysFolder()): the rows at once, every new or changed
// file read on the scan's worker thread.
void ScanReplays(const std::string& folder = "");

// Fills in the rows whose files the worker has read since the last call (the list's
// drawing calls it every frame). True when the worker has nothing left to read.
bool CollectScanned();

// How a scan reads a file (ReadSummary by default); tests put their own here.
using SummaryReader = SessionSummary (*)(const std::string& path);
void SetSummaryReader(SummaryReader reader);

// The line under the rows: "page 1 of 3  (21 sessions)", "page 1 of 1  (1 session)".
std::string ListCaption();

// Home: the button that opens the list.
void DrawReplaysButton();

// The list screen's content (after the background, before the notices).
void DrawReplayList();

bool IsReplayAction(std::uint8_t code);
void RunReplayAction(std::uint8_t code, gfx::Sprite& sprite);

// How a session is played from the list: the shell's wiring installs the player in the
// client's window; tests put their own here. Without one a row plays nothing (logged).
using ReplayLauncher = void (*)(const std::string& path);
void SetReplayLauncher(ReplayLauncher launcher);

// Stops the scan's worker and forgets the files it read (ResetReplayList calls it).
void ResetScan();

// Stops the scan's worker and forgets every row and the cache.
void ResetReplayList();

}  // namespace replay
