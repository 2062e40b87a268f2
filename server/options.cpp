#include "options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace server {
namespace {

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

}  // namespace

const char* UsageText() {
    return "usage: korvane-server [options]\n"
           "  --listen HOST:PORT    address to listen on (default 127.0.0.1:34300; port 0 = any free port)\n"
           "  --db FILE             the account database (default korvane.db in the working directory)\n"
           "  --log-level N         1 fatal .. 5 every frame (default 3)\n"
           "  --seed-agent MOBILE   make the account of MOBILE a master agent (repeatable)\n"
           "  --idle-timeout-ms N   drop a connection silent for N ms (default 60000)\n"
           "  --max-output-bytes N  drop a client that leaves more than N bytes of replies unread (default 262144)\n"
           "  --max-frames-per-second N  drop a client that sends more frames in a second (default 200)\n"
           "  --bot-wait-ms N       bots take a table's empty seats N ms after its first player sat (default 5000)\n"
           "  --bot-tables N        open N tables of bots only, which play for as long as the server runs\n"
           "  --turn-seconds N      a player's time for one turn, then it is played for (default 30)\n"
           "  --bot-level LEVEL     how the bots play: easy or normal (default normal)\n"
           "  --help                this text\n";
}

bool ParseOptions(int argc, char** argv, Options& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--listen" && hasValue) {
            if (!ParseListen(argv[++i], out)) {
                error = std::string("bad --listen address: ") + argv[i];
                return false;
            }
        } else if (arg == "--db" && hasValue) {
            out.db = argv[++i];
        } else if (arg == "--log-level" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], 0, 9, v)) {
                error = std::string("bad --log-level: ") + argv[i];
                return false;
            }
            out.logLevel = static_cast<int>(v);
        } else if (arg == "--seed-agent" && hasValue) {
            out.seedAgents.push_back(argv[++i]);
        } else if (arg == "--idle-timeout-ms" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], 100, 24L * 3600 * 1000, v)) {
                error = std::string("bad --idle-timeout-ms: ") + argv[i];
                return false;
            }
            out.idleTimeoutMs = static_cast<std::uint32_t>(v);
        } else if (arg == "--max-output-bytes" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], 1024, 64L * 1024 * 1024, v)) {
                error = std::string("bad --max-output-bytes: ") + argv[i];
                return false;
            }
            out.maxOutputBytes = static_cast<std::size_t>(v);
        } else if (arg == "--max-frames-per-second" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], 1, 1000000, v)) {
                error = std::string("bad --max-frames-per-second: ") + argv[i];
                return false;
            }
            out.maxFramesPerSecond = static_cast<std::uint32_t>(v);
        } else if (arg == "--bot-wait-ms" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], 0, 24L * 3600 * 1000, v)) {
                error = std::string("bad --bot-wait-ms: ") + argv[i];
                return false;
            }
            out.botWaitMs = static_cast<std::uint32_t>(v);
        } else if (arg == "--bot-tables" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], 0, kMaxBotTables, v)) {
                error = std::string("bad --bot-tables: ") + argv[i];
                return false;
            }
            out.botTables = static_cast<int>(v);
        } else if (arg == "--turn-seconds" && hasValue) {
            long v = 0;
            if (!ParseNumber(argv[++i], kMinTurnSeconds, kMaxTurnSeconds, v)) {
                error = std::string("bad --turn-seconds: ") + argv[i];
                return false;
            }
            out.turnSeconds = static_cast<std::uint32_t>(v);
        } else if (arg == "--bot-level" && hasValue) {
            out.botLevel = argv[++i];
            if (out.botLevel != "easy" && out.botLevel != "normal") {
                error = "bad --bot-level (easy or normal): " + out.botLevel;
                return false;
            }
        } else {
            error = "unknown option or missing value: " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace server
