// The server's command line: one table of options (OptionTable) that the parser,
// --help and the manual page's check all read, so an option cannot be taken and
// left out of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

inline constexpr const char* kServerVersion = "korvane-server " KORVANE_VERSION;   // the client's and the package's version
inline constexpr const char* kDefaultHost = "127.0.0.1";
inline constexpr std::uint16_t kDefaultPort = 34300;
inline constexpr std::uint16_t kDefaultTlsPort = 34301;   // --listen-tls without a port (beside a plain --listen)
inline constexpr const char* kDefaultDb = "korvane.db";
inline constexpr std::uint32_t kDefaultIdleTimeoutMs = 60000;   // twelve missed keepalives
inline constexpr std::uint32_t kDefaultBotWaitMs = 5000;        // a lone player's wait for others
inline constexpr std::uint32_t kDefaultCloseTimeoutMs = 10000;  // a closing connection's last replies, a stalled write
inline constexpr std::uint32_t kDefaultLockoutMs = 60000;       // the first lock-out after too many wrong codes
inline constexpr std::uint32_t kDefaultRateWindowMs = 60000;    // the window of the sign-in request limits
inline constexpr std::uint32_t kDefaultSignInTimeoutMs = 120000;   // from accept to a finished sign-in
inline constexpr std::uint32_t kDefaultWrongCodesPerHour = 5;     // wrong one-time codes, per source
inline constexpr int kDefaultNewAccountsPerWindow = 60;           // accounts made server-wide per --rate-window-ms
inline constexpr std::uint32_t kDefaultShutdownGraceMs = 120000;  // rounds in play after SIGTERM
inline constexpr std::uint64_t kDefaultTokenIdleMs = 30ULL * 24 * 3600 * 1000;   // a session token unused this long ends
inline constexpr long kMaxBotThreads = 64;    // more would only wait on the cores
inline constexpr long kMaxBotTables = 5000;   // room to find where one process breaks (docs/capacity.md)
inline constexpr long kMaxConnectionsLimit = 100000;
inline constexpr std::uint32_t kDefaultTurnSeconds = 30;       // a turn before the player is played for
inline constexpr long kMinTurnSeconds = 5;
inline constexpr long kMaxTurnSeconds = 600;

struct Options {
    std::string host = kDefaultHost;        // IPv4 literal to listen on
    std::uint16_t port = kDefaultPort;      // 0 = any free port (printed at start)
    bool tls = false;                       // --listen's clients speak TLS
    std::string tlsHost;                    // --listen-tls: a TLS listener beside --listen's ("" = none)
    std::uint16_t tlsPort = kDefaultTlsPort;
    std::string tlsCert;                    // PEM files of the server's identity; both or neither
    std::string tlsKey;                     // (neither: made beside the database)
    std::string db = kDefaultDb;
    int logLevel = 3;
    std::vector<std::string> seedAgents;    // mobile numbers made master agents at start
    std::uint32_t idleTimeoutMs = kDefaultIdleTimeoutMs;
    std::size_t maxOutputBytes = 256 * 1024;     // replies a client may leave unread before it is dropped
    std::uint32_t maxFramesPerSecond = 200;      // frames a client may send in a second
    std::uint32_t botWaitMs = kDefaultBotWaitMs;   // a lone player waits this long before bots sit down
    int botTables = 0;                      // tables of bots only, playing from the start
    int botThreads = 0;                     // threads the bots decide on; 0 = the cores less one, at least one
    bool showCodes = false;                 // one-time codes in the client's notice (loopback only)
    std::size_t maxConnections = 0;         // 0 = chosen from the descriptor limit at start
    std::size_t maxConnectionsPerAddress = 0;   // 0 = a quarter of maxConnections, at most 16
    std::size_t maxSigningIn = 0;               // 0 = half of maxConnections
    std::uint32_t signInTimeoutMs = kDefaultSignInTimeoutMs;
    std::uint32_t closeTimeoutMs = kDefaultCloseTimeoutMs;
    std::uint32_t lockoutMs = kDefaultLockoutMs;
    std::uint32_t rateWindowMs = kDefaultRateWindowMs;
    std::uint32_t wrongCodesPerHour = kDefaultWrongCodesPerHour;
    int newAccountsPerWindow = kDefaultNewAccountsPerWindow;
    std::uint64_t tokenIdleMs = kDefaultTokenIdleMs;
    std::uint32_t shutdownGraceMs = kDefaultShutdownGraceMs;
    std::uint32_t turnSeconds = kDefaultTurnSeconds;   // a player's time for one turn
    std::string botLevel = "normal";        // how the bots play (BotLevelNames())
    bool help = false;
    bool version = false;
};

// One option of the command line. `arg` names its value in --help and the manual
// ("" for a flag); `help` is its text there, defaults included (--help wraps it).
struct OptionSpec {
    const char* name;   // without the leading "--"
    const char* arg;
    const char* help;
    // Applies the value (nullptr for a flag); false with a one-line message in error.
    bool (*apply)(const OptionSpec& row, const char* value, Options& out, std::string& error);
};

// Every option the server takes, in --help order.
const std::vector<OptionSpec>& OptionTable();

// The values --bot-level takes.
const std::vector<const char*>& BotLevelNames();

// Parses argv; false with a one-line message in error for a bad command line
// (a bad value, an unknown option, a missing value, --show-codes away from loopback,
// only one of --tls-cert and --tls-key, either without a TLS listener).
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);

// The --help text, made from OptionTable().
const std::string& UsageText();

// Whether the IPv4 literal is a loopback address (127.0.0.0/8).
bool IsLoopback(const std::string& host);

// Whether any listener speaks TLS (--tls or --listen-tls).
inline bool UsesTls(const Options& o) { return o.tls || !o.tlsHost.empty(); }

}  // namespace server
