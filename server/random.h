// Randomness from the operating system (getrandom, falling back to /dev/urandom):
// session tokens, one-time codes, friend codes and the wheel's offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace server {

inline constexpr std::size_t kTokenChars = 32;   // characters of a session token

// Fills out with random bytes; false when the system gives none.
bool RandomBytes(void* out, std::size_t count);

// A uniformly random number in [0, bound) (bound > 0); aborts the process when the
// system has no randomness at all, since no token or code may be guessable.
std::uint32_t RandomBelow(std::uint32_t bound);

// 32 characters of [A-Za-z0-9].
std::string NewToken();

}  // namespace server
