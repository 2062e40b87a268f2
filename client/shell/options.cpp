#include "shell/options.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/connection.h"
#include "platform/log.h"

namespace shell {
namespace {

constexpr long kMaxLogLevel = 99;
constexpr long kMaxVolume = 100;

// getopt_long's codes for the options without a short letter.
enum OptionCode : int {
    kOptServer = 1000,
    kOptLogLevel,
    kOptDataDir,
    kOptFullscreen,
    kOptWindowed,
    kOptVolume,
    kOptMute,
    kOptUnmute,
    kOptReplay,
    kOptVersion,
};

constexpr option kLongOptions[] = {
    {"server", required_argument, nullptr, kOptServer},
    {"log-level", required_argument, nullptr, kOptLogLevel},
    {"data-dir", required_argument, nullptr, kOptDataDir},
    {"fullscreen", no_argument, nullptr, kOptFullscreen},
    {"windowed", no_argument, nullptr, kOptWindowed},
    {"volume", required_argument, nullptr, kOptVolume},
    {"mute", no_argument, nullptr, kOptMute},
    {"unmute", no_argument, nullptr, kOptUnmute},
    {"replay", required_argument, nullptr, kOptReplay},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};
// '+': stop at the first word that is no option (it is reported as unknown);
// ':': a missing value comes back as ':' instead of a message on stderr.
constexpr const char* kShortOptions = "+:h";

bool ParseInt(const char* text, long min, long max, long& out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool Fail(Options& out, const std::string& message) {
    out.error = message;
    return false;
}

// The option as the user wrote it, without a "=value" part.
std::string Spelling(const char* word) {
    std::string s = word ? word : "";
    const auto eq = s.find('=');
    return eq == std::string::npos ? s : s.substr(0, eq);
}

}  // namespace

bool ParseServer(const std::string& text, std::string& host, std::uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        if (text.empty()) return false;
        host = text;
        return true;
    }
    long p = 0;
    if (colon == 0 || !ParseInt(text.c_str() + colon + 1, 1, 65535, p)) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(p);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& out) {
    if (const char* env = std::getenv("KORVANE_SERVER"); env && *env) {
        if (!ParseServer(env, out.serverHost, out.serverPort)) return Fail(out, std::string("bad KORVANE_SERVER: ") + env);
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
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (code == -1) break;
        long n = 0;
        switch (code) {
            case 'h': out.help = true; break;
            case kOptVersion: out.version = true; break;
            case kOptServer:
                if (!ParseServer(optarg, out.serverHost, out.serverPort)) {
                    return Fail(out, std::string("bad --server: ") + optarg);
                }
                out.serverGiven = true;
                break;
            case kOptLogLevel:
                if (!ParseInt(optarg, 0, kMaxLogLevel, n)) return Fail(out, std::string("bad --log-level: ") + optarg);
                out.logLevel = static_cast<int>(n);
                break;
            case kOptDataDir:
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
            case kOptMute: out.mute = true; break;
            case kOptUnmute: out.mute = false; break;
            case ':': return Fail(out, "missing value for " + Spelling(argv[optind - 1]));
            default: return Fail(out, "unknown option: " + Spelling(argv[optind - 1]));
        }
    }
    if (optind < argc) return Fail(out, std::string("unknown option: ") + argv[optind]);
    return true;
}

void ApplyOptions(const Options& options) {
    net::ConfiguredServer().host = options.serverHost;
    net::ConfiguredServer().port = options.serverPort;
    platform::SetLogLevel(options.logLevel);
}

const char* UsageText() {
    return "usage: korvane [OPTION]...\n"
           "  --server HOST[:PORT]  game server address (IPv4), default 127.0.0.1:34300 (env KORVANE_SERVER)\n"
           "  --log-level N         write log messages up to level N to stderr: 2 errors (default), 4 information\n"
           "                        (env KORVANE_LOG)\n"
           "  --data-dir DIR        keep the token, replays, crash dumps and settings in DIR\n"
           "  --fullscreen          start full screen (F11 toggles); --windowed starts in a window\n"
           "  --volume N            sound volume 0..100 for this run\n"
           "  --mute, --unmute      sound off or on for this run (M toggles)\n"
           "  --replay FILE         play a recorded table session, with no connection (files under replays/)\n"
           "  --help, -h            print this text\n"
           "  --version             print the version\n";
}

}  // namespace shell
