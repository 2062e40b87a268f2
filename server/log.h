// The server's log: one printf-style call with a level, to stderr.
//
// Levels: 1 fatal, 2 errors, 3 warnings (dropped clients), 4 information (sign-ins,
// tables), 5 detail (every frame). Only lines at or below the set level are written.
//
// A flood must not turn into a flood of log lines: the same line (the same format)
// more than kLogBurst times in kLogBurstWindowMs is held back, and the next line of
// it after the window says how many were.
#pragma once

namespace server {

inline constexpr int kLogError = 2;
inline constexpr int kLogWarn = 3;
inline constexpr int kLogInfo = 4;
inline constexpr int kLogDetail = 5;
inline constexpr int kDefaultLogLevel = 3;
inline constexpr int kLogBurst = 20;
inline constexpr unsigned kLogBurstWindowMs = 1000;

void SetLogLevel(int level);
int LogLevel();
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// What the person running the server must read (one-time codes): shown at the
// default level and never held back.
void LogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace server
