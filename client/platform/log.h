// The log sink: one printf-style call with a level. Level 2 is an error, 4 is
// information. Messages at or below the current level go to stderr; the level
// starts at 2 and is raised with --log-level N or KORVANE_LOG=N.
//
// What a line holds may come from a server or a file (a mobile number, a host
// name, a reason): every byte outside printable ASCII is written as \xNN, and a
// backslash as \\, so nothing a peer sends can forge a line or drive the terminal.
#pragma once

#include <functional>
#include <string>

namespace platform {

inline constexpr int kLogError = 2;  // failures the user or a developer should see
inline constexpr int kLogInfo = 4;   // progress of loading, sign-in and the like

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text as a log line shows it (the escaping above).
std::string EscapeForLog(const std::string& text);

void SetLogLevel(int level);
int LogLevel();

// Tests capture every formatted line (whatever the level) with a hook; nullptr removes it.
using LogHook = std::function<void(int level, const std::string& text)>;
void SetLogHook(LogHook hook);

}  // namespace platform
