#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace playtest {
namespace {

constexpr char kListeningLine[] = "listening on 127.0.0.1:";
constexpr char kFingerprintLine[] = "SHA-256 fingerprint: ";   // a TLS server's, printed before it listens
constexpr std::chrono::milliseconds kReapPoll{20};

// Polls waitpid every kReapPoll until the child is reaped (true); false on a waitpid error or once
// the deadline passes.
bool WaitExit(pid_t pid, std::chrono::milliseconds timeout, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return false;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kReapPoll);
    }
}

}  // namespace

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Start(const std::string& binary, const std::string& dbPath,
                          const std::vector<std::string>& extra) {
    int out[2];
    if (pipe(out) != 0) return false;
    logPath_ = dbPath + ".log";
    std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--db", dbPath};
    args.insert(args.end(), extra.begin(), extra.end());

    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // logPath_ was set before fork, so the child sees the same path.
        const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the parent's atexit handlers and stream
        // flushes in the child.
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 once the child exits, which ends the loop
    // early.
    close(out[1]);
    pid_ = pid;
    stdoutFd_ = out[0];

    // The line that names the port (after a TLS server's fingerprint).
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartWait;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{stdoutFd_, POLLIN, 0};
        // The 50 ms poll timeout lets the deadline be checked again while the server is silent.
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t n = read(stdoutFd_, buf, sizeof buf);
        if (n <= 0) break;   // the server ended before it listened
        seen.append(buf, static_cast<std::size_t>(n));
        const std::size_t at = seen.find(kListeningLine);
        // The newline after the prefix must already be buffered, so atoi sees every digit of the
        // port.
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            port_ = static_cast<std::uint16_t>(std::atoi(seen.c_str() + at + sizeof kListeningLine - 1));
            const std::size_t print = seen.find(kFingerprintLine);
            // A fingerprint line is only taken when it comes before the listening line.
            if (print != std::string::npos && print < at) {
                const std::size_t from = print + sizeof kFingerprintLine - 1;
                fingerprint_ = seen.substr(from, seen.find('\n', from) - from);
            }
            return port_ != 0;
        }
    }
    return false;
}

int ServerProcess::Stop() {
    // Nothing is signalled when no child is held.
    if (pid_ <= 0) return -1;
    int status = 0;
    int result = -1;
    // A round in play may finish after the first SIGTERM; the second stops the server
    // at once (the round void).
    kill(pid_, SIGTERM);
    const bool quick = WaitExit(pid_, kServerSecondSignal, status);
    if (!quick) kill(pid_, SIGTERM);
    if (quick || WaitExit(pid_, kServerStopWait, status)) {
        // Only a normal exit yields a status; death by a signal gives -1.
        result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        kill(pid_, SIGKILL);
        WaitExit(pid_, kServerStopWait, status);
    }
    pid_ = -1;
    if (stdoutFd_ >= 0) close(stdoutFd_);
    stdoutFd_ = -1;
    return result;
}

std::string ServerProcess::LogText() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace playtest
