/*
 * Hands out the codes of each pool at random, and takes them back, at the same cost however many
 * are in use. A pool's free vector holds its free codes in no order, and place maps each code
 * (less the pool's min) to its index in free, or to -1 once the code is taken. Take fills a pool
 * only when it first reaches it and tries the pools in order, so the second pool is only made once
 * the first is empty.
 */
#include "friend_codes.h"

#include "random.h"

namespace server {

void FriendCodes::Make(Pool& pool) {
    // At first every code is free: free[i] holds min + i, and place[i] points back at i.
    pool.free.resize(static_cast<std::size_t>(pool.count));
    pool.place.resize(static_cast<std::size_t>(pool.count));
    for (std::int32_t i = 0; i < pool.count; ++i) {
        pool.free[static_cast<std::size_t>(i)] = pool.min + i;
        pool.place[static_cast<std::size_t>(i)] = i;
    }
    pool.made = true;
}

std::int32_t FriendCodes::Take() {
    for (Pool& pool : pools_) {
        if (!pool.made) Make(pool);
        if (pool.free.empty()) continue;
        const std::size_t i = RandomBelow(static_cast<std::uint32_t>(pool.free.size()));
        const std::int32_t code = pool.free[i];
        // The last free code fills the hole.
        const std::int32_t last = pool.free.back();
        pool.free[i] = last;
        pool.place[static_cast<std::size_t>(last - pool.min)] = static_cast<std::int32_t>(i);
        pool.free.pop_back();
        pool.place[static_cast<std::size_t>(code - pool.min)] = -1;
        ++inUse_;
        return code;
    }
    return 0;
}

void FriendCodes::Give(std::int32_t code) {
    for (Pool& pool : pools_) {
        if (!pool.made || code < pool.min || code >= pool.min + pool.count) continue;
        std::int32_t& at = pool.place[static_cast<std::size_t>(code - pool.min)];
        // Only a taken code has place -1, so a second Give of the same code changes nothing and
        // inUse_ stays right.
        if (at >= 0) return;   // already free
        at = static_cast<std::int32_t>(pool.free.size());
        pool.free.push_back(code);
        --inUse_;
        return;
    }
}

}  // namespace server
