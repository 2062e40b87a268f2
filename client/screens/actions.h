// Action codes: the one-byte vocabulary of what a click on a Button does.
//
// A Button carries the code its sprite was first drawn with; the release over it
// runs the code's action (DispatchClick). 255 is no action and never stops the
// search; 254 stops the search and does nothing, so a panel swallows the clicks
// that fall on it. Every code is given once, in gfx/actions.h, where the compiler
// checks that no two actions share one; these are the menus' names for theirs (the
// card table's are in table/actions.h, the emojis' in screens/emojis.h).
#pragma once

#include <cstdint>

#include "gfx/actions.h"

namespace screens {

// ---- Action codes of the menus (their codes and meanings: gfx/actions.h) -----------
inline constexpr std::uint8_t kActLeaveWaiting = gfx::Code(gfx::Action::LeaveWaiting);
inline constexpr std::uint8_t kActCreateGame = gfx::Code(gfx::Action::CreateGame);
inline constexpr std::uint8_t kActJoinGame = gfx::Code(gfx::Action::JoinGame);
inline constexpr std::uint8_t kActJoinPublic = gfx::Code(gfx::Action::JoinPublic);
inline constexpr std::uint8_t kActFriendCode = gfx::Code(gfx::Action::FriendCode);
inline constexpr std::uint8_t kActPickerFirst = gfx::Code(gfx::Action::PickerFirst);
inline constexpr std::uint8_t kActPickerSecond = 'U';   // slot of table-type key 5 (keys 5..9: 'U'..'Y')
inline constexpr std::uint8_t kActPickerLast = gfx::Code(gfx::Action::PickerLast);
static_assert(kActPickerSecond > kActPickerFirst && kActPickerSecond <= kActPickerLast, "inside the picker's run");
inline constexpr std::uint8_t kActClose = gfx::Code(gfx::Action::Close);
inline constexpr std::uint8_t kActCashOut = gfx::Code(gfx::Action::CashOut);
inline constexpr std::uint8_t kActProfile = gfx::Code(gfx::Action::Profile);
inline constexpr std::uint8_t kActReferral = gfx::Code(gfx::Action::Referral);
inline constexpr std::uint8_t kActClosePanel = gfx::Code(gfx::Action::ClosePanel);
inline constexpr std::uint8_t kActAgent = gfx::Code(gfx::Action::Agent);
inline constexpr std::uint8_t kActAgentCashIn = gfx::Code(gfx::Action::AgentCashIn);
inline constexpr std::uint8_t kActHelp = gfx::Code(gfx::Action::Help);
inline constexpr std::uint8_t kActAddECoins = gfx::Code(gfx::Action::AddECoins);
inline constexpr std::uint8_t kActWheel = gfx::Code(gfx::Action::Wheel);
inline constexpr std::uint8_t kActFreeSpin = gfx::Code(gfx::Action::FreeSpin);

// The number of table-type slots per request mode ('P'..'T', 'U'..'Y').
inline constexpr std::uint8_t kPickerKeysPerMode = 5;

// How the help page is opened (SDL_OpenURL by default); true when something opened
// it. Tests put their own here so no browser starts; nullptr puts the default back.
using UrlOpener = bool (*)(const char* url);
void SetUrlOpener(UrlOpener opener);

}  // namespace screens
