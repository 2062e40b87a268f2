/*
 * Turns a 32-byte fingerprint into colon-separated upper-case hex pairs and reads that form back,
 * taking digits in either case.
 */
#include "wire/fingerprint.h"

namespace wire {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string FormatFingerprint(const Fingerprint& fingerprint) {
    std::string text;
    text.reserve(kFingerprintTextLength);
    for (std::size_t i = 0; i < fingerprint.size(); ++i) {
        if (i != 0) text.push_back(':');
        text.push_back(kDigits[fingerprint[i] >> 4]);
        text.push_back(kDigits[fingerprint[i] & 0x0F]);
    }
    return text;
}

std::optional<Fingerprint> ParseFingerprint(std::string_view text) {
    // Only the exact length passes, so every index below stays inside the text.
    if (text.size() != kFingerprintTextLength) return std::nullopt;
    Fingerprint out{};
    for (std::size_t i = 0; i < kFingerprintBytes; ++i) {
        // Byte i's digits sit at 3i and 3i+1 after a colon at 3i-1; byte 1 reads 3 and 4.
        const std::size_t at = i * 3;
        if (i != 0 && text[at - 1] != ':') return std::nullopt;
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "3F" gives 3 << 4 | 15 = 63.
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return out;
}

}  // namespace wire
