// Where the programs find their pictures and keep their own files.
//
//   installed    (the executable sits in PREFIX/bin beside PREFIX/share/korvane/res):
//                pictures, sounds and font   PREFIX/share/korvane/res
//                the rules page              PREFIX/share/doc/korvane/rules.html
//                token, replays, database    $XDG_DATA_HOME/korvane    (~/.local/share/korvane)
//                crash dumps                 $XDG_STATE_HOME/korvane   (~/.local/state/korvane)
//                settings                    $XDG_CONFIG_HOME/korvane  (~/.config/korvane)
//   build tree   (anything else: make play, the tests, the tools):
//                res/ and every file of the program's own in the working folder, as always;
//                the rules page in doc/ beside the executable (build/doc/rules.html)
//   --data-dir D every file of the program's own in D (res/ as above)
//
// Folders the programs create for their own files are owner-only (0700). This file
// uses no SDL: the practice server links it too.
#pragma once

#include <functional>
#include <string>

namespace files {

struct FileLocations {
    std::string resDir = "res";   // the folder of pictures, sounds and the font
    std::string dataDir;          // token, replays, the server's database; empty = working folder
    std::string stateDir;         // crash dumps; empty = working folder
    std::string configDir;        // the settings file; empty = working folder
    std::string docDir;           // the rules page; empty = unknown (no executable path)
    bool installed = false;       // resDir was found under the executable's share/korvane
};

// Reads one environment variable; tests pass their own.
using EnvReader = std::function<const char*(const char* name)>;

// Decides the locations for an executable at exePath (absolute) with an optional
// --data-dir. Pure apart from one look at whether PREFIX/share/korvane/res exists.
FileLocations ResolveLocations(const std::string& exePath, const std::string& dataDirOverride,
                               const EnvReader& env);

// The running executable's absolute path (/proc/self/exe), empty when unknown.
std::string ExecutablePath();

// The locations in force (build-tree defaults until SetLocations).
const FileLocations& Locations();
void SetLocations(const FileLocations& locations);
void ResetLocations();

// A file of the program's own in the data folder ("token", "replays", "korvane.db").
std::string DataPath(const std::string& name);
// The data folder itself ("" = the working folder); the replays folder sits below it.
const std::string& DataDir();
// A file in the configuration folder ("settings.conf").
std::string ConfigPath(const std::string& name);

// The rules page as a file:// address ("" when the documents' folder is unknown).
std::string RulesPageUrl();
// The rules page's absolute path, as a person would type it ("" when unknown).
std::string RulesPagePath();

// Maps an asset path written relative to the working folder ("res/sounds/x.wav") to
// where the assets are; other paths come back unchanged.
std::string ResPath(const std::string& path);

// Creates dir and its missing parents; the ones it creates are owner-only (0700).
// True when dir exists as a folder afterwards ("" is the working folder: true).
bool EnsureDir(const std::string& dir, std::string& error);

}  // namespace files
