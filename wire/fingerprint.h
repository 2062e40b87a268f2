// How a server certificate's SHA-256 fingerprint is written for people: the 32
// bytes in upper-case hexadecimal, separated by colons ("3F:A2:...:9C", 95
// characters), the form `openssl x509 -noout -fingerprint -sha256` prints. The
// server prints it on its console for its operator to read out, the client shows it
// and keeps it in its known_servers file: one form on both sides.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

inline constexpr std::size_t kFingerprintBytes = 32;                       // SHA-256
inline constexpr std::size_t kFingerprintTextLength = kFingerprintBytes * 3 - 1;

using Fingerprint = std::array<std::uint8_t, kFingerprintBytes>;

std::string FormatFingerprint(const Fingerprint& fingerprint);

// Reads the written form (either case of hexadecimal digits); nullopt for any other
// text, a missing or extra byte, or another separator.
std::optional<Fingerprint> ParseFingerprint(std::string_view text);

}  // namespace wire
