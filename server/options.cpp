/*
 * Turns the command line, and any --config files, into an Options value. The table kOptions drives
 * everything: each row holds a name, an argument word (empty for a flag), help text and an apply
 * function that writes one field or reports an error. ParseOptions builds getopt_long's array from
 * the table, uses the row index as each option's id, and calls the row's apply function in
 * command-line order. ApplyConfig sends each file line through the same apply functions, so a file
 * and the command line accept exactly the same values. MakeUsage wraps the rows' help into the
 * --help text. Once every word is applied, the cross-option rules on TLS files and --show-codes
 * run.
 */
#include "options.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace server {
namespace {

// IsLoopback compares the top byte of an IPv4 address, in host order, against these.
constexpr std::uint32_t kLoopbackNet = 0x7F000000u;   // 127.0.0.0/8
constexpr std::uint32_t kLoopbackMask = 0xFF000000u;
constexpr long kMaxMs = 24L * 3600 * 1000;
constexpr long kMaxTokenIdleMs = 365L * 24 * 3600 * 1000;
// Ids of 256 and up cannot clash with 'h', '?' or ':', which getopt_long returns as plain
// characters.
constexpr int kFirstOptionId = 256;   // getopt ids of the table's rows: 256 + index (no short forms but -h)
constexpr std::size_t kHelpColumn = 28;   // where the help texts start in --help
constexpr std::size_t kHelpWidth = 100;   // and where they wrap

// Rejects out-of-range values (errno set by strtol), empty text, trailing characters and values
// outside [min, max], with both bounds inclusive. "12x" and "" fail, and "-5" fails when min is 0.
// Leading spaces are skipped by strtol, so " 12" passes.
bool ParseNumber(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// A numeric option's value into target; false with "bad --name: value" in error.
template <typename T>
bool Number(const OptionSpec& row, const char* text, long min, long max, T& target, std::string& error) {
    long v = 0;
    if (!ParseNumber(text, min, max, v)) {
        error = std::string("bad --") + row.name + ": " + text;
        return false;
    }
    target = static_cast<T>(v);
    return true;
}

// HOST[:PORT] of --listen and --listen-tls, HOST an IPv4 address or a bracketed IPv6 one
// ([::1]:34300); false with "bad --name address: text" in error. The host is kept without
// its brackets.
bool ParseHostPort(const OptionSpec& row, const char* value, std::string& hostOut, std::uint16_t& portOut,
                   std::string& error) {
    const std::string text = value;
    std::string host;
    std::string portText;
    bool good = true;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        good = close != std::string::npos;
        if (good) {
            host = text.substr(1, close - 1);
            const std::string rest = text.substr(close + 1);
            // After the bracket there may be nothing, or a colon followed by at least one
            // character.
            good = rest.empty() || (rest[0] == ':' && rest.size() > 1);
            if (good && !rest.empty()) portText = rest.substr(1);
            in6_addr addr6{};
            good = good && inet_pton(AF_INET6, host.c_str(), &addr6) == 1;
        }
    } else {
        const std::size_t colon = text.rfind(':');
        host = colon == std::string::npos ? text : text.substr(0, colon);
        if (colon != std::string::npos) portText = text.substr(colon + 1);
        in_addr addr{};
        // A trailing colon with no digits is refused here rather than read as "keep the port".
        good = inet_pton(AF_INET, host.c_str(), &addr) == 1 && (colon == std::string::npos || !portText.empty());
    }
    // Starting from the current port means an address without a port keeps the default or an
    // earlier --listen's port. Port 0 is accepted.
    long port = portOut;
    if (!good || (!portText.empty() && !ParseNumber(portText.c_str(), 0, 65535, port))) {
        error = std::string("bad --") + row.name + " address: " + text;
        return false;
    }
    // Nothing is written on failure, so a bad value leaves both fields as they were.
    hostOut = host;
    portOut = static_cast<std::uint16_t>(port);
    return true;
}

bool ParseListen(const OptionSpec& row, const char* value, Options& out, std::string& error) {
    return ParseHostPort(row, value, out.host, out.port, error);
}

bool ParseListenTls(const OptionSpec& row, const char* value, Options& out, std::string& error) {
    return ParseHostPort(row, value, out.tlsHost, out.tlsPort, error);
}

// A text option's apply: the field, named once beside its help.
template <auto Field>
bool TextField(const OptionSpec&, const char* value, Options& out, std::string&) {
    out.*Field = value;
    return true;
}

// The match is exact and case-sensitive. A miss lists the names, for example "bad --bot-level:
// Hard (easy, normal, hard)".
bool ParseBotLevel(const OptionSpec& row, const char* value, Options& out, std::string& error) {
    for (const char* name : BotLevelNames()) {
        if (std::strcmp(name, value) == 0) {
            out.botLevel = value;
            return true;
        }
    }
    error = std::string("bad --") + row.name + ": " + value + " (";
    for (std::size_t i = 0; i < BotLevelNames().size(); ++i) error += (i ? ", " : "") + std::string(BotLevelNames()[i]);
    error += ")";
    return false;
}

// A numeric option's apply: the field and its bounds, named once beside its help.
template <auto Field, long Min, long Max>
bool NumberField(const OptionSpec& row, const char* value, Options& out, std::string& error) {
    return Number(row, value, Min, Max, out.*Field, error);
}

// ApplyConfig searches kOptions and is itself a row of kOptions, so it is declared before the
// table.
bool ApplyConfig(const OptionSpec& row, const char* path, Options& out, std::string& error);

// A row's position is its getopt id (256 plus the index) and its place in --help, so reordering
// rows changes only the help text. A row's arg is empty for a flag, and that emptiness is what
// both getopt_long and ApplyConfig test.
const std::vector<OptionSpec> kOptions = {
    {"config", "FILE",
     "read settings from FILE, one 'key = value' a line: the keys are these options' names without the dashes "
     "(a flag takes true or false), lines starting with # are comments; the file and the command line apply in "
     "their order, so an option after --config overrides the file; an unknown key or a bad value stops the start "
     "with the file, the line and the reason",
     ApplyConfig},
    {"listen", "HOST:PORT", "address to listen on (default 127.0.0.1:34300; an IPv6 one in brackets, [::1]:34300; port 0 = any free port)", ParseListen},
    {"tls", "", "the clients of --listen speak TLS 1.3 (the client's tls:// addresses); see --tls-cert",
     [](const OptionSpec&, const char*, Options& o, std::string&) {
         // Flag rows ignore their value. getopt passes nullptr for them, and so does ApplyConfig.
         o.tls = true;
         return true;
     }},
    {"listen-tls", "HOST:PORT",
     "also listen with TLS 1.3 at this address, beside the plain --listen (default port 34301; port 0 = any free "
     "port)",
     ParseListenTls},
    {"tls-cert", "FILE",
     "the TLS certificate (PEM, any chain after it), with --tls-key; without both, a key and a self-signed "
     "certificate are made at the first start and kept owner-only beside the database (DB.tls-key.pem, "
     "DB.tls-cert.pem); the certificate's SHA-256 fingerprint is printed at every start",
     TextField<&Options::tlsCert>},
    {"tls-key", "FILE", "the private key (PEM) of --tls-cert", TextField<&Options::tlsKey>},
    {"db", "FILE",
     "the account database (default korvane.db in the working directory; installed, in $XDG_DATA_HOME/korvane/)",
     [](const OptionSpec&, const char* v, Options& o, std::string&) {
         // This row's lambda does the same as TextField<&Options::db>.
         o.db = v;
         return true;
     }},
    {"log-level", "N", "1 fatal .. 5 every frame (default 3: accepts, sign-ins, locks, money moves, dropped clients)",
     NumberField<&Options::logLevel, 0, 9>},
    {"seed-agent", "MOBILE", "make the account of MOBILE a master agent (repeatable)",
     [](const OptionSpec&, const char* v, Options& o, std::string&) {
         // The option is repeatable: every --seed-agent, from the command line or a file, appends,
         // and none replaces.
         o.seedAgents.push_back(v);
         return true;
     }},
    {"idle-timeout-ms", "N", "drop a connection silent for N ms; before sign-in keepalives do not count (default 60000)",
     NumberField<&Options::idleTimeoutMs, 100, kMaxMs>},
    {"sign-in-timeout-ms", "N", "drop a connection not signed in N ms after it was accepted (default 120000)",
     NumberField<&Options::signInTimeoutMs, 100, kMaxMs>},
    {"max-output-bytes", "N",
     "drop a client that leaves more than N bytes of replies unread, counting what the kernel still holds "
     "(default 262144; before sign-in a sixteenth of it)",
     NumberField<&Options::maxOutputBytes, 1024, 64L * 1024 * 1024>},
    {"max-frames-per-second", "N", "drop a client that sends more frames in a second (default 200)",
     NumberField<&Options::maxFramesPerSecond, 1, 1000000>},
    {"max-connections", "N", "clients at once (default: a quarter of the descriptor limit, at most 1000)",
     NumberField<&Options::maxConnections, 1, kMaxConnectionsLimit>},
    {"max-connections-per-address", "N",
     "clients at once from one address (default: a quarter of --max-connections, at most 16)",
     NumberField<&Options::maxConnectionsPerAddress, 1, kMaxConnectionsLimit>},
    {"max-signing-in", "N",
     "of those, clients still signing in (TLS handshakes included) at once; when full, a newcomer takes the place of "
     "the oldest from the address with the most (default: half of --max-connections)",
     NumberField<&Options::maxSigningIn, 1, kMaxConnectionsLimit>},
    {"close-timeout-ms", "N", "a closing connection, or a write that makes no progress, ends after N ms (default 10000)",
     NumberField<&Options::closeTimeoutMs, 100, kMaxMs>},
    {"show-codes", "",
     "show each one-time code in the client's own notice: for playing alone on one machine (loopback addresses "
     "only); otherwise the code is printed here, on the server's console, for whoever runs the server to read out",
     [](const OptionSpec&, const char*, Options& o, std::string&) {
         o.showCodes = true;
         return true;
     }},
    {"lockout-ms", "N",
     "the first lock-out of an address after too many wrong sign-in codes (and of a player after wrong friend codes); "
     "each further one is twice as long, up to a day (default 60000)",
     NumberField<&Options::lockoutMs, 100, kMaxMs>},
    {"rate-window-ms", "N", "the window of the code-request and new-account limits (default 60000)",
     NumberField<&Options::rateWindowMs, 1, kMaxMs>},
    {"new-accounts-per-window", "N",
     "new accounts (each paid from the house) the whole server makes in a window of --rate-window-ms; one "
     "address may make 5 (default 60)",
     NumberField<&Options::newAccountsPerWindow, 1, 1000000>},
    {"wrong-codes-per-hour", "N",
     "wrong one-time codes compared in an hour from one address (an IPv6 /64); there is no server-wide limit, "
     "so a crowd never stops anyone else's sign-in (default 5)",
     NumberField<&Options::wrongCodesPerHour, 1, 1000000>},
    {"token-idle-ms", "N", "a session token unused for N ms no longer signs in (default 2592000000, 30 days)",
     NumberField<&Options::tokenIdleMs, 1000, kMaxTokenIdleMs>},
    {"shutdown-grace-ms", "N",
     "after SIGTERM, rounds in play may finish for N ms; then they are void (default 120000); a second SIGTERM "
     "voids them at once",
     NumberField<&Options::shutdownGraceMs, 0, kMaxMs>},
    {"bot-wait-ms", "N", "bots take a table's empty seats N ms after its first player sat (default 5000)",
     NumberField<&Options::botWaitMs, 0, kMaxMs>},
    {"bot-tables", "N", "open N tables of bots only, which play for as long as the server runs",
     NumberField<&Options::botTables, 0, kMaxBotTables>},
    {"bot-threads", "N", "the bots decide on N threads beside the event loop (1 to 64; default 0: the cores less one, "
     "at least one)",
     NumberField<&Options::botThreads, 0, kMaxBotThreads>},
    {"turn-seconds", "N", "a player's time for one turn before the server plays it (5 to 600, default 30)",
     NumberField<&Options::turnSeconds, kMinTurnSeconds, kMaxTurnSeconds>},
    {"bot-level", "easy|normal|hard", "how the bots play (default normal; docs/bots.md)", ParseBotLevel},
    {"help", "", "this text (also -h)",
     [](const OptionSpec&, const char*, Options& o, std::string&) {
         o.help = true;
         return true;
     }},
    {"version", "", "the server's version",
     [](const OptionSpec&, const char*, Options& o, std::string&) {
         o.version = true;
         return true;
     }},
};

// Carriage returns are stripped too, so files with CRLF line endings read the same. All-blank text
// gives an empty string.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Rows that are no setting of a running server: they cannot come from a file.
bool NotASetting(const OptionSpec& row) {
    return std::strcmp(row.name, "config") == 0 || std::strcmp(row.name, "help") == 0 ||
           std::strcmp(row.name, "version") == 0;
}

// --config FILE: each "key = value" line goes through the row of the option of that
// name, as the command line's --key value would.
bool ApplyConfig(const OptionSpec&, const char* path, Options& out, std::string& error) {
    // A folder opens, and reads as nothing: it would pass for an empty file.
    std::error_code ec;
    // The error_code form reports a missing path as "not a folder" instead of throwing, so the
    // ifstream below then gives the read error.
    if (std::filesystem::is_directory(path, ec)) {
        error = std::string("cannot read ") + path + ": " + std::strerror(EISDIR);
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    // number counts every line, blank and comment lines included, so "FILE:N:" in an error points
    // at the real line.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(path) + ":" + std::to_string(number) + ": ";
        const std::string text = Trim(line);
        // Only a # at the start of a trimmed line makes a comment. In "key = 5 # note" the value
        // is "5 # note".
        if (text.empty() || text[0] == '#') continue;
        // Only the first = splits the line, so a value may itself contain =.
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            error = where + "not 'key = value': " + text;
            return false;
        }
        const std::string key = Trim(text.substr(0, eq));
        const std::string value = Trim(text.substr(eq + 1));
        const OptionSpec* row = nullptr;
        for (const OptionSpec& o : kOptions)
            if (key == o.name) row = &o;
        if (!row) {
            error = where + "unknown key: " + key;
            return false;
        }
        if (NotASetting(*row)) {
            error = where + key + " cannot be set in a file";
            return false;
        }
        // An empty value is refused, so a file cannot set a text option to the empty string.
        if (value.empty()) {
            error = where + "no value for " + key;
            return false;
        }
        std::string reason;
        // An empty arg marks a flag, the same test ParseOptions uses to choose no_argument.
        if (!*row->arg) {
            // A flag: true sets it, false leaves it as it is (unset unless the command line set it).
            if (value != "true" && value != "false") {
                error = where + "bad " + key + ": " + value + " (true or false)";
                return false;
            }
            // "false" cannot clear a flag the command line set earlier; it only leaves the flag
            // untouched.
            if (value == "true" && !row->apply(*row, nullptr, out, reason)) {
                error = where + reason;
                return false;
            }
            continue;
        }
        // The row's own error, such as "bad --lockout-ms: 5", gets the file and line put in front
        // of it.
        if (!row->apply(*row, value.c_str(), out, reason)) {
            error = where + reason;
            return false;
        }
    }
    // A loop that ends at end of file only sets eof and fail. bad means the stream itself failed
    // partway.
    if (in.bad()) {
        error = std::string("cannot read ") + path;
        return false;
    }
    return true;
}

// Each option's text starts at kHelpColumn and wraps at kHelpWidth.
std::string MakeUsage() {
    std::string text =
        "usage: korvane-server [options]\n"
        "       korvane-server account show|lock|unlock|revoke MOBILE [--db FILE]\n";
    for (const OptionSpec& o : kOptions) {
        std::string line = std::string("  --") + o.name + (*o.arg ? std::string(" ") + o.arg : "");
        // A long name puts its text on the next line.
        if (line.size() + 1 > kHelpColumn) {
            text += line + "\n";
            line.clear();
        }
        // After the check above, line.size() is at most 27, so the padding count never underflows.
        line += std::string(kHelpColumn - line.size(), ' ');
        const std::string help = o.help;
        std::size_t at = 0;
        bool first = true;
        // Words split on single spaces. The first word on a line is always placed, so a word wider
        // than the space left runs past kHelpWidth instead of looping forever.
        while (at < help.size()) {
            std::size_t end = help.find(' ', at);
            if (end == std::string::npos) end = help.size();
            const std::string word = help.substr(at, end - at);
            if (!first && line.size() + 1 + word.size() > kHelpWidth) {
                text += line + "\n";
                line = std::string(kHelpColumn, ' ');
                first = true;
            }
            line += (first ? "" : " ") + word;
            first = false;
            // at skips the space, so two spaces in a row give an empty word and an extra space in
            // the output.
            at = end + 1;
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace

// Gives other code the same rows that parsing uses.
const std::vector<OptionSpec>& OptionTable() { return kOptions; }

const std::vector<const char*>& BotLevelNames() {
    // Built once, on first use.
    static const std::vector<const char*> names = {"easy", "normal", "hard"};
    return names;
}

// Only numeric addresses count. Any 127.x.y.z is loopback, while for IPv6 only ::1 is, and a name
// like "localhost" is not.
bool IsLoopback(const std::string& host) {
    in_addr addr{};
    if (inet_pton(AF_INET, host.c_str(), &addr) == 1) return (ntohl(addr.s_addr) & kLoopbackMask) == kLoopbackNet;
    in6_addr addr6{};
    return inet_pton(AF_INET6, host.c_str(), &addr6) == 1 && IN6_IS_ADDR_LOOPBACK(&addr6);
}

const std::string& UsageText() {
    // Built once, on first use, from the table.
    static const std::string text = MakeUsage();
    return text;
}

// Options are applied in command-line order, so a later option overrides an earlier one or a
// --config file's line. On failure, error holds one message and out may be partly filled.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const int id = kFirstOptionId + static_cast<int>(i);
        longOptions.push_back({kOptions[i].name, *kOptions[i].arg ? required_argument : no_argument, nullptr, id});
    }
    // getopt_long needs an all-zero row to end its array.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    optind = 0;   // a fresh scan (GNU): the parser may run more than once in a process
    opterr = 0;   // the messages are ours
    for (;;) {
        // optind of 0 means the scan has not started, and the first word looked at is argv[1].
        const int previous = optind == 0 ? 1 : optind;
        // The leading ':' makes a missing value return ':' rather than '?'. Both are below 256 and
        // land in the error branch below.
        const int id = getopt_long(argc, argv, ":h", longOptions.data(), nullptr);
        if (id == -1) break;
        if (id == 'h') {
            out.help = true;
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(id - kFirstOptionId);
        // Any id below 256 other than 'h', or past the table, is an unknown option or a missing
        // value.
        if (id < kFirstOptionId || index >= kOptions.size()) {
            // The word that failed: the one getopt just stepped over.
            const int at = optind > previous ? optind - 1 : previous;
            error = std::string("unknown option or missing value: ") + (at < argc ? argv[at] : "");
            return false;
        }
        // optarg is nullptr for a flag. The row writes its own message into error.
        if (!kOptions[index].apply(kOptions[index], optarg, out, error)) return false;
    }
    // GNU getopt_long moves words that are not options to the end, so a stray word such as "foo"
    // is left here and refused.
    if (optind < argc) {
        error = std::string("unknown option or missing value: ") + argv[optind];
        return false;
    }
    // The check only compares whether each field is empty: one file without the other is refused.
    if (out.tlsCert.empty() != out.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    // When UsesTls(out) is false, the message asks for --tls or --listen-tls.
    if (!out.tlsCert.empty() && !UsesTls(out)) {
        error = "--tls-cert and --tls-key are for a TLS listener: add --tls or --listen-tls";
        return false;
    }
    // These checks run after every word, so --show-codes and --listen may come in either order.
    // The TLS address is only checked when it is set.
    if (out.showCodes && !out.tlsHost.empty() && !IsLoopback(out.tlsHost)) {
        error = "--show-codes puts every sign-in code on the requesting client's screen; it is refused with "
                "--listen-tls " + out.tlsHost + " (use a loopback address such as 127.0.0.1)";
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
