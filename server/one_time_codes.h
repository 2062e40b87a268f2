// One-time codes of the mobile sign-in, and the guard on guessing them. Pure state,
// no I/O: the caller passes the time (steady ms), so tests step it.
//
// A code is four digits, 0000 to 9999 (the client's field takes four; the wire
// carries it as a number), good for kCodeLifetimeMs. A blind guess hits with 1 in
// 10,000, so what is guarded is how many guesses are compared, wherever they come
// from (docs/capacity.md has the arithmetic):
//
//   per source     kCodeTries wrong codes lock the source (the address that sent
//                  them, not the number) for the first lock-out, twice as long for
//                  every further lock-out, up to kMaxLockoutMs. A locked source
//                  may neither ask for codes nor have any compared.
//   server-wide    at most wrongPerHour wrong codes are compared in an hour, from
//                  all sources together, and one source may use a quarter of them
//                  (kBudgetShares): past that, codes are not compared ("paused").
//   per number     kNumberTries wrong codes against a number's code from at least
//                  kNumberLockSources sources lock the number: a crowd's guesses
//                  stop, and one address can never lock its owner out.
//
// A request for a number whose code is still good shows the same code again: it
// never cancels a code already sent (and so no limit per number is needed, which
// one source could fill to keep the owner from asking). Requests are limited per
// source in a window; a source may hold kNumbersPerSource of the kMaxPendingCodes
// numbers remembered at once (a good code or a lock-out), so one source cannot
// fill the table. A lock-out is forgotten as soon as it ends (only
// how many there were is kept a day, for the doubling); lock changes are handed to
// the caller (TakeLockChanges) to be kept across restarts.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "source.h"

namespace server {

inline constexpr std::uint64_t kCodeLifetimeMs = 5 * 60 * 1000;   // a code is good for five minutes
inline constexpr std::int32_t kCodeMin = 0;                        // four digits, 0000 .. 9999
inline constexpr std::int32_t kCodeSpan = 10000;
inline constexpr int kCodeTries = 3;                               // wrong codes before the source locks
inline constexpr int kNumberTries = 6;                             // wrong codes before a number locks ...
inline constexpr int kNumberLockSources = 3;                       // ... if they came from this many sources
inline constexpr std::uint64_t kFirstLockoutMs = 60 * 1000;        // the first lock-out (doubles each time)
inline constexpr std::uint64_t kMaxLockoutMs = 24ULL * 3600 * 1000;   // the longest lock-out
inline constexpr std::uint64_t kStrikeMemoryMs = kMaxLockoutMs;    // lock-outs are counted for a day after the last
inline constexpr std::uint64_t kWrongMemoryMs = 3600 * 1000;       // a source's wrong codes, without a new one
inline constexpr std::uint64_t kCodeWindowMs = 60 * 1000;          // the window of the request limits
inline constexpr int kCodeRequestsPerSource = 10;                  // codes one source asks per window
inline constexpr std::size_t kMaxPendingCodes = 10000;             // numbers remembered at once
inline constexpr int kNumbersPerSource = 20;                       // ... of which one source's
inline constexpr std::size_t kMaxTrackedSources = 65536;           // sources remembered at once
inline constexpr std::uint32_t kDefaultWrongPerHour = 20;          // wrong codes compared per hour, server-wide
inline constexpr std::uint64_t kBudgetWindowMs = 3600 * 1000;
inline constexpr int kBudgetShares = 4;                            // one source's share: a quarter

enum class CodeCheck : std::uint8_t {
    Accepted,       // the right code in time: the code is used up
    Wrong,          // a wrong code; the source has tries left
    SourceLockedNow,   // a wrong code that used the source's last try: it is locked now
    NumberLockedNow,   // a wrong code that locked the number (guesses from many sources)
    SourceLocked,   // the source is locked out: nothing was compared
    NumberLocked,   // the number is locked out: nothing was compared
    Paused,         // the server-wide wrong codes (or this source's share) are used up: nothing compared
    Expired,        // the code's time has passed: it is gone
    NoCode,         // no code was issued for the number (or it is used up)
};

enum class CodeIssue : std::uint8_t {
    Issued,         // a new code
    Resent,         // the code still good for the number, again
    SourceLocked,   // the asking source is locked out
    NumberLocked,   // the number is locked out (guesses from many sources)
    SourceTooMany,  // too many codes asked from the source in the window
    SourceFull,     // the source holds its share of the remembered numbers
    Full,           // the server remembers as many numbers (or sources) as it may
};

const char* CodeCheckName(CodeCheck c);
const char* CodeIssueName(CodeIssue c);

struct CheckResult {
    CodeCheck result = CodeCheck::NoCode;
    std::uint64_t waitMs = 0;   // for the locks and the pause: how long until it ends
};

struct IssueResult {
    CodeIssue result = CodeIssue::Full;
    std::int32_t code = 0;      // Issued, Resent
    std::uint64_t waitMs = 0;   // how long until the refusal ends
};

// A lock-out that began (or was lifted), for the caller to keep across restarts.
struct LockChange {
    bool number = false;           // a number's lock; else a source's
    std::string key;               // the number or the source
    std::uint64_t untilMs = 0;     // steady clock; 0 = lifted
    int lockouts = 0;
};

class OneTimeCodes {
public:
    explicit OneTimeCodes(std::uint64_t firstLockoutMs = kFirstLockoutMs, std::uint64_t windowMs = kCodeWindowMs,
                          std::uint32_t wrongPerHour = kDefaultWrongPerHour)
        : firstLockoutMs_(firstLockoutMs), windowMs_(windowMs), wrongPerHour_(wrongPerHour) {}

    // A code for the number asked from the source: a fresh one, or the one still good.
    IssueResult Issue(const std::string& mobile, const Source& source, std::uint64_t nowMs);
    // The same with the code given (tests and tools that must know it in advance).
    IssueResult IssueKnown(const std::string& mobile, const Source& source, std::int32_t code, std::uint64_t nowMs);
    CheckResult Check(const std::string& mobile, std::int32_t code, const Source& source, std::uint64_t nowMs);

    // Forgets codes whose time has passed, lock-outs that ended, and whatever is left
    // with nothing to remember. Cheap to call every tick.
    void Expire(std::uint64_t nowMs);
    std::size_t Pending() const;          // numbers with a good code
    std::size_t Remembered() const { return numbers_.size(); }
    std::size_t Sources() const { return sources_.size(); }

    // Lock-outs begun or lifted since the last call.
    std::vector<LockChange> TakeLockChanges();
    // A lock-out kept from an earlier run (remainingMs from now on).
    void RestoreLock(bool number, const std::string& key, std::uint64_t remainingMs, int lockouts, std::uint64_t nowMs);
    // The operator lifted the number's lock-out (korvane-server account unlock).
    void Unlock(const std::string& mobile, std::uint64_t nowMs);

private:
    struct Window {
        std::uint64_t startMs = 0;
        int count = 0;
        bool Running(std::uint64_t nowMs, std::uint64_t lengthMs) const {
            return count > 0 && nowMs - startMs < lengthMs;
        }
        bool Full(std::uint64_t nowMs, std::uint64_t lengthMs, int limit) const {
            return Running(nowMs, lengthMs) && count >= limit;
        }
        std::uint64_t EndsInMs(std::uint64_t nowMs, std::uint64_t lengthMs) const {
            return Running(nowMs, lengthMs) ? startMs + lengthMs - nowMs : 0;
        }
        void Count(std::uint64_t nowMs, std::uint64_t lengthMs) {
            if (!Running(nowMs, lengthMs)) *this = Window{nowMs, 0};
            ++count;
        }
    };
    struct Number {
        Source owner;                      // the source it is counted against
        bool hasCode = false;
        std::int32_t code = 0;
        std::uint64_t expiresMs = 0;
        int wrongTries = 0;                // against the current code, from any source
        std::vector<Source> wrongSources;  // the first kNumberLockSources of them
        std::uint64_t lockedUntilMs = 0;
    };
    struct SourceState {
        Window requests;
        int numbers = 0;                   // numbers counted against it
        int wrongTries = 0;                // since its last lock-out
        std::uint64_t lastWrongMs = 0;
        std::uint64_t lockedUntilMs = 0;
        Window budget;                     // its use of the server-wide wrong codes
    };
    struct Strike {
        int lockouts = 0;
        std::uint64_t lastUntilMs = 0;
    };

    SourceState* SourceFor(const Source& source, std::uint64_t nowMs);
    std::uint64_t Lock(bool number, const std::string& key, std::uint64_t nowMs);
    int BudgetShare() const;
    bool Forgettable(const Number& n, std::uint64_t nowMs) const;
    bool Forgettable(const SourceState& s, std::uint64_t nowMs) const;
    void Sweep(std::uint64_t nowMs);
    std::uint64_t FirstExpiryMs(const Source* source, std::uint64_t nowMs) const;

    static constexpr std::uint64_t kSweepMs = 1000;
    std::uint64_t firstLockoutMs_;
    std::uint64_t windowMs_;
    std::uint32_t wrongPerHour_;
    std::uint64_t lastSweepMs_ = 0;
    Window budget_;                        // wrong codes compared, all sources
    std::unordered_map<std::string, Number> numbers_;
    std::unordered_map<Source, SourceState> sources_;
    std::unordered_map<std::string, Strike> strikes_;   // "n:" number or "s:" source -> lock-outs so far
    std::vector<LockChange> lockChanges_;
};

}  // namespace server
