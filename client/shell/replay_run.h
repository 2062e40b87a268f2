// `korvane --replay FILE`: a window of its own plays a recorded session, no connection.
#pragma once

#include <SDL.h>

#include <string>

namespace shell {

// The whole replay program: the window (the table's picture with the bar below it),
// the client's pictures, the file, the loop. 0 after the window closes, 1 when the
// file holds nothing to play, -1 when the window cannot start. The client's wiring is
// never installed: a replay plays through its own packet table and sends nothing.
int RunReplay(const std::string& path);

// One replay frame: the table as the frames left it (without the buttons that would do
// nothing in a replay), then the bar below it (unless withBar is false). Draws into the
// current renderer and presents.
void DrawReplayFrame(const std::string& message, bool withBar = true);

// Handles one window event as the replay does: a window event has the next frame drawn
// whole; F11 full screen, M sound, the bar's keys and pointer; nothing reaches the
// table. False for a quit (the window's close, Escape).
bool HandleReplayEvent(const SDL_Event& event);

// The window's title while FILE plays ("Korvane replay: NAME").
std::string ReplayWindowTitle(const std::string& path);

}  // namespace shell
