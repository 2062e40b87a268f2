// The client's window: its first size, full screen, and the size and position the
// settings remember. The picture inside is the 1280 x 760 canvas (gfx/canvas.h)
// scaled to whatever size the window has.
#pragma once

#include <SDL.h>

#include "shell/settings.h"

namespace shell {

inline constexpr int kMinWindowWidth = 320;    // the window never gets smaller than this
inline constexpr int kMinWindowHeight = 190;   // (a quarter of the canvas)
inline constexpr float kBaseDpi = 96.0f;       // a screen of this density shows the canvas at 1x
inline constexpr float kHighDpi = 144.0f;      // from here on a screen counts as high-density

struct WindowSize {
    int w = 0;
    int h = 0;
};

// The first start's window: the largest scale of the canvas that fits a usable area
// of usableW x usableH, at most 1x unless the screen is high-density (dpi, 0 when
// unknown), where it may grow to the density's whole multiple of 1x.
WindowSize FitWindow(int usableW, int usableH, float dpi);

// Creates the window from the settings (remembered size and position when they still
// fit a display, else FitWindow centred), resizable, with the title and icon; full
// screen when the settings say so. Null (logged) when SDL cannot make it.
SDL_Window* CreateClientWindow(const Settings& settings);

// Full screen at the desktop's resolution (no mode change) or back to the window.
void SetFullscreen(bool on);
bool IsFullscreen();

// Follows the window's size and position while it is not full screen, so the
// settings keep the last windowed geometry.
void OnWindowEvent(const SDL_WindowEvent& event);

// Writes the last windowed size and position into settings.
void RememberWindow(Settings& settings);

// Forgets the followed geometry (tests).
void ResetWindowState();

}  // namespace shell
