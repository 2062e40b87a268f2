#include "options.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/bot.h"

namespace server {
namespace {

constexpr std::uint32_t kLoopbackNet = 0x7F000000u;   // 127.0.0.0/8
constexpr std::uint32_t kLoopbackMask = 0xFF000000u;
constexpr long kMaxMs = 24L * 3600 * 1000;

// The long options; the values above 255 are ours (no short form).
enum OptionId : int {
    kOptListen = 256,
    kOptDb,
    kOptLogLevel,
    kOptSeedAgent,
    kOptIdleTimeout,
    kOptMaxOutput,
    kOptMaxFrames,
    kOptBotWait,
    kOptBotTables,
    kOptShowCodes,
    kOptMaxConnections,
    kOptCloseTimeout,
    kOptLockout,
    kOptRateWindow,
    kOptTurnSeconds,
    kOptBotLevel,
    kOptVersion,
};

constexpr option kLongOptions[] = {
    {"listen", required_argument, nullptr, kOptListen},
    {"db", required_argument, nullptr, kOptDb},
    {"log-level", required_argument, nullptr, kOptLogLevel},
    {"seed-agent", required_argument, nullptr, kOptSeedAgent},
    {"idle-timeout-ms", required_argument, nullptr, kOptIdleTimeout},
    {"max-output-bytes", required_argument, nullptr, kOptMaxOutput},
    {"max-frames-per-second", required_argument, nullptr, kOptMaxFrames},
    {"bot-wait-ms", required_argument, nullptr, kOptBotWait},
    {"bot-tables", required_argument, nullptr, kOptBotTables},
    {"show-codes", no_argument, nullptr, kOptShowCodes},
    {"max-connections", required_argument, nullptr, kOptMaxConnections},
    {"close-timeout-ms", required_argument, nullptr, kOptCloseTimeout},
    {"lockout-ms", required_argument, nullptr, kOptLockout},
    {"rate-window-ms", required_argument, nullptr, kOptRateWindow},
    {"turn-seconds", required_argument, nullptr, kOptTurnSeconds},
    {"bot-level", required_argument, nullptr, kOptBotLevel},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

bool ParseNumber(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool ParseListen(const std::string& text, Options& out) {
    const std::size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    in_addr addr{};
    if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
    long port = out.port;
    if (colon != std::string::npos && !ParseNumber(text.c_str() + colon + 1, 0, 65535, port)) return false;
    out.host = host;
    out.port = static_cast<std::uint16_t>(port);
    return true;
}

// A numeric option's value into target; false with "bad --name: value" in error.
template <typename T>
bool Number(const char* name, const char* text, long min, long max, T& target, std::string& error) {
    long v = 0;
    if (!ParseNumber(text, min, max, v)) {
        error = std::string("bad --") + name + ": " + text;
        return false;
    }
    target = static_cast<T>(v);
    return true;
}

bool Apply(int id, const char* value, Options& out, std::string& error) {
    switch (id) {
        case 'h': out.help = true; return true;
        case kOptVersion: out.version = true; return true;
        case kOptShowCodes: out.showCodes = true; return true;
        case kOptListen:
            if (ParseListen(value, out)) return true;
            error = std::string("bad --listen address: ") + value;
            return false;
        case kOptDb: out.db = value; return true;
        case kOptSeedAgent: out.seedAgents.push_back(value); return true;
        case kOptLogLevel: return Number("log-level", value, 0, 9, out.logLevel, error);
        case kOptIdleTimeout: return Number("idle-timeout-ms", value, 100, kMaxMs, out.idleTimeoutMs, error);
        case kOptMaxOutput: return Number("max-output-bytes", value, 1024, 64L * 1024 * 1024, out.maxOutputBytes, error);
        case kOptMaxFrames: return Number("max-frames-per-second", value, 1, 1000000, out.maxFramesPerSecond, error);
        case kOptBotWait: return Number("bot-wait-ms", value, 0, kMaxMs, out.botWaitMs, error);
        case kOptBotTables: return Number("bot-tables", value, 0, kMaxBotTables, out.botTables, error);
        case kOptMaxConnections:
            return Number("max-connections", value, 1, kMaxConnectionsLimit, out.maxConnections, error);
        case kOptCloseTimeout: return Number("close-timeout-ms", value, 100, kMaxMs, out.closeTimeoutMs, error);
        case kOptLockout: return Number("lockout-ms", value, 100, kMaxMs, out.lockoutMs, error);
        case kOptRateWindow: return Number("rate-window-ms", value, 1, kMaxMs, out.rateWindowMs, error);
        case kOptTurnSeconds:
            return Number("turn-seconds", value, kMinTurnSeconds, kMaxTurnSeconds, out.turnSeconds, error);
        case kOptBotLevel: {
            out.botLevel = value;
            game::BotLevel level{};
            if (game::ParseBotLevel(out.botLevel, level) && game::ServerBotLevel(level)) return true;
            error = "bad --bot-level (easy, normal or hard): " + out.botLevel;
            return false;
        }
        default: break;
    }
    error = "unknown option";
    return false;
}

}  // namespace

bool IsLoopback(const std::string& host) {
    in_addr addr{};
    if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
    return (ntohl(addr.s_addr) & kLoopbackMask) == kLoopbackNet;
}

const char* UsageText() {
    return "usage: korvane-server [options]\n"
           "  --listen HOST:PORT    address to listen on (default 127.0.0.1:34300; port 0 = any free port)\n"
           "  --db FILE             the account database (default korvane.db in the working directory; installed,\n"
           "                        in $XDG_DATA_HOME/korvane/)\n"
           "  --log-level N         1 fatal .. 5 every frame (default 3)\n"
           "  --seed-agent MOBILE   make the account of MOBILE a master agent (repeatable)\n"
           "  --idle-timeout-ms N   drop a connection silent for N ms (default 60000)\n"
           "  --max-output-bytes N  drop a client that leaves more than N bytes of replies unread (default 262144)\n"
           "  --max-frames-per-second N  drop a client that sends more frames in a second (default 200)\n"
           "  --bot-wait-ms N       bots take a table's empty seats N ms after its first player sat (default 5000)\n"
           "  --bot-tables N        open N tables of bots only, which play for as long as the server runs\n"
           "  --show-codes          show each one-time code in the client's own notice: for playing alone on\n"
           "                        one machine (loopback addresses only); otherwise the code is printed\n"
           "                        here, on the server's console, for whoever runs the server to read out\n"
           "  --max-connections N   clients at once (default: a quarter of the descriptor limit, at most 1000)\n"
           "  --close-timeout-ms N  a closing connection, or a write that makes no progress, ends after N ms\n"
           "                        (default 10000)\n"
           "  --lockout-ms N        the first lock-out after too many wrong sign-in or friend codes; each\n"
           "                        further one is twice as long (default 60000)\n"
           "  --rate-window-ms N    the window of the code-request and new-account limits (default 60000)\n"
           "  --bot-level easy|normal|hard  how the bots play: easy, normal (the default) or hard\n"
           "  --help                this text\n"
           "  --version             the server's version\n";
}

bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
    optind = 0;   // a fresh scan (GNU): the parser may run more than once in a process
    opterr = 0;   // the messages are ours
    for (;;) {
        const int previous = optind == 0 ? 1 : optind;
        const int id = getopt_long(argc, argv, ":h", kLongOptions, nullptr);
        if (id == -1) break;
        if (id == '?' || id == ':') {
            // The word that failed: the one getopt just stepped over.
            const int at = optind > previous ? optind - 1 : previous;
            error = std::string("unknown option or missing value: ") + (at < argc ? argv[at] : "");
            return false;
        }
        if (!Apply(id, optarg, out, error)) return false;
    }
    if (optind < argc) {
        error = std::string("unknown option or missing value: ") + argv[optind];
        return false;
    }
    if (out.showCodes && !IsLoopback(out.host)) {
        error = "--show-codes puts every sign-in code on the requesting client's screen; it is refused with --listen " +
                out.host + " (use a loopback address such as 127.0.0.1)";
        return false;
    }
    return true;
}

}  // namespace server
