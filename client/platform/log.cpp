/*
 * Formats each message into a fixed buffer and escapes it. It then hands the message to the test
 * hook under g_hookMutex, whatever the level, and prints it to stderr when its level is at most
 * the atomic g_level.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::atomic<int> g_level{kLogError};
std::mutex g_hookMutex;
LogHook g_hook;

}  // namespace

std::string EscapeForLog(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

void Log(int level, const char* format, ...) {
    char raw[1024];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 1023 bytes before escaping.
    std::vsnprintf(raw, sizeof raw, format, args);
    va_end(args);
    const std::string line = EscapeForLog(raw);
    const char* text = line.c_str();
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // The hook runs with the mutex held, so it must not call Log or SetLogHook.
        if (g_hook) g_hook(level, line);
    }
    if (level <= g_level.load()) std::fprintf(stderr, "korvane[%d]: %s\n", level, text);
}

void SetLogLevel(int level) { g_level = level; }
int LogLevel() { return g_level; }

void SetLogHook(LogHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

}  // namespace platform
