// Where Escape leads: back to the screen a screen was opened from, never to a screen
// without a way on (loading, connecting, a blank screen, a table the player has
// left). Screens that have no such screen (home, the sign-in forms, the table, the
// waiting and connecting screens) open the settings panel instead.
#pragma once

#include <cstdint>

namespace shell {

inline constexpr std::int32_t kNoBackScreen = -1;   // Escape opens the settings panel

// The screen Escape leads to from current (previous is the screen shown before it;
// only the add-eCoins screen, which F8 opens from anywhere, goes back to it).
std::int32_t BackScreen(std::int32_t current, std::int32_t previous);

// Whether F8 may open the add-eCoins screen from state: a signed-in screen with a
// way back.
bool F8OpensFrom(std::int32_t state);

}  // namespace shell
