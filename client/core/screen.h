// The screen the client shows, the one before it and the input lock.
//
// The client shows exactly one screen at a time, selected by CurrentState. Every
// Button carries the state it was registered in, so it reacts only there; every
// TextField belongs to one state. Every folder reads these; the one routine that
// changes the screen, shell::ChangeScreen, stays with the shell.
#pragma once

#include <cstdint>

namespace core {

// ---- Screen state numbers --------------------------------------------------------
inline constexpr std::int32_t kScreenBlank0 = 0;          // blank, server-directed (login result 7)
inline constexpr std::int32_t kScreenConnecting = 1;      // connection lost or failed
inline constexpr std::int32_t kScreenStartup = 2;         // initial value, background only
inline constexpr std::int32_t kScreenMobile = 3;          // mobile number entry
inline constexpr std::int32_t kScreenNickname = 4;        // nickname entry
inline constexpr std::int32_t kScreenBlank5 = 5;          // blank, server-directed (login result 5)
inline constexpr std::int32_t kScreenOtp = 6;             // one-time code entry
inline constexpr std::int32_t kScreenReferral = 7;        // referral ID entry
inline constexpr std::int32_t kScreenCashIn = 8;          // agent cash-in entry
inline constexpr std::int32_t kScreenSpinWheel = 9;       // prize wheel
inline constexpr std::int32_t kScreenHome = 10;           // home: profile, merchant tool
inline constexpr std::int32_t kScreenJoinMenu = 12;       // join menu
inline constexpr std::int32_t kScreenTablePicker = 13;    // table-type picker
inline constexpr std::int32_t kScreenFriendCode = 15;     // friend code entry
inline constexpr std::int32_t kScreenWaiting = 20;        // waiting for players
inline constexpr std::int32_t kScreenTable = 21;          // card table
inline constexpr std::int32_t kScreenAddECoins = 23;      // merchant add-eCoins (F8)
inline constexpr std::int32_t kScreenCashOut = 24;        // e-wallet cash-out entry

struct ScreenState {
    std::int32_t CurrentState = kScreenStartup;   // the screen shown now
    std::int32_t PreviousState = 0;               // the screen before the last change; Escape returns to it
    bool InputLock = false;                       // table reset in progress: clicks, hover and drags are ignored
};

ScreenState& Screen();

// Puts the screen state back to its program-start values (tests).
void ResetScreen();

}  // namespace core
