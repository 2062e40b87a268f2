// Starting the player of a recorded session: a new `korvane --replay FILE` process with
// a window of its own (playback drives the client's clock and table model, which the
// running client still needs for its connection). It gets the parent's --data-dir and
// log level, and a thread of the parent waits for it to end, so no finished player is
// left as a zombie.
#pragma once

#include <sys/types.h>

#include <string>

namespace replay {

// The --data-dir the client was started with ("" for none), passed on to every player.
void SetPlayerDataDir(const std::string& dataDir);

// Starts program --replay file [--data-dir D] [--log-level N] and has it reaped when it
// ends. The pid, or -1 (logged) when it could not be started.
pid_t LaunchPlayer(const std::string& program, const std::string& file);

// The client's own executable, for LaunchPlayer.
inline constexpr char kOwnProgram[] = "/proc/self/exe";

}  // namespace replay
