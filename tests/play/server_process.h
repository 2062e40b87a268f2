// The real practice server as a child process for end-to-end tests: listening on
// 127.0.0.1 at a port the system picks, with its database in the test's own
// directory. Start waits (bounded) for the line that tells the port; Stop sends
// SIGTERM (twice when a round in play holds it up) and waits (bounded) for a clean
// exit, killing it only when it hangs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace playtest {

inline constexpr std::chrono::milliseconds kServerStartWait{20000};   // an ASan build starts slowly
inline constexpr std::chrono::milliseconds kServerStopWait{10000};
inline constexpr std::chrono::milliseconds kServerSecondSignal{1000};   // then SIGTERM again: stop now

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs the server binary with --listen 127.0.0.1:0, --db dbPath and the extra
    // arguments; false when it did not say where it listens in time.
    bool Start(const std::string& binary, const std::string& dbPath, const std::vector<std::string>& extra);
    // SIGTERM and a bounded wait; the exit status (-1 when it had to be killed or
    // was not running).
    int Stop();

    std::uint16_t Port() const { return port_; }
    // The certificate fingerprint a TLS server printed before it listened ("" for none).
    const std::string& Fingerprint() const { return fingerprint_; }
    bool Running() const { return pid_ > 0; }
    // The server's stderr, kept in a file beside the database (for failure messages).
    std::string LogText() const;

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::uint16_t port_ = 0;
    std::string fingerprint_;
    std::string logPath_;
};

}  // namespace playtest
