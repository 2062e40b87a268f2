// Command-line options and their environment variables.
//
//   --server HOST[:PORT]   (KORVANE_SERVER)   game server, default 127.0.0.1:34300
//   --log-level N          (KORVANE_LOG)      log messages up to level N (2 errors, 4 information)
//   --data-dir DIR                            keep the token, replays, dumps and settings in DIR
//   --fullscreen, --windowed                  start full screen or in a window
//   --volume N, --mute, --unmute              sound volume 0..100 and mute
//   --replay FILE                             play a recorded table session (no connection)
//   --help, -h                                print the options
//   --version                                 print the version
// Long options take their value as --opt=value or --opt value. An option on the
// command line wins over its environment variable and over the settings file; a
// setting given here holds for this run and is not saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

inline constexpr const char* kVersion = KORVANE_VERSION;   // from the build

struct Options {
    std::string serverHost = "127.0.0.1";   // dotted IPv4 literal
    std::uint16_t serverPort = 34300;       // TCP port
    bool serverGiven = false;               // --server or KORVANE_SERVER chose them
    int logLevel = 2;                       // highest level written to stderr
    std::string dataDir;                    // --data-dir; empty = the usual places
    std::optional<bool> fullscreen;         // --fullscreen / --windowed for this run
    std::optional<int> volume;              // --volume for this run, 0..100
    std::optional<bool> mute;               // --mute / --unmute for this run
    bool help = false;                      // --help was given
    bool version = false;                   // --version was given
    std::string replayFile;                 // --replay FILE: play a recorded session, no connection
    std::string error;                      // why parsing failed
};

// Parses a HOST[:PORT] text into host and port; false when the port is not 1..65535.
bool ParseServer(const std::string& text, std::string& host, std::uint16_t& port);

// Reads the environment, then argv; false (with error set) on an unknown option or bad value.
bool ParseOptions(int argc, char** argv, Options& out);

// Stores the options where the network thread and the log sink read them.
void ApplyOptions(const Options& options);

const char* UsageText();

}  // namespace shell
