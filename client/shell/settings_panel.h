// The settings panel: a gear on the home screen and at the table (and Escape where
// Escape has no other use) opens a small panel over the screen with the sound volume,
// mute (or that no audio device opened), full screen, whether the table's melds stay spread out,
// the server address and a choice that puts it back to the practice room on this computer. While it is open it takes every click
// and key; nothing under it reacts.
//
// It draws itself with plain shapes and text over whatever the screen drew, and
// answers its own hit tests, so it needs no sprite and no Button of its own.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace shell {

struct SettingsPanelState {
    bool open = false;              // the panel is shown and takes the input
    bool editingServer = false;     // typing goes into the server address
    std::string serverText;         // the address as being typed
    std::string message;            // one line under the address (saved, or why not)
    bool messageIsError = false;
};
SettingsPanelState& SettingsPanel();
void ResetSettingsPanel();

// Whether the current screen shows the gear.
bool ScreenHasGear(std::int32_t state);

// Opens and closes the panel.
void OpenSettingsPanel();
// Opens it with the server field being edited, filled with address (the connecting
// screen's way to change an address that does not answer).
void OpenSettingsPanelAtServer(const std::string& address);
void CloseSettingsPanel();

// While the address is being typed, text input stays on whatever a screen change the
// network's link events made asked for (the connecting screen is entered again at each failed
// attempt); closing the panel gives typing back to the screen.
void KeepPanelTyping();

// Draws the gear (where the screen has one) and the open panel, over the frame.
void DrawSettingsOverlay();

// Offers an event (canvas coordinates) to the gear and the panel; true when they took
// it and nothing else may see it.
bool SettingsPanelTakes(const SDL_Event& event);

// Where things are, for tests: the gear's centre on this screen, and the panel's
// controls (canvas coordinates).
enum class PanelControl {
    VolumeDown, VolumeBar, VolumeUp, Mute, Fullscreen, KeepMeldsSpread, Server,
    PracticeRoom,   // sets the server to the practice room on this computer
    Close,
};
SDL_Point GearCentre(std::int32_t state);
SDL_Rect PanelControlRect(PanelControl control);

// What the sound button says: "On" or "Muted", or that no audio device opened (then
// nothing is heard whatever the mute).
const char* SoundButtonText();

}  // namespace shell
