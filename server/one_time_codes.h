// One-time codes of the mobile sign-in: a random four-digit code per mobile
// number, valid for a few minutes and a few tries. Pure state, no I/O: the caller
// passes the time, so tests step it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace server {

inline constexpr std::uint64_t kCodeLifetimeMs = 5 * 60 * 1000;   // a code is good for five minutes
inline constexpr int kCodeTries = 3;                               // wrong tries before the code dies
inline constexpr std::int32_t kCodeMin = 1000;                     // four digits
inline constexpr std::int32_t kCodeSpan = 9000;

enum class CodeCheck : std::uint8_t {
    Accepted,       // the right code in time: the code is used up
    Wrong,          // a wrong code; tries remain
    TooManyTries,   // a wrong code that used the last try: the code is gone
    Expired,        // the code's time has passed: it is gone
    NoCode,         // no code was issued for the number (or it is used up)
};

const char* CodeCheckName(CodeCheck c);

class OneTimeCodes {
public:
    // Issues a fresh code for the number (replacing any earlier one) and returns it.
    std::int32_t Issue(const std::string& mobile, std::uint64_t nowMs);
    // Issues the given code (tests and tools that must know it in advance).
    void IssueKnown(const std::string& mobile, std::int32_t code, std::uint64_t nowMs);
    CodeCheck Check(const std::string& mobile, std::int32_t code, std::uint64_t nowMs);
    // Forgets codes whose time has passed.
    void Expire(std::uint64_t nowMs);
    std::size_t Pending() const { return codes_.size(); }

private:
    struct Entry {
        std::int32_t code = 0;
        std::uint64_t expiresMs = 0;
        int triesLeft = kCodeTries;
    };
    std::unordered_map<std::string, Entry> codes_;
};

}  // namespace server
