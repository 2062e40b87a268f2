// The screen the client shows, the one before it and the input lock.
//
// The client shows exactly one screen at a time, selected by CurrentState. Every
// Button carries the state it was registered in, so it reacts only there; every
// TextField belongs to one state. Every folder reads these and changes the screen
// with ChangeScreen; the screens install the text-field focus it moves.
#pragma once

#include <atomic>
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
inline constexpr std::int32_t kScreenSignedInElsewhere = 31;   // the account signed in elsewhere (login result 8)

struct ScreenState {
    std::int32_t CurrentState = kScreenStartup;   // the screen shown now
    std::int32_t PreviousState = 0;               // the screen before the last change; Escape returns to it
    bool InputLock = false;                       // table reset in progress: clicks, hover and drags are ignored

    // Pulsing pictures (the shell steps the pulse once per drawn frame)
    std::uint8_t PulseAlpha = 255;                // alpha of pulsing sprites, 100..255
    bool PulseRising = false;                     // direction of PulseAlpha

    // Waiting bar of screen 20 (packet F2/0B and the join click set it, the shell draws it)
    std::int32_t WaitingCount = 0;                // level 0..3 (packet F2/0B)
    float WaitingBarWidth = 0.0f;                 // drawn width in pixels, grows towards the target
    std::int32_t WaitingBarTarget = 0;            // width the bar grows to
};

ScreenState& Screen();

// Start-up progress and stage selector; screens show from 1.0. The shell's stages,
// the network's link events and the sign-in add to it, so it lives here. Atomic: the
// catalogue's decoding threads read it.
std::atomic<float>& LoadProgress();

// Adds amount to LoadProgress atomically.
void AddLoadProgress(float amount);

// The one screen change with text-input handling:
// PreviousState takes CurrentState;
// the first TextField of the new screen is emptied and focused (text input starts),
// or, when the screen has none, text input stops and InputLock is cleared (except
// for the card table, 21, which keeps it).
void ChangeScreen(std::int32_t state);

// What ChangeScreen calls with the new screen: empties and focuses that screen's
// first text field and returns true, or returns false when it has none. The text
// fields live above this folder, so the screens install it (screens::InstallFieldFocus);
// without one no screen has a field. Kept across ResetScreen.
using ScreenEnterFn = bool (*)(std::int32_t state);
void SetScreenEnterHook(ScreenEnterFn hook);

// Puts the screen state and the load progress back to their program-start values
// (tests).
void ResetScreen();

}  // namespace core
