// One-time codes of the mobile sign-in: a random four-digit code per mobile
// number, valid for a few minutes. Pure state, no I/O: the caller passes the time,
// so tests step it.
//
// A blind guess has a 1 in 9000 chance per try, so the tries are what is guarded,
// per mobile number and across reissued codes: kCodeTries wrong tries in a row lock
// the number for the lock-out time (doubling with every further lock-out, up to
// kMaxLockoutMs), during which no code is issued or checked for it. A new code
// does not give the tries back; the right code does. Requests for a number are
// limited per window, and the codes pending at once are capped.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace server {

inline constexpr std::uint64_t kCodeLifetimeMs = 5 * 60 * 1000;   // a code is good for five minutes
inline constexpr int kCodeTries = 3;                               // wrong tries before the number locks
inline constexpr std::int32_t kCodeMin = 1000;                     // four digits
inline constexpr std::int32_t kCodeSpan = 9000;
inline constexpr std::uint64_t kFirstLockoutMs = 60 * 1000;        // the first lock-out (doubles each time)
inline constexpr std::uint64_t kMaxLockoutMs = 24ULL * 3600 * 1000;   // the longest lock-out
inline constexpr std::uint64_t kCodeWindowMs = 60 * 1000;          // the window of the request limit
inline constexpr int kCodeRequestsPerNumber = 3;                   // codes for one number per window
inline constexpr std::size_t kMaxPendingCodes = 10000;             // codes waiting to be entered, all numbers
inline constexpr std::size_t kMaxTrackedNumbers = 100000;          // numbers whose tries are remembered

enum class CodeCheck : std::uint8_t {
    Accepted,       // the right code in time: the code is used up
    Wrong,          // a wrong code; tries remain
    TooManyTries,   // a wrong code that used the last try: the code is gone and the number locked
    Expired,        // the code's time has passed: it is gone
    NoCode,         // no code was issued for the number (or it is used up)
    Locked,         // the number is locked out: nothing was compared
};

enum class CodeIssue : std::uint8_t {
    Issued,
    Locked,         // the number is locked out after wrong tries
    TooMany,        // too many codes for the number in the window
    Full,           // too many codes pending (or numbers tracked) server-wide
};

const char* CodeCheckName(CodeCheck c);

class OneTimeCodes {
public:
    explicit OneTimeCodes(std::uint64_t firstLockoutMs = kFirstLockoutMs, std::uint64_t windowMs = kCodeWindowMs)
        : firstLockoutMs_(firstLockoutMs), windowMs_(windowMs) {}

    // Issues a fresh code for the number (replacing any earlier one) into code.
    CodeIssue Issue(const std::string& mobile, std::uint64_t nowMs, std::int32_t& code);
    // Issues the given code (tests and tools that must know it in advance), with the
    // same limits.
    CodeIssue IssueKnown(const std::string& mobile, std::int32_t code, std::uint64_t nowMs);
    CodeCheck Check(const std::string& mobile, std::int32_t code, std::uint64_t nowMs);
    // How long the number stays locked; 0 when it is not.
    std::uint64_t LockedForMs(const std::string& mobile, std::uint64_t nowMs) const;
    // Forgets codes whose time has passed, and numbers with nothing to remember.
    void Expire(std::uint64_t nowMs);
    std::size_t Pending() const { return codes_.size(); }

private:
    struct Entry {
        std::int32_t code = 0;
        std::uint64_t expiresMs = 0;
    };
    // What is remembered of a number across its codes.
    struct Guard {
        int wrongTries = 0;                  // wrong tries since the last lock-out or success
        int lockouts = 0;                    // lock-outs so far: the next lasts 2^lockouts times the first
        std::uint64_t lockedUntilMs = 0;
        std::uint64_t windowStartMs = 0;     // the request window
        int requestsInWindow = 0;
        std::uint64_t lastSeenMs = 0;
    };
    bool Forgettable(const Guard& g, std::uint64_t nowMs) const;

    static constexpr std::uint64_t kGuardSweepMs = 10000;
    std::uint64_t firstLockoutMs_;
    std::uint64_t lastSweepMs_ = 0;
    std::uint64_t windowMs_;
    std::unordered_map<std::string, Entry> codes_;
    std::unordered_map<std::string, Guard> guards_;
};

}  // namespace server
