// Action codes: the one-byte vocabulary of what a click on a Button does.
//
// A Button carries the code its sprite was first drawn with; the release over it
// runs the code's action (DispatchClick). 255 is no action and never stops the
// search; 254 stops the search and does nothing, so a panel swallows the clicks
// that fall on it. The card-table codes live in table/actions.h, the emoji codes in
// screens/emojis.h; these are the menus' own.
#pragma once

#include <cstdint>

namespace screens {

// ---- Action codes of the menus ----------------------------------------------------
inline constexpr std::uint8_t kActLeaveWaiting = 'I';   // 20: sprite 83, leave the waiting screen (F1/05)
inline constexpr std::uint8_t kActCreateGame = 'J';     // 10: sprite 84, the table-type picker
inline constexpr std::uint8_t kActJoinGame = 'K';       // 10: sprite 85, the join menu
inline constexpr std::uint8_t kActFriendCode = 'O';     // 12: sprite 87, the friend code entry
inline constexpr std::uint8_t kActPickerFirst = 'P';    // 13: slot of table-type key 0 (keys 0..4: 'P'..'T')
inline constexpr std::uint8_t kActPickerSecond = 'U';   // 13: slot of table-type key 5 (keys 5..9: 'U'..'Y')
inline constexpr std::uint8_t kActPickerLast = 'Y';     // 13: slot of table-type key 9
inline constexpr std::uint8_t kActClose = 'Z';          // every close button: back home
inline constexpr std::uint8_t kActCashOut = 'f';        // 10: sprite 129, the e-wallet cash-out entry
inline constexpr std::uint8_t kActProfile = 'g';        // 10: sprite 133, profile panel toggle
inline constexpr std::uint8_t kActReferral = 'h';       // 10: sprite 137, the referral entry
inline constexpr std::uint8_t kActClosePanel = 'i';     // 10: sprites 118 and 120, close the open panel
inline constexpr std::uint8_t kActAgent = 'j';          // 10: sprite 141, merchant panel toggle
inline constexpr std::uint8_t kActAgentCashIn = 'k';    // 10: sprite 143, the agent cash-in entry
inline constexpr std::uint8_t kActHelp = 'l';           // 10: sprite 147, the help page in the browser
inline constexpr std::uint8_t kActAddECoins = 'm';      // 10: sprite 144, the add-eCoins screen (master agents)
inline constexpr std::uint8_t kActWheel = 'n';          // 9: sprite 148, the wheel (hand cursor only)
inline constexpr std::uint8_t kActFreeSpin = 'o';       // 10: sprite 150, ask for a spin (F2/07 kind 4)

// The number of table-type slots per request mode ('P'..'T', 'U'..'Y').
inline constexpr std::uint8_t kPickerKeysPerMode = 5;

// How the help page is opened (SDL_OpenURL by default). Tests put their own here so
// no browser starts; nullptr puts the default back.
using UrlOpener = void (*)(const char* url);
void SetUrlOpener(UrlOpener opener);

}  // namespace screens
