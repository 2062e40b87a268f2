#include "shell/practice_room.h"

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "files/paths.h"
#include "net/connection.h"
#include "platform/child_process.h"
#include "platform/log.h"
#include "shell/options.h"

namespace shell {
namespace {

constexpr const char* kServerProgram = "korvane-server";
constexpr const char* kDatabaseName = "korvane.db";
constexpr const char* kListeningLine = "listening on";   // what the server prints once it listens
constexpr std::uint32_t kStopWaitMs = 5000;              // a server's clean stop, at most
constexpr std::size_t kMaxLine = 512;                    // longest output line kept whole

// The room's state is the main thread's, but for what the output reader notes (the
// server listens, or it ended): that thread and the main thread meet under this lock,
// held for a few assignments or a copy.
std::mutex& RoomLock() {
    static std::mutex lock;
    return lock;
}

// The server process and the thread that reads its output; both started and stopped
// on the main thread.
struct RoomProcess {
    platform::ChildProcess child;
    std::thread reader;
};

RoomProcess& Process() {
    static RoomProcess process;
    return process;
}

// Reads the server's output until it closes both streams (the server ended).
// Output is not kept: the server's console shows one-time codes, and no log of the
// client holds one. Until it listens, its last error line says why it did not start.
void ReadOutput(int outFd, int errFd) {
    std::string lastError;
    std::string partial[2];
    bool listening = false;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[1024];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                fds[i].fd = -1;
                --open;
                continue;
            }
            partial[i].append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nl = partial[i].find('\n'); nl != std::string::npos; nl = partial[i].find('\n')) {
                const std::string line = partial[i].substr(0, std::min(nl, kMaxLine));
                partial[i].erase(0, nl + 1);
                if (i == 0 && !listening && line.find(kListeningLine) != std::string::npos) {
                    listening = true;
                    {
                        std::lock_guard<std::mutex> lock(RoomLock());
                        PracticeRoom().phase = RoomPhase::Running;
                    }
                    platform::Log(platform::kLogInfo, "practice room: the server listens");
                    net::RequestAttempt();
                } else if (i == 1 && !listening && !line.empty()) {
                    lastError = line;
                }
            }
            if (partial[i].size() > kMaxLine) partial[i].clear();
        }
    }
    std::lock_guard<std::mutex> lock(RoomLock());
    PracticeRoomState& room = PracticeRoom();
    room.phase = RoomPhase::Failed;
    room.ran = listening;
    room.failure = listening ? "The practice room stopped." : "The practice room could not start" +
                                                                  (lastError.empty() ? "." : ": " + lastError);
    platform::Log(platform::kLogInfo, "practice room: %s", room.failure.c_str());
}

// On the main thread, no reader running.
void StartRoom(const platform::ServerAddress& address) {
    PracticeRoomState& room = PracticeRoom();
    RoomProcess& process = Process();
    // A server that ended is reaped, and its reader has nothing left to do but return.
    platform::StopChild(process.child, kStopWaitMs);
    if (process.reader.joinable()) process.reader.join();
    platform::CloseChildPipes(process.child);
    std::lock_guard<std::mutex> lock(RoomLock());
    ++room.starts;
    const std::string program = FindPracticeServer(files::ExecutablePath());
    if (program.empty()) {
        room.phase = RoomPhase::Failed;
        room.failure = "No practice server is installed beside Korvane.";
        platform::Log(platform::kLogInfo, "practice room: no %s beside the client", kServerProgram);
        return;
    }
    std::string why;
    if (!files::EnsureDir(files::DataDir(), why)) {
        room.phase = RoomPhase::Failed;
        room.failure = "The practice room could not start: " + why;
        return;
    }
    const std::vector<std::string> args = PracticeServerArgs(address, files::DataPath(kDatabaseName));
    if (!platform::StartChild(program, args, process.child, why)) {
        room.phase = RoomPhase::Failed;
        room.failure = "The practice room could not start: " + why;
        platform::Log(platform::kLogInfo, "practice room: %s", why.c_str());
        return;
    }
    room.phase = RoomPhase::Starting;
    room.failure.clear();
    platform::Log(platform::kLogInfo, "practice room: started %s on %s (pid %d)", program.c_str(),
                  platform::FormatServerAddress(address).c_str(), static_cast<int>(process.child.pid));
    process.reader = std::thread(ReadOutput, process.child.outFd, process.child.errFd);
}

// The network's failed attempts (main thread, as the inbox brings them).
void OnAttemptFailed(net::Failure failure) {
    if (failure != net::Failure::Refused) return;
    const platform::ServerAddress practice = DefaultServer();
    if (net::ConfiguredServer() != practice) return;
    const PracticeRoomState room = PracticeRoomNow();
    switch (room.phase) {
        case RoomPhase::Starting:
        case RoomPhase::Running: return;
        case RoomPhase::Failed:
            // Only a server that ran and stopped is started again, a few times at most:
            // one that could not start would not start the next time either.
            if (!room.ran || room.starts >= kMaxPracticeStarts) return;
            break;
        case RoomPhase::None: break;
    }
    StartRoom(practice);
}

}  // namespace

PracticeRoomState& PracticeRoom() {
    static PracticeRoomState state;
    return state;
}

PracticeRoomState PracticeRoomNow() {
    std::lock_guard<std::mutex> lock(RoomLock());
    return PracticeRoom();
}

std::string FindPracticeServer(const std::string& exePath) {
    if (exePath.empty()) return {};
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(exePath).parent_path();
    for (const fs::path& candidate : {dir / kServerProgram, dir / "server" / kServerProgram}) {
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::vector<std::string> PracticeServerArgs(const platform::ServerAddress& address, const std::string& dbPath) {
    return {"--listen", platform::FormatHostPort(address), "--db", dbPath,
            // Playing alone on one machine: the code comes to the client's own screen,
            "--show-codes",
            // and nobody else is coming to sit down, so bots sit as soon as the player does.
            "--bot-wait-ms", "0"};
}

void InstallPracticeRoom() { net::SetAttemptFailedHook(OnAttemptFailed); }

void StopPracticeRoom() {
    RoomProcess& process = Process();
    platform::ChildProcess child;
    child = process.child;
    process.child.pid = -1;
    if (child.pid > 0) {
        platform::Log(platform::kLogInfo, "practice room: stopping the server (pid %d)", static_cast<int>(child.pid));
        platform::StopChild(child, kStopWaitMs);
    }
    // The server is gone, so its output ends and the reader returns.
    if (process.reader.joinable()) process.reader.join();
    platform::CloseChildPipes(child);
    process.child = platform::ChildProcess{};
}

void ResetPracticeRoom() {
    StopPracticeRoom();
    std::lock_guard<std::mutex> lock(RoomLock());
    PracticeRoom() = PracticeRoomState{};
}

}  // namespace shell
