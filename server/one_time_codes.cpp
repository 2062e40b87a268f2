/*
 * Keeps the pending codes in one hash map keyed by source and number, with each entry linked into
 * two lists of entry pointers (the global expiry queue and its owner's queue) and into a set
 * ordered by each source's pending count. Forget, Start and SetCount are where these links change,
 * so the map, the lists and the set stay in step. Issue and Check first find or create the
 * source's state and refuse while it is locked or over its window, then act on the code. A
 * source's third wrong code calls Lock, which lengthens the lock-out through strikes_ and records
 * a LockChange. Expire must be called often: it drains the expiry queue, and every kSourceSweepMs
 * it drops sources and strikes that have nothing left to remember.
 */
#include "one_time_codes.h"

#include <algorithm>

#include "random.h"

namespace server {
namespace {

// Worked numbers at the defaults: 60000 << 10 is 61,440,000 ms, under the day's 86,400,000, and
// 60000 << 11 is 122,880,000 ms, over it. So the cap binds from the twelfth lock-out on, long
// before the shift reaches 20.
constexpr int kMaxDoublings = 20;   // the cap of a day comes first; this keeps the shift in range

}  // namespace

// Values outside the enum fall through the switch to "?".
const char* CodeCheckName(CodeCheck c) {
    switch (c) {
        case CodeCheck::Accepted: return "accepted";
        case CodeCheck::Wrong: return "wrong";
        case CodeCheck::CodeGone: return "code gone";
        case CodeCheck::SourceLockedNow: return "source locked now";
        case CodeCheck::SourceLocked: return "source locked";
        case CodeCheck::Paused: return "paused";
        case CodeCheck::Expired: return "expired";
        case CodeCheck::NoCode: return "no code";
    }
    return "?";
}

const char* CodeIssueName(CodeIssue c) {
    switch (c) {
        case CodeIssue::Issued: return "issued";
        case CodeIssue::Resent: return "resent";
        case CodeIssue::SourceLocked: return "source locked";
        case CodeIssue::SourceTooMany: return "source asked too many";
        case CodeIssue::SourceFull: return "source holds its share";
        case CodeIssue::Full: return "full";
    }
    return "?";
}

// ---- Sources --------------------------------------------------------------------------------
OneTimeCodes::SourceState* OneTimeCodes::SourceFor(const Source& source, std::uint64_t nowMs) {
    // A known source is returned as is, so its windows and lock-out carry over between calls.
    auto it = sources_.find(source);
    if (it != sources_.end()) return &it->second;
    // A sweep runs only when the table is full, so a new source costs nothing extra until then.
    if (sources_.size() >= kMaxTrackedSources) SweepSources(nowMs);
    // Still full after the sweep: the caller gets nullptr and answers Full or Paused with a wait
    // of kSourceSweepMs.
    if (sources_.size() >= kMaxTrackedSources) return nullptr;
    SourceState& s = sources_[source];
    s.source = source;
    return &s;
}

// A lock-out of the source from now: the first lock-out, doubled for every one of the last day.
std::uint64_t OneTimeCodes::Lock(const Source& source, std::uint64_t nowMs) {
    // operator[] creates a zero Strike for a source never locked before, so its first lock-out
    // gets no doubling.
    Strike& strike = strikes_[source];
    // A day after the last lock-out ended, the count starts over. For example, with lastUntilMs at
    // 1,000 and a day of 86,400,000 ms, a lock at 86,401,000 or later is treated as a first one
    // again.
    if (strike.lockouts > 0 && nowMs >= strike.lastUntilMs + kStrikeMemoryMs) strike = Strike{};
    // The length is firstLockoutMs_ shifted left by the earlier lock-outs, capped at
    // kMaxLockoutMs. At the defaults that gives 60 s, then 120 s, then 240 s, and so on.
    const std::uint64_t length = std::min(kMaxLockoutMs, firstLockoutMs_ << std::min(strike.lockouts, kMaxDoublings));
    ++strike.lockouts;
    strike.lastUntilMs = nowMs + length;
    // Each lock is queued for TakeLockChanges with its end and its running count.
    lockChanges_.push_back({source, strike.lastUntilMs, strike.lockouts});
    return strike.lastUntilMs;
}

// ---- The pending codes ----------------------------------------------------------------------
// Keeps byCount_ in step with the source's number of codes (`before` it changed).
void OneTimeCodes::SetCount(SourceState& s, std::size_t before) {
    // The set's key holds the old count, so `before` is needed to find the old pair and erase it.
    if (before > 0) byCount_.erase({before, &s});
    // A source with no codes leaves byCount_, so rbegin() only ever points at a source that holds
    // a code.
    if (!s.codes.empty()) byCount_.insert({s.codes.size(), &s});
}

void OneTimeCodes::Forget(CodeEntry* entry) {
    Code& c = entry->second;
    SourceState& owner = *c.owner;
    const std::size_t before = owner.codes.size();
    // The code's own iterators let all three removals happen without a search.
    owner.codes.erase(c.ofOwner);
    SetCount(owner, before);
    expiry_.erase(c.byExpiry);
    // The map entry goes last, because c and entry point into it.
    codes_.erase(entry->first);
}

void OneTimeCodes::Start(CodeEntry* entry, std::int32_t code, std::uint64_t nowMs) {
    Code& c = entry->second;
    c.code = code;
    c.expiresMs = nowMs + kCodeLifetimeMs;
    c.wrongTries = 0;
    // Every code lives as long: the back of each queue is the last to expire.
    expiry_.splice(expiry_.end(), expiry_, c.byExpiry);
    c.owner->codes.splice(c.owner->codes.end(), c.owner->codes, c.ofOwner);
}

std::size_t OneTimeCodes::PendingFrom(const Source& source) const {
    auto it = sources_.find(source);
    return it == sources_.end() ? 0 : it->second.codes.size();
}

// ---- Issue ------------------------------------------------------------------------------------
IssueResult OneTimeCodes::Issue(const std::string& mobile, const Source& source, std::uint64_t nowMs) {
    // The code is kCodeMin plus what RandomBelow returns for kCodeSpan, cast to int32.
    return IssueKnown(mobile, source, kCodeMin + static_cast<std::int32_t>(RandomBelow(kCodeSpan)), nowMs);
}

IssueResult OneTimeCodes::IssueKnown(const std::string& mobile, const Source& source, std::int32_t code,
                                     std::uint64_t nowMs) {
    // What has expired makes room first (the front of the queue only).
    while (!expiry_.empty() && nowMs >= expiry_.front()->second.expiresMs) Forget(expiry_.front());
    SourceState* src = SourceFor(source, nowMs);
    // Full means the source could not be remembered. The wait suggests retrying after the next
    // periodic sweep.
    if (!src) return {CodeIssue::Full, 0, kSourceSweepMs};
    if (nowMs < src->lockedUntilMs) return {CodeIssue::SourceLocked, 0, src->lockedUntilMs - nowMs};
    // Requests use the constructor's windowMs_. The limit is kCodeRequestsPerSource, and the wait
    // is the time left in the current window.
    if (src->requests.Full(nowMs, windowMs_, kCodeRequestsPerSource))
        return {CodeIssue::SourceTooMany, 0, src->requests.EndsInMs(nowMs, windowMs_)};
    // Every request counts, whatever the answer: a refusal costs the asker as much as a code.
    src->requests.Count(nowMs, windowMs_);
    const std::string key = Key(source, mobile);
    auto it = codes_.find(key);
    if (it != codes_.end()) {
        // A code already sent stays the code: the source sees it again.
        if (nowMs < it->second.expiresMs) return {CodeIssue::Resent, it->second.code};
        Start(&*it, code, nowMs);
        return {CodeIssue::Issued, code};
    }
    if (src->codes.size() >= kNumbersPerSource) {
        // The source's first code is the one that expires soonest, so its expiry is when a slot
        // frees up. The wait is clamped at 0.
        const std::uint64_t first = src->codes.front()->second.expiresMs;
        return {CodeIssue::SourceFull, 0, first > nowMs ? first - nowMs : 0};
    }
    // The table is full: the source holding the most gives up its oldest code.
    if (codes_.size() >= kMaxPendingCodes) Forget(byCount_.rbegin()->second->codes.front());
    // emplace only runs for a key that is not in the map, so .first is the new entry.
    CodeEntry* entry = &*codes_.emplace(key, Code{}).first;
    Code& c = entry->second;
    c.owner = src;
    c.byExpiry = expiry_.insert(expiry_.end(), entry);
    const std::size_t before = src->codes.size();
    c.ofOwner = src->codes.insert(src->codes.end(), entry);
    SetCount(*src, before);
    Start(entry, code, nowMs);
    return {CodeIssue::Issued, code};
}

// ---- Check ------------------------------------------------------------------------------------
CheckResult OneTimeCodes::Check(const std::string& mobile, std::int32_t code, const Source& source,
                                std::uint64_t nowMs) {
    SourceState* src = SourceFor(source, nowMs);
    // A source that cannot be remembered has nothing compared, which keeps wrong guesses from
    // going uncounted.
    if (!src) return {CodeCheck::Paused, kSourceSweepMs};
    if (nowMs < src->lockedUntilMs) return {CodeCheck::SourceLocked, src->lockedUntilMs - nowMs};
    // The hourly budget is checked before the lookup, so a paused source learns nothing about
    // whether a code exists.
    if (src->wrongs.Full(nowMs, kBudgetWindowMs, static_cast<int>(wrongPerHour_)))
        return {CodeCheck::Paused, src->wrongs.EndsInMs(nowMs, kBudgetWindowMs)};
    auto it = codes_.find(Key(source, mobile));
    if (it == codes_.end()) return {CodeCheck::NoCode};
    Code& c = it->second;
    // An expired code is forgotten on the spot, so a second check reports NoCode.
    if (nowMs >= c.expiresMs) {
        Forget(&*it);
        return {CodeCheck::Expired};
    }
    if (code == c.code) {
        Forget(&*it);
        return {CodeCheck::Accepted};
    }
    // A wrong code: it counts against the code and the source.
    src->wrongs.Count(nowMs, kBudgetWindowMs);
    // A day with no wrong code clears the source's tally, so three wrong codes spread over several
    // days never lock it.
    if (src->wrongTries > 0 && nowMs - src->lastWrongMs >= kWrongMemoryMs) src->wrongTries = 0;
    ++src->wrongTries;
    src->lastWrongMs = nowMs;
    CheckResult result{CodeCheck::Wrong};
    // With kCodeTries at 3, the third wrong guess at one code forgets that code.
    if (++c.wrongTries >= kCodeTries) {
        Forget(&*it);
        result = {CodeCheck::CodeGone};
    }
    // The source's tally includes wrong guesses at its other numbers, so it can reach 3 before any
    // single code has. Locking overrides the CodeGone result.
    if (src->wrongTries >= kCodeTries) {
        src->wrongTries = 0;
        src->lockedUntilMs = Lock(source, nowMs);
        // The source's codes are of no use to it while it is locked.
        while (!src->codes.empty()) Forget(src->codes.front());
        result = {CodeCheck::SourceLockedNow, src->lockedUntilMs - nowMs};
    }
    return result;
}

// ---- Forgetting -----------------------------------------------------------------------------
bool OneTimeCodes::Forgettable(const SourceState& s, std::uint64_t nowMs) const {
    // Forgettable also requires that nothing is pending, the lock has ended, and neither window is
    // running. Dropping such a source loses nothing, because a new one starts from the same zero
    // state.
    const bool wrongsRemembered = s.wrongTries > 0 && nowMs - s.lastWrongMs < kWrongMemoryMs;
    return s.codes.empty() && nowMs >= s.lockedUntilMs && !wrongsRemembered && !s.requests.Running(nowMs, windowMs_) &&
           !s.wrongs.Running(nowMs, kBudgetWindowMs);
}

void OneTimeCodes::SweepSources(std::uint64_t nowMs) {
    lastSweepMs_ = nowMs;
    std::erase_if(sources_, [&](const auto& kv) { return Forgettable(kv.second, nowMs); });
    // A strike outlives its SourceState for a day, so the doubling still applies to a source that
    // was swept and returns.
    std::erase_if(strikes_, [&](const auto& kv) { return nowMs >= kv.second.lastUntilMs + kStrikeMemoryMs; });
}

void OneTimeCodes::Expire(std::uint64_t nowMs) {
    while (!expiry_.empty() && nowMs >= expiry_.front()->second.expiresMs) Forget(expiry_.front());
    // The sweep runs at most once per kSourceSweepMs, since it walks every source and strike.
    if (nowMs - lastSweepMs_ >= kSourceSweepMs) SweepSources(nowMs);
}

// ---- Lock-outs across restarts ------------------------------------------------------------------
std::vector<LockChange> OneTimeCodes::TakeLockChanges() {
    std::vector<LockChange> taken;
    // swap leaves lockChanges_ empty, so each change is handed out only once.
    taken.swap(lockChanges_);
    return taken;
}

void OneTimeCodes::RestoreLock(const Source& source, std::uint64_t remainingMs, int lockouts, std::uint64_t nowMs) {
    const std::uint64_t until = nowMs + remainingMs;
    // The restored count feeds the next Lock's doubling. Nothing is added to lockChanges_, so a
    // restored lock is not reported again.
    strikes_[source] = Strike{lockouts, until};
    // The lock only reaches SourceState if the source can be remembered. The strike is kept either
    // way.
    if (SourceState* s = SourceFor(source, nowMs)) s->lockedUntilMs = until;
}

}  // namespace server
