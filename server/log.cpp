#include "log.h"

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace server {
namespace {

int gLevel = kDefaultLogLevel;

struct Burst {
    std::uint64_t startMs = 0;
    int lines = 0;
    int held = 0;
};

std::uint64_t SteadyMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void Write(const char* format, std::va_list args) {
    std::fprintf(stderr, "korvane-server: ");
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

void SetLogLevel(int level) { gLevel = level; }
int LogLevel() { return gLevel; }

void Log(int level, const char* format, ...) {
    if (level > gLevel) return;
    // Keyed by the format's address: every call site has its own.
    static std::unordered_map<const char*, Burst> bursts;
    Burst& b = bursts[format];
    const std::uint64_t now = SteadyMs();
    if (now - b.startMs >= kLogBurstWindowMs) {
        if (b.held > 0) std::fprintf(stderr, "korvane-server: (%d more lines like the next held back)\n", b.held);
        b = Burst{now, 0, 0};
    }
    if (++b.lines > kLogBurst) {
        ++b.held;
        return;
    }
    std::va_list args;
    va_start(args, format);
    Write(format, args);
    va_end(args);
}

void LogConsole(const char* format, ...) {
    if (kLogWarn > gLevel) return;
    std::va_list args;
    va_start(args, format);
    Write(format, args);
    std::fflush(stderr);
    va_end(args);
}

}  // namespace server
