// `korvane --replay FILE`: the normal window plays a recorded session, no connection.
#pragma once

#include <SDL.h>

#include <string>

namespace shell {

// The whole replay program: the window, the client's pictures, the file, the loop
// with its bar. 0 after the window closes, 1 when the file holds nothing to play,
// -1 when the window cannot start.
int RunReplay(const std::string& path);

// One replay frame: the current screen as the frames left it, then the bar (unless
// withBar is false). Draws into the current renderer and presents. Takes NetLock.
void DrawReplayFrame(const std::string& message, bool withBar = true);

// Handles one window event as the replay does: the bar's keys and pointer; nothing
// reaches the table. False for a quit.
bool HandleReplayEvent(const SDL_Event& event);

}  // namespace shell
