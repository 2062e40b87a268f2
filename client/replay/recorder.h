// Recording: from the moment the client is seated at a table until it leaves, every
// frame the table shows is appended to a replay file with its arrival time.
//
//   recorder.cpp       when a session starts and ends, its header, the frames that wait for it
//   privacy.cpp        which frames may be kept (those of the replay's packet table)
//   session_file.cpp   the file: its name, its records, a failure
//   folder.cpp         the folder: what it holds, its bounds, deletions
//
// The main thread calls OnFrameReceived after each frame's handler, as it drains the
// network's inbox. Each record goes to the file with one write(2) of a few dozen bytes on an
// O_APPEND descriptor: that copies into the page cache and never waits for the disk
// (nothing is synced), and a table sends a handful of frames a second, so the
// main thread pays microseconds per frame and needs no hand-off to another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

inline constexpr std::size_t kMaxSessions = 200;                   // newest sessions the folder keeps
inline constexpr std::uint64_t kMaxSessionBytes = 16ull << 20;     // one file stops recording here
inline constexpr std::uint64_t kMaxFolderBytes = 256ull << 20;     // the folder never holds more
inline constexpr char kReplaySuffix[] = ".kvr";

// The folder of recorded sessions: "replays" beside the token file. The one place
// that names it, so a move of the client's files moves it too.
std::string ReplaysFolder();

// Recording is off until the client turns it on (tests choose).
void SetRecordingEnabled(bool on);

// After each received frame's handler: starts a session at a table set-up that
// seats the client, appends what the table shows, ends at leaving. Main thread.
void OnFrameReceived(const std::uint8_t* frame, std::size_t length);

// Every frame the client sends: the table request names the table type.
void OnFrameSent(const std::uint8_t* frame, std::size_t length);

// Ends the session in progress (shutdown).
void StopRecording();

bool IsRecording();
std::string RecordingPath();   // the file of the session in progress, "" when none

// Deletes the oldest sessions of folder until at most keep remain and their bytes
// total at most maxBytes; never deletes the file named spare.
void PruneFolder(const std::string& folder, std::size_t keep, std::uint64_t maxBytes, const std::string& spare);

// Back to program-start values (closes any open file without an end record).
void ResetRecorder();

}  // namespace replay
