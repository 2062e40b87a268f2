#include "core/random.h"

namespace core {
namespace {

// The minimal standard generator (Park and Miller): x := x * 48271 mod (2^31 - 1).
constexpr std::uint64_t kMultiplier = 48271;
constexpr std::uint64_t kModulus = 2147483647;

}  // namespace

void SessionRandom::Seed(std::uint32_t seed) {
    state_ = static_cast<std::uint32_t>(seed % kModulus);
    if (state_ == 0) state_ = 1;
}

std::uint32_t SessionRandom::Next() {
    state_ = static_cast<std::uint32_t>(state_ * kMultiplier % kModulus);
    return state_;
}

SessionRandom& TableRandom() {
    static SessionRandom random;
    return random;
}

}  // namespace core
