#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr std::uint32_t kReapPollMs = 10;   // how often a stopping child is looked at

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void RunChild(const char* program, char* const argv[], pid_t parent, int outWrite, int errWrite) {
    // The child ends with the thread that started it; if that already happened
    // (the parent changed), it ends now.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(outWrite, STDOUT_FILENO) < 0 ||
        dup2(errWrite, STDERR_FILENO) < 0) {
        _exit(127);
    }
    // Nothing else of the client's goes along: not its lock on the data folder, not its
    // display connection, not its sockets.
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
    {
        const long max = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd) close(static_cast<int>(fd));
    }
    // The signal mask and dispositions of the client (SIGPIPE ignored) are not the
    // server's business.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    execv(program, argv);
    _exit(127);
}

}  // namespace

bool StartChild(const std::string& program, const std::vector<std::string>& args, ChildProcess& out,
                std::string& why) {
    if (access(program.c_str(), X_OK) != 0) {
        why = program + ": " + std::strerror(errno);
        return false;
    }
    // Everything the child needs is made before the fork.
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            if (fd >= 0) close(fd);
        }
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        return false;
    }
    if (pid == 0) RunChild(program.c_str(), argv.data(), parent, outPipe[1], errPipe[1]);
    close(outPipe[1]);
    close(errPipe[1]);
    out.pid = pid;
    out.outFd = outPipe[0];
    out.errFd = errPipe[0];
    return true;
}

bool ChildRunning(ChildProcess& child) {
    if (child.pid <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(child.pid, &status, WNOHANG);
    if (r == 0) return true;
    if (r == child.pid || (r < 0 && errno == ECHILD)) child.pid = -1;
    return child.pid > 0;
}

void StopChild(ChildProcess& child, std::uint32_t waitMs) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        // Real time: the child's shutdown does not follow a test's clock.
        const std::uint64_t deadline = WallMonotonicNs() + static_cast<std::uint64_t>(waitMs) * 1000000ull;
        while (ChildRunning(child) && WallMonotonicNs() < deadline) WallSleepMs(kReapPollMs);
        if (child.pid > 0) {
            kill(child.pid, SIGKILL);
            int status = 0;
            waitpid(child.pid, &status, 0);
            child.pid = -1;
        }
    }
}

void CloseChildPipes(ChildProcess& child) {
    CloseFd(child.outFd);
    CloseFd(child.errFd);
}

}  // namespace platform
