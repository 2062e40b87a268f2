// The playback bar: a strip of its own below the table's 1280 x 760 picture (the
// replay's canvas is that much taller, gfx::CreateCanvas), so it covers nothing the
// table draws. Its top row holds play/pause, speed, the step buttons and the
// timeline with a mark per round and per turn, and the time; its bottom row says
// what there is to say: the keys, the end of the replay, or what is wrong with the file.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "gfx/video.h"

namespace replay {

inline constexpr int kBarRowHeight = 40;                     // the controls and the timeline
inline constexpr int kBarStatusHeight = 30;                  // the line below them
inline constexpr int kBarHeight = kBarRowHeight + kBarStatusHeight;
inline constexpr int kBarTop = gfx::kWindowHeight;           // the bar starts where the table's picture ends
inline constexpr int kReplayCanvasHeight = gfx::kWindowHeight + kBarHeight;

// The bottom row's texts.
inline constexpr char kKeysLine[] =
    "Space pause   [ ] speed   Left Right turn   Page Up Down round   Home End start, end   "
    "M sound   F11 full screen   ? keys   Esc close";
inline constexpr char kEndLine[] = "End of the replay: Space plays it again";
inline constexpr char kKeysHint[] = "? or F1: the keys";

// Draws the bar; message (a reader's complaint about the file) goes on its bottom row.
void DrawBar(const std::string& message);

// A press, drag or release of the left button at canvas (x, y); true when the bar took it.
bool BarPointer(int x, int y, bool pressed, bool dragging);

// The playback keys (the line of keys lists them); true when the key was one of them.
bool BarKey(SDL_Keycode key);

// Forgets a drag in progress (client state reset).
void ResetBar();

// Timeline geometry, for tests: the x of a time, the time at an x, the y of its centre.
int TimelineX(double ms);
std::uint32_t TimelineMs(int x);
inline constexpr int kTimelineY = kBarTop + kBarRowHeight / 2;

}  // namespace replay
