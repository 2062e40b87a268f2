#include "log.h"

#include <cstdarg>
#include <cstdio>

namespace server {
namespace {
int gLevel = kDefaultLogLevel;
}  // namespace

void SetLogLevel(int level) { gLevel = level; }
int LogLevel() { return gLevel; }

void Log(int level, const char* format, ...) {
    if (level > gLevel) return;
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "korvane-server: ");
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

}  // namespace server
