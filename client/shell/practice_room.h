// The practice room on demand: when the client's server is the practice room's
// address on this machine (the default) and nothing answers there, the client starts
// the practice server that came with it, on loopback, with its database in the data
// folder and its one-time codes shown in the client, and stops it when it quits.
//
//   installed    PREFIX/bin/korvane-server, beside PREFIX/bin/korvane
//   build tree   build/server/korvane-server, beside build/korvane
//
// The server is started from the main thread (when the inbox brings a refused
// attempt) and is told to end when that thread ends, so a client that dies takes its
// practice room with it. A thread of its own reads the server's output: the line
// saying it listens asks for a connection attempt at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/address.h"

namespace shell {

enum class RoomPhase : std::uint8_t {
    None,       // not wanted (yet)
    Starting,   // the server was started and has not said it listens
    Running,    // it listens; the client connects to it
    Failed,     // it could not start, or it stopped; failure says why
};

// The main thread's; the output reader writes phase, failure and ran under the room's
// own lock, and the screens read a copy (PracticeRoomNow).
struct PracticeRoomState {
    RoomPhase phase = RoomPhase::None;
    std::string failure;       // why it could not start, for the connecting screen
    int starts = 0;            // servers started this run
    bool ran = false;          // the last one listened before it stopped
};
PracticeRoomState& PracticeRoom();
PracticeRoomState PracticeRoomNow();

// How many times one run starts the practice server (a server that keeps failing is
// not started for ever).
inline constexpr int kMaxPracticeStarts = 3;

// The server program beside the client at exePath, or "" when there is none.
std::string FindPracticeServer(const std::string& exePath);

// The practice server's command line for the address, with its database at dbPath.
std::vector<std::string> PracticeServerArgs(const platform::ServerAddress& address, const std::string& dbPath);

// Watches the network's failed attempts (the hook of net/connection.h).
void InstallPracticeRoom();

// Stops the server the client started, if any, and waits for it (at most a few
// seconds). Main thread.
void StopPracticeRoom();

// Back to program-start values; a running server is stopped first (tests).
void ResetPracticeRoom();

}  // namespace shell
