// The application icon: the desktop entry's and the window's, in the sizes of the
// hicolor icon theme.
#pragma once

#include <SDL2/SDL.h>

namespace assetgen {

inline constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};

// "res/icons/korvane-<size>.png", plain PNG (the desktop reads it, not only the client).
const char* AppIconPathFormat();

// A rounded felt tile with a gold rim and two crossed cards, size x size pixels.
SDL_Surface* MakeAppIcon(int size);

}  // namespace assetgen
