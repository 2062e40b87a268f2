// A recorded session played in the client's own window, from the Replays list. The
// player binds a table of its own (replay/player.h), so the live table, the client's
// clock and the connection are left alone: the network thread keeps the link up
// (keepalives, reconnection attempts) while the session plays, and what it queues
// meanwhile (the server's frames, a login that falls due) waits in the inbox and is
// handled when the replay closes, on the screen the player left. Escape goes back to
// the list.
#pragma once

#include <SDL.h>

#include <string>

namespace shell {

// Plays path here; false (a notice says why) when the file holds nothing to play.
bool OpenReplayHere(const std::string& path);

// Whether a session plays in this window.
bool ReplayHereActive();

// An event while a session plays here: true when the replay took it (everything but
// the window's close). Escape closes the replay.
bool ReplayHereTakes(const SDL_Event& event);

// One frame: the playback moves on by the wall time since the last one; the table and
// the bar are drawn and presented.
void DrawReplayHere();

// Back to the live session as it was: its screen, notices, emojis and buttons, and
// the client's canvas. Nothing when no session plays here.
void CloseReplayHere();

}  // namespace shell
