// Command-line options and their environment variables.
//
//   --server [tls://]HOST[:PORT]  (KORVANE_SERVER)  game server: a name, an IPv4 literal or
//                                             [IPv6], inside TLS with tls://; default
//                                             127.0.0.1:34300, the practice room
//   --tls-ca FILE                             check a TLS server's certificate against the CAs
//                                             of FILE and its name, instead of pinning it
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
#include <vector>

#include "platform/address.h"

namespace shell {

inline constexpr const char* kVersion = KORVANE_VERSION;   // from the build

struct Options {
    platform::ServerAddress server;         // the game server (the practice room's address by default)
    bool serverGiven = false;               // --server or KORVANE_SERVER chose it
    int logLevel = 2;                       // highest level written to stderr
    std::string dataDir;                    // --data-dir; empty = the usual places
    std::optional<bool> fullscreen;         // --fullscreen / --windowed for this run
    std::optional<int> volume;              // --volume for this run, 0..100
    std::optional<bool> mute;               // --mute / --unmute for this run
    bool help = false;                      // --help was given
    bool version = false;                   // --version was given
    std::string replayFile;                 // --replay FILE: play a recorded session, no connection
    std::string tlsCaFile;                  // --tls-ca FILE: CAs that vouch for TLS servers; empty = pinning
    std::string error;                      // why parsing failed
};

// The address a client uses when nothing says otherwise: the practice room on this
// machine, 127.0.0.1:34300. KORVANE_PRACTICE_PORT moves its port (tests, which need a
// port of their own on a machine where others run).
platform::ServerAddress DefaultServer();

// Parses a HOST[:PORT] text (platform/address.h) with the default port.
bool ParseServer(const std::string& text, platform::ServerAddress& out);

// Reads the environment, then argv; false (with error set) on an unknown option or bad value.
bool ParseOptions(int argc, char** argv, Options& out);

// Stores the options where the network thread and the log sink read them.
void ApplyOptions(const Options& options);

const char* UsageText();

// Every long option's name ("server", "log-level", ...), in the order --help lists them.
std::vector<std::string> OptionNames();

}  // namespace shell
