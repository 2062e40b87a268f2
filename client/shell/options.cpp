/*
 * Builds Options from the environment and argv, and the --help text, from the single table
 * kOptionSpecs. ParseOptions reads KORVANE_SERVER and KORVANE_LOG first and runs getopt_long over
 * argv afterwards, so a command-line value overwrites the environment's. It stops at the first bad
 * value, leaves the message in Options::error and returns false. ApplyOptions then copies the
 * server, the CA file and the log level to the network and log modules; the other fields are left
 * for the caller. UsageText and OptionNames walk the same table in its order.
 */
#include "shell/options.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/connection.h"
#include "net/tls.h"
#include "platform/log.h"

namespace shell {
namespace {

constexpr long kMaxLogLevel = 99;
constexpr long kMaxVolume = 100;

// getopt_long's codes for the options without a short letter.
enum OptionCode : int {
    // Codes start at 1000 so that they cannot collide with the short letter 'h' or with
    // getopt_long's ':' and '?' returns.
    kOptServer = 1000,
    kOptLogLevel,
    kOptDataDir,
    kOptFullscreen,
    kOptWindowed,
    kOptVolume,
    kOptMute,
    kOptUnmute,
    kOptReplay,
    kOptTlsCa,
    kOptVersion,
};

// Every option once: what getopt_long takes and what --help says are both made from
// this list, so an option cannot be taken and left out of the help (the manual page
// is held to it by a test).
struct OptionSpec {
    const char* name;    // the long name, without "--"
    int hasArg;          // required_argument or no_argument
    int code;            // getopt_long's answer
    const char* usage;   // the left column of --help
    const char* help;    // the right column; "\n" starts a continued line
};

constexpr OptionSpec kOptionSpecs[] = {
    {"server", required_argument, kOptServer, "--server [tls://]HOST[:PORT]",
     "game server: a host name, an IPv4 address or [IPv6]; default 127.0.0.1:34300,\n"
     "the practice room this client starts when nothing answers there (env KORVANE_SERVER);\n"
     "tls:// speaks TLS, and a server seen for the first time shows its fingerprint to\n"
     "compare and is pinned in known_servers in the data folder"},
    {"tls-ca", required_argument, kOptTlsCa, "--tls-ca FILE",
     "check a TLS server's certificate against the CAs of FILE (PEM) and the host name,\n"
     "instead of pinning it"},
    {"log-level", required_argument, kOptLogLevel, "--log-level N",
     "write log messages up to level N to stderr: 2 errors (default), 4 information\n(env KORVANE_LOG)"},
    {"data-dir", required_argument, kOptDataDir, "--data-dir DIR",
     "keep the token, replays, crash dumps, settings and the practice room's database in DIR"},
    {"fullscreen", no_argument, kOptFullscreen, "--fullscreen", "start full screen (F11 toggles)"},
    {"windowed", no_argument, kOptWindowed, "--windowed", "start in a window"},
    {"volume", required_argument, kOptVolume, "--volume N", "sound volume 0..100 for this run"},
    {"mute", no_argument, kOptMute, "--mute", "sound off for this run (M toggles)"},
    {"unmute", no_argument, kOptUnmute, "--unmute", "sound on for this run"},
    {"replay", required_argument, kOptReplay, "--replay FILE",
     "play a recorded table session, with no connection (files under replays/)"},
    {"help", no_argument, 'h', "--help, -h", "print this text"},
    {"version", no_argument, kOptVersion, "--version", "print the version"},
};
constexpr std::size_t kOptionCount = sizeof kOptionSpecs / sizeof kOptionSpecs[0];

// getopt_long's table, from the list.
const option* LongOptions() {
    // The table is built on the first call and never changes, so the pointer returned stays valid
    // for the whole run. getopt_long needs the all-zero row at the end.
    static const std::vector<option> table = [] {
        std::vector<option> t;
        for (const OptionSpec& row : kOptionSpecs) t.push_back(option{row.name, row.hasArg, nullptr, row.code});
        t.push_back(option{nullptr, 0, nullptr, 0});
        return t;
    }();
    return table.data();
}

// '+': stop at the first word that is no option (it is reported as unknown);
// ':': a missing value comes back as ':' instead of a message on stderr.
constexpr const char* kShortOptions = "+:h";

// Rejects null (an unset variable), empty text, trailing characters and out-of-range values. With
// the range 0..100, "100" passes, while "101" and "5x" fail. A strtol overflow clamps to LONG_MAX,
// which is above every max used here.
bool ParseInt(const char* text, long min, long max, long& out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Returns false so that callers can write return Fail(...).
bool Fail(Options& out, const std::string& message) {
    out.error = message;
    return false;
}

// The option as the user wrote it, without a "=value" part.
std::string Spelling(const char* word) {
    // For example, "--volume=abc" becomes "--volume"; null becomes "".
    std::string s = word ? word : "";
    const auto eq = s.find('=');
    return eq == std::string::npos ? s : s.substr(0, eq);
}

}  // namespace

platform::ServerAddress DefaultServer() {
    platform::ServerAddress address;
    long port = 0;
    // An unset, non-numeric or out-of-range KORVANE_PRACTICE_PORT is ignored, and the default port
    // stays.
    if (ParseInt(std::getenv("KORVANE_PRACTICE_PORT"), 1, 65535, port)) address.port = static_cast<std::uint16_t>(port);
    return address;
}

bool ParseServer(const std::string& text, platform::ServerAddress& out) {
    return platform::ParseServerAddress(text, out, platform::kDefaultServerPort);
}

bool ParseOptions(int argc, char** argv, Options& out) {
    out.server = DefaultServer();
    // An empty variable counts as unset.
    if (const char* env = std::getenv("KORVANE_SERVER"); env && *env) {
        if (!ParseServer(env, out.server)) return Fail(out, std::string("bad KORVANE_SERVER: ") + env);
        out.serverGiven = true;
    }
    if (const char* env = std::getenv("KORVANE_LOG"); env && *env) {
        long level = 0;
        if (!ParseInt(env, 0, kMaxLogLevel, level)) return Fail(out, std::string("bad KORVANE_LOG: ") + env);
        out.logLevel = static_cast<int>(level);
    }

    // getopt_long keeps its place in globals: start afresh (0 also re-reads the
    // optstring's flags), and keep it quiet: the messages are ours.
    optind = 0;
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, kShortOptions, LongOptions(), nullptr);
        // -1 means argv is exhausted, or the word at optind is not an option.
        if (code == -1) break;
        long n = 0;
        // A repeated option keeps its last value: --fullscreen --windowed leaves fullscreen false.
        switch (code) {
            case 'h': out.help = true; break;
            case kOptVersion: out.version = true; break;
            case kOptServer:
                if (!ParseServer(optarg, out.server)) {
                    return Fail(out, std::string("bad --server: ") + optarg);
                }
                out.serverGiven = true;
                break;
            case kOptLogLevel:
                if (!ParseInt(optarg, 0, kMaxLogLevel, n)) return Fail(out, std::string("bad --log-level: ") + optarg);
                out.logLevel = static_cast<int>(n);
                break;
            case kOptDataDir:
                // An empty value can still arrive, as "--data-dir=" or as an empty argument.
                if (*optarg == '\0') return Fail(out, "bad --data-dir: empty");
                out.dataDir = optarg;
                break;
            case kOptFullscreen: out.fullscreen = true; break;
            case kOptWindowed: out.fullscreen = false; break;
            case kOptVolume:
                if (!ParseInt(optarg, 0, kMaxVolume, n)) return Fail(out, std::string("bad --volume: ") + optarg);
                out.volume = static_cast<int>(n);
                break;
            case kOptReplay:
                if (*optarg == '\0') return Fail(out, "bad --replay: empty");
                out.replayFile = optarg;
                break;
            case kOptTlsCa:
                // The CA file must be readable when the options are parsed. Its contents are not
                // checked here.
                if (*optarg == '\0' || access(optarg, R_OK) != 0) {
                    return Fail(out, std::string("bad --tls-ca: cannot read ") + optarg);
                }
                out.tlsCaFile = optarg;
                break;
            case kOptMute: out.mute = true; break;
            case kOptUnmute: out.mute = false; break;
            // argv[optind - 1] is the word that lacked its value: "--volume" as the last argument
            // gives "missing value for --volume".
            case ':': return Fail(out, "missing value for " + Spelling(argv[optind - 1]));
            // Covers unknown options and a value given to an option that takes none: "--mute=1"
            // reports "--mute".
            default: return Fail(out, "unknown option: " + Spelling(argv[optind - 1]));
        }
    }
    // Because of '+', a plain word such as "korvane foo" stops the scan and is reported here.
    if (optind < argc) return Fail(out, std::string("unknown option: ") + argv[optind]);
    return true;
}

void ApplyOptions(const Options& options) {
    // Only these three fields are applied. Fullscreen, volume, mute, dataDir and replayFile are
    // left to the caller.
    net::ConfiguredServer() = options.server;
    net::ConfiguredTls().caFile = options.tlsCaFile;
    platform::SetLogLevel(options.logLevel);
}

const char* UsageText() {
    // Built once; the static string keeps the returned pointer valid.
    static const std::string text = [] {
        constexpr std::size_t kColumn = 22;   // where the explanations start
        std::string t = "usage: korvane [OPTION]...\n";
        for (const OptionSpec& row : kOptionSpecs) {
            std::string left = std::string("  ") + row.usage;
            left.resize(std::max(kColumn, left.size() + 2), ' ');
            std::string help = row.help;
            std::size_t from = 0;
            // Each "\n" in a help text starts a new output line whose left column is 22 spaces, so
            // continued lines line up under the first.
            for (std::size_t nl = help.find('\n'); ; nl = help.find('\n', from)) {
                t += left + help.substr(from, nl == std::string::npos ? std::string::npos : nl - from) + "\n";
                if (nl == std::string::npos) break;
                from = nl + 1;
                left.assign(kColumn, ' ');
            }
        }
        return t;
    }();
    return text.c_str();
}

std::vector<std::string> OptionNames() {
    std::vector<std::string> names;
    // Returned in table order, which is the order --help prints them.
    for (std::size_t i = 0; i < kOptionCount; ++i) names.push_back(kOptionSpecs[i].name);
    return names;
}

}  // namespace shell
