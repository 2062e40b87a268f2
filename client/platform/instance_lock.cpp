/*
 * Keeps at most one lock, in g_lockFd. TakeInstanceLock first drops any lock already held, then
 * opens the file and tries a non-blocking exclusive flock; the descriptor stays open only on
 * success.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

int g_lockFd = -1;   // the open lock file while the lock is held

}  // namespace

LockOutcome TakeInstanceLock(const std::string& path, std::string& why) {
    ReleaseInstanceLock();
    // O_NOFOLLOW makes a symbolic link at path fail to open (Failed) instead of locking its
    // target.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return LockOutcome::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return LockOutcome::HeldElsewhere;
        why = path + ": " + std::strerror(error);
        return LockOutcome::Failed;
    }
    g_lockFd = fd;
    return LockOutcome::Taken;
}

void ReleaseInstanceLock() {
    if (g_lockFd >= 0) close(g_lockFd);
    g_lockFd = -1;
}

}  // namespace platform
