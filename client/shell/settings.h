// The player's settings: a plain "key = value" file in the configuration folder
// (settings.conf), which a person can edit. Lines starting with '#' are comments.
//
//   volume = 0..100        sound volume in percent (100)
//   mute = yes|no          no sound at all (no)
//   fullscreen = yes|no    full screen at the desktop's resolution (no)
//   server = [tls://]HOST[:PORT]   game server (written only when it is not the default,
//                          127.0.0.1:34300); tls:// speaks TLS
//   window = W x H @ X , Y the last windowed size and position (chosen to fit at the first start)
//   keep_melds_spread = yes|no   melds stay spread out where a seat has room (no: they fold)
//
// A bad line is logged and skipped; an unreadable file gives a log line and the
// defaults. Nothing here ever stops the client from starting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/address.h"

namespace shell {

inline constexpr const char* kSettingsFileName = "settings.conf";
inline constexpr int kDefaultVolume = 100;

struct Settings {
    int volume = kDefaultVolume;           // 0..100
    bool mute = false;
    bool fullscreen = false;
    platform::ServerAddress server;        // the default: DefaultServer() (options.h)
    int windowW = 0;                       // 0 = not remembered yet
    int windowH = 0;
    int windowX = 0;
    int windowY = 0;
    bool windowPlaced = false;             // windowX/windowY hold a remembered position
    bool keepMeldsSpread = false;          // the table's melds stay spread out where they fit
};

// Parses a settings text over the defaults in out; each bad line is logged with its
// number. Returns the number of bad lines.
int ParseSettings(const std::string& text, Settings& out);

// The text ParseSettings reads back into the same settings.
std::string FormatSettings(const Settings& settings);

// Reads path into out; a missing file leaves the defaults quietly, an unreadable
// one logs. True when the file was read.
bool LoadSettings(const std::string& path, Settings& out);

// Writes the settings to path (its folder created owner-only, the file replaced
// whole); logs and returns false when that fails.
bool SaveSettings(const std::string& path, const Settings& settings);

// The settings of this run: what the file said, with the command line's choices on
// top. Saved changes (the panel, F11, M, the window's size) go back to the file
// without the command line's choices (SavedSettings).
Settings& CurrentSettings();
Settings& SavedSettings();
void ResetSettings();

struct Options;

// Start of a run: reads the settings file of the configuration folder, lays the
// command line's choices over it and applies volume and mute.
void LoadRunSettings(const Options& options);

// Writes SavedSettings to the settings file when they differ from what it held.
void StoreSettingsIfChanged();

// One setting changed by the player (settings panel, F11, M): applied now and saved.
void ChangeVolume(int percent);
void ChangeMute(bool mute);
void ChangeFullscreen(bool fullscreen);
void ChangeKeepMeldsSpread(bool keep);
// The server address takes effect at the next start; false when text does not parse.
bool ChangeServer(const std::string& text);

}  // namespace shell
