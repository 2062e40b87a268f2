// The server's log: one printf-style call with a level, to stderr.
//
// Levels: 1 fatal, 2 errors, 3 what the operator sees by default (accepted peers,
// sign-ins, lock-outs, refused guesses, cash-outs and agent transfers, dropped
// clients), 4 information (tables, load), 5 detail (every frame). Only lines at or
// below the set level are written. Any thread may log (the database worker does).
//
// A flood must not turn into a flood of log lines. A line about a client goes
// through LogFrom with the client's source: each source may write kSourceLogLines
// lines of each kind in kSourceLogWindowMs, and all sources together kLogBurst of
// a kind in kLogBurstWindowMs; the rest are held back and counted in one line at
// the next window. Other lines are held back per call site: the same format more
// than kLogBurst times in kLogBurstWindowMs. No line holds a session token; only
// LogConsole, the operator's own channel, holds one-time codes (and the number of
// codes a source may ask for is limited, so its lines are too).
//
// Under systemd (stderr is the journal's stream) every line starts with its syslog
// priority ("<3>"): 1 critical, 2 error, 3 notice, 4 info, 5 debug; LogWarning's
// lines are warnings.
#pragma once

#include "source.h"

namespace server {

inline constexpr int kLogError = 2;
inline constexpr int kLogWarn = 3;
inline constexpr int kLogEvent = 3;      // shown by default: what a crowd or a thief would do
inline constexpr int kLogInfo = 4;
inline constexpr int kLogDetail = 5;
inline constexpr int kDefaultLogLevel = 3;
inline constexpr int kPriorityWarning = 4;   // syslog priorities of the journal
inline constexpr int kPriorityNotice = 5;
inline constexpr int kLogBurst = 20;
inline constexpr unsigned kLogBurstWindowMs = 1000;
inline constexpr int kSourceLogLines = 20;
inline constexpr unsigned kSourceLogWindowMs = 10000;

void SetLogLevel(int level);
int LogLevel();
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A line about something a client did, held back by the client's source.
void LogFrom(const Source& source, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Something the person running the server should change (shown at the default
// level, never held back, a warning in the journal).
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What the person running the server must read (one-time codes): shown at the
// default level and never held back.
void LogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace server
