/*
 * Creates the single recursive mutex on first use and hands it out.
 */
#include "net/link_lock.h"

namespace net {

std::recursive_mutex& LinkLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace net
