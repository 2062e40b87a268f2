// One-time codes of the mobile sign-in, and the guard on guessing them. Pure state,
// no I/O: the caller passes the time (steady ms), so tests step it.
//
// A code is six digits, 000000 to 999999 (the wire carries it as a number), good
// for kCodeLifetimeMs, and it belongs to the number AND the source that asked for
// it: a guess from a source is compared only with the code that source was sent.
// So nobody elsewhere can spend, cancel or lock the owner's code, and there is no
// lock on a number and no server-wide stop: whatever a crowd does, an owner who
// asks for a code from an address that sent no wrong code gets one and can use it.
// A blind guess hits with 1 in 1,000,000, and what is guarded is how many guesses
// each source has compared (docs/capacity.md has the arithmetic):
//
//   per code       kCodeTries wrong codes and it is gone: a new request makes a new one.
//   per source     kCodeTries wrong codes (remembered a day) lock the source for the
//                  first lock-out, twice as long for every further lock-out, up to
//                  kMaxLockoutMs. A locked source may neither ask for codes nor have
//                  any compared. It may also have at most wrongPerHour wrong codes
//                  compared in an hour (the doubling binds first at the defaults).
//
// A source is an address, or an IPv6 /64 (source.h).
//
// A request for a number whose code is still good for the source shows the same
// code again. Requests are limited per source in a window, refusals included. The
// pending codes are bounded per source (kNumbersPerSource) and overall
// (kMaxPendingCodes); when the whole table is full a new code takes the place of
// the oldest code of the source holding the most, so a crowd that fills it pushes
// out its own codes first. A code is found by a hash lookup, and codes leave in the
// order they expire (a queue), so neither costs more at 10,000 codes than at 10.
// A lock-out is forgotten when it ends (how many there were is kept a day, for the
// doubling); lock changes are handed to the caller (TakeLockChanges) to be kept
// across restarts.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "source.h"

namespace server {

inline constexpr std::uint64_t kCodeLifetimeMs = 5 * 60 * 1000;   // a code is good for five minutes
inline constexpr std::int32_t kCodeMin = 0;                        // six digits, 000000 .. 999999
inline constexpr std::int32_t kCodeSpan = 1000000;
inline constexpr int kCodeTries = 3;                               // wrong codes before the code goes, and the source locks
inline constexpr std::uint64_t kFirstLockoutMs = 60 * 1000;        // the first lock-out (doubles each time)
inline constexpr std::uint64_t kMaxLockoutMs = 24ULL * 3600 * 1000;   // the longest lock-out
inline constexpr std::uint64_t kStrikeMemoryMs = kMaxLockoutMs;    // lock-outs are counted for a day after the last
inline constexpr std::uint64_t kWrongMemoryMs = 24ULL * 3600 * 1000;   // a source's wrong codes, without a new one
inline constexpr std::uint64_t kCodeWindowMs = 60 * 1000;          // the window of the request limits
inline constexpr int kCodeRequestsPerSource = 10;                  // codes one source asks per window (refusals count)
inline constexpr std::size_t kMaxPendingCodes = 10000;             // codes waiting at once
inline constexpr std::size_t kNumbersPerSource = 20;               // ... of which one source's
inline constexpr std::size_t kMaxTrackedSources = 65536;           // sources remembered at once
inline constexpr std::uint32_t kDefaultWrongPerHour = 5;           // wrong codes compared per hour, per source
inline constexpr std::uint64_t kBudgetWindowMs = 3600 * 1000;

enum class CodeCheck : std::uint8_t {
    Accepted,          // the right code in time: the code is used up
    Wrong,             // a wrong code; the code and the source have tries left
    CodeGone,          // a wrong code that was the code's last try: it is gone, a new one may be asked
    SourceLockedNow,   // a wrong code that used the source's last try: it is locked now (the code is gone)
    SourceLocked,      // the source is locked out: nothing was compared
    Paused,            // the source's wrong codes of the hour are used (or it cannot be remembered): nothing compared
    Expired,           // the code's time has passed: it is gone
    NoCode,            // no code was issued for the number to this source (or it is used up)
};

enum class CodeIssue : std::uint8_t {
    Issued,         // a new code
    Resent,         // the code still good for the number and the source, again
    SourceLocked,   // the asking source is locked out
    SourceTooMany,  // too many codes asked from the source in the window
    SourceFull,     // the source holds its share of the pending codes
    Full,           // the server remembers as many sources as it may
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

// A source's lock-out that began (or was lifted), for the caller to keep across restarts.
struct LockChange {
    std::string key;               // the source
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

    // Forgets codes whose time has passed (from the front of the queue), and now and
    // then lock-outs that ended and sources with nothing to remember. Call every tick.
    void Expire(std::uint64_t nowMs);
    std::size_t Pending() const { return codes_.size(); }   // codes waiting (those expired leave at Expire)
    std::size_t PendingFrom(const Source& source) const;
    std::size_t Sources() const { return sources_.size(); }

    // Lock-outs begun or lifted since the last call.
    std::vector<LockChange> TakeLockChanges();
    // A source's lock-out kept from an earlier run (remainingMs from now on).
    void RestoreLock(const Source& source, std::uint64_t remainingMs, int lockouts, std::uint64_t nowMs);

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
    struct SourceState;
    struct Code;
    using CodeMap = std::unordered_map<std::string, Code>;   // by Key(source, mobile)
    using CodeEntry = CodeMap::value_type;                    // its address stays while it is in the map
    struct Code {
        std::int32_t code = 0;
        std::uint64_t expiresMs = 0;
        int wrongTries = 0;
        SourceState* owner = nullptr;
        std::list<CodeEntry*>::iterator byExpiry;   // in expiry_
        std::list<CodeEntry*>::iterator ofOwner;    // in the owner's codes
    };
    struct SourceState {
        Source source;
        Window requests;
        std::list<CodeEntry*> codes;          // its pending codes, the first to expire first
        int wrongTries = 0;                   // since its last lock-out
        std::uint64_t lastWrongMs = 0;
        std::uint64_t lockedUntilMs = 0;
        Window wrongs;                        // wrong codes compared in the hour
    };
    struct Strike {
        int lockouts = 0;
        std::uint64_t lastUntilMs = 0;
    };

    static std::string Key(const Source& source, const std::string& mobile) { return source + '\n' + mobile; }
    SourceState* SourceFor(const Source& source, std::uint64_t nowMs);
    std::uint64_t Lock(const Source& source, std::uint64_t nowMs);
    void Forget(CodeEntry* entry);
    // (Re)starts the code's life: a new code, at the back of the queues.
    void Start(CodeEntry* entry, std::int32_t code, std::uint64_t nowMs);
    void SetCount(SourceState& s, std::size_t before);
    bool Forgettable(const SourceState& s, std::uint64_t nowMs) const;
    void SweepSources(std::uint64_t nowMs);

    static constexpr std::uint64_t kSourceSweepMs = 60 * 1000;
    std::uint64_t firstLockoutMs_;
    std::uint64_t windowMs_;
    std::uint32_t wrongPerHour_;
    std::uint64_t lastSweepMs_ = 0;
    CodeMap codes_;
    std::list<CodeEntry*> expiry_;                        // every code, the first to expire first
    std::set<std::pair<std::size_t, SourceState*>> byCount_;   // (pending codes, source): who holds the most
    std::unordered_map<Source, SourceState> sources_;
    std::unordered_map<Source, Strike> strikes_;          // a source's lock-outs so far
    std::vector<LockChange> lockChanges_;
};

}  // namespace server
