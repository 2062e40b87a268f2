// One client per data folder: a lock on a file there, held for the whole run.
//
// The lock is the kernel's (flock): it goes with the process, however the process
// ends, so a crash never leaves a stale lock behind. The descriptor is close-on-exec,
// so no program the client starts holds it after the client is gone.
#pragma once

#include <string>

namespace platform {

enum class LockOutcome { Taken, HeldElsewhere, Failed };

// Takes the lock on path (created owner-only if missing). HeldElsewhere when another
// process holds it; Failed (why says what) when the file cannot be opened or locked
// for another reason, which a caller may let pass.
LockOutcome TakeInstanceLock(const std::string& path, std::string& why);

// Lets the lock go (shutdown, tests).
void ReleaseInstanceLock();

}  // namespace platform
