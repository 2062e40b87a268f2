// A helper program the client starts and owns: the practice server.
//
// The child gets nothing of the client's: no open descriptor but its standard
// streams, whose output comes back through pipes. It is told to end (SIGTERM) when
// the thread that started it ends, so a client that dies, however it dies, leaves no
// child behind; the thread must be one that lives as long as the client wants the
// child (the main thread does).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ChildProcess {
    pid_t pid = -1;          // -1: not running (never started, or reaped)
    int outFd = -1;          // read end of the child's standard output
    int errFd = -1;          // read end of the child's standard error
};

// Starts program with args (argv[0] is program itself), its standard input from
// /dev/null. False, with why, when it cannot be started (the program missing is
// noticed here, before any fork).
bool StartChild(const std::string& program, const std::vector<std::string>& args, ChildProcess& out,
                std::string& why);

// Whether the child still runs; reaps it (and forgets its pid) when it has ended.
bool ChildRunning(ChildProcess& child);

// Asks the child to end (SIGTERM), waits up to waitMs for it, then kills it
// (SIGKILL) and reaps it. Nothing when it is not running. The pipes stay open for
// whoever still reads them: CloseChildPipes once that reader is done.
void StopChild(ChildProcess& child, std::uint32_t waitMs);
void CloseChildPipes(ChildProcess& child);

}  // namespace platform
