// The playback bar along the bottom of the window: play/pause, speed, the step
// buttons, and the timeline with a mark per round and per turn.
#pragma once

#include <SDL.h>

#include <string>

namespace replay {

inline constexpr int kBarHeight = 40;            // pixels at the window's bottom

// Draws the bar (and message, a reader's complaint, above it when not empty).
void DrawBar(const std::string& message);

// A press, drag or release of the left button at (x, y); true when the bar took it.
bool BarPointer(int x, int y, bool pressed, bool dragging);

// Space, [ and ], the arrows; true when the key was one of them.
bool BarKey(SDL_Keycode key);

// Forgets a drag in progress (client state reset).
void ResetBar();

// Timeline geometry, for tests: the x of a time, the time at an x.
int TimelineX(double ms);
std::uint32_t TimelineMs(int x);

}  // namespace replay
