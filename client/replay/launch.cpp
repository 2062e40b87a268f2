#include "replay/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/log.h"

extern char** environ;

namespace replay {
namespace {

std::string g_dataDir;   // main thread only

// Waits for the player on a thread of its own: the parent's loop never blocks, and the
// player's exit status is collected the moment it ends.
void Reap(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

void SetPlayerDataDir(const std::string& dataDir) { g_dataDir = dataDir; }

pid_t LaunchPlayer(const std::string& program, const std::string& file) {
    std::vector<std::string> args = {program, "--replay", file};
    if (!g_dataDir.empty()) {
        args.push_back("--data-dir");
        args.push_back(g_dataDir);
    }
    args.push_back("--log-level");
    args.push_back(std::to_string(platform::LogLevel()));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        platform::Log(platform::kLogError, "replay: cannot start the player for %s (%s)", file.c_str(),
                      std::strerror(error));
        return -1;
    }
    Reap(pid);
    return pid;
}

}  // namespace replay
