#include "log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {
namespace {

constexpr std::size_t kMaxLogKeys = 16384;   // (source, line) pairs remembered; older windows go first

int gLevel = kDefaultLogLevel;
std::mutex gMutex;   // the bursts, and whole lines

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

// Whether stderr is the journal's stream (systemd sets JOURNAL_STREAM to its
// device:inode): then each line starts with its syslog priority, "<3>", which the
// journal takes off and keeps as the line's priority.
bool ToJournal() {
    static const bool journal = [] {
        const char* stream = std::getenv("JOURNAL_STREAM");
        struct stat st {};
        if (!stream || fstat(STDERR_FILENO, &st) != 0) return false;
        unsigned long long dev = 0, ino = 0;
        return std::sscanf(stream, "%llu:%llu", &dev, &ino) == 2 && dev == st.st_dev && ino == st.st_ino;
    }();
    return journal;
}

// The syslog priority of a level: 1 critical, 2 error, 3 notice, 4 info, 5 debug.
int Priority(int level) {
    switch (level) {
        case 1: return 2;
        case kLogError: return 3;
        case kLogEvent: return 5;
        case kLogInfo: return 6;
        default: return 7;
    }
}

void Prefix(int priority) {
    if (ToJournal()) std::fprintf(stderr, "<%d>", priority);
    std::fputs("korvane-server: ", stderr);
}

void Write(int priority, const char* format, std::va_list args) {
    Prefix(priority);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

// Whether one more line fits the burst's window; a new window first reports what
// the last one held back.
bool Admit(Burst& b, std::uint64_t now, int limit, unsigned windowMs, const char* what) {
    if (now - b.startMs >= windowMs) {
        if (b.held > 0) {
            Prefix(kPriorityWarning);
            std::fprintf(stderr, "(%d more lines %s held back)\n", b.held, what);
        }
        b = Burst{now, 0, 0};
    }
    if (++b.lines > limit) {
        ++b.held;
        return false;
    }
    return true;
}

}  // namespace

void SetLogLevel(int level) { gLevel = level; }
int LogLevel() { return gLevel; }

void Log(int level, const char* format, ...) {
    if (level > gLevel) return;
    const int priority = Priority(level);
    std::lock_guard<std::mutex> lock(gMutex);
    // Keyed by the format's address: every call site has its own.
    static std::unordered_map<const char*, Burst> bursts;
    if (!Admit(bursts[format], SteadyMs(), kLogBurst, kLogBurstWindowMs, "like the next")) return;
    std::va_list args;
    va_start(args, format);
    Write(priority, format, args);
    va_end(args);
}

void LogFrom(const Source& source, int level, const char* format, ...) {
    if (level > gLevel) return;
    const int priority = Priority(level);
    std::lock_guard<std::mutex> lock(gMutex);
    // Keyed by the source and the call site: a flood of one kind of line from a
    // source does not hide another kind (the line that says it was dropped).
    static std::unordered_map<std::string, Burst> bursts;
    const std::uint64_t now = SteadyMs();
    const std::string key = source + '/' + std::to_string(reinterpret_cast<std::uintptr_t>(format));
    if (bursts.size() >= kMaxLogKeys && !bursts.contains(key)) {
        std::erase_if(bursts, [now](const auto& kv) { return now - kv.second.startMs >= kSourceLogWindowMs; });
        if (bursts.size() >= kMaxLogKeys) bursts.erase(bursts.begin());
    }
    const std::string what = "like the next from " + source;
    if (!Admit(bursts[key], now, kSourceLogLines, kSourceLogWindowMs, what.c_str())) return;
    // And a crowd of sources together: each kind of line kLogBurst times a second at most.
    static std::unordered_map<const char*, Burst> kinds;
    if (!Admit(kinds[format], now, kLogBurst, kLogBurstWindowMs, "like the next from many addresses")) return;
    std::va_list args;
    va_start(args, format);
    Write(priority, format, args);
    va_end(args);
}

void LogWarning(const char* format, ...) {
    if (kLogWarn > gLevel) return;
    std::lock_guard<std::mutex> lock(gMutex);
    std::va_list args;
    va_start(args, format);
    Write(kPriorityWarning, format, args);
    std::fflush(stderr);
    va_end(args);
}

void LogConsole(const char* format, ...) {
    if (kLogWarn > gLevel) return;
    std::lock_guard<std::mutex> lock(gMutex);
    std::va_list args;
    va_start(args, format);
    Write(kPriorityNotice, format, args);
    std::fflush(stderr);
    va_end(args);
}

}  // namespace server
