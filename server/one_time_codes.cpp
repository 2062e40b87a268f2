#include "one_time_codes.h"

#include <algorithm>

#include "random.h"

namespace server {
namespace {

constexpr int kMaxDoublings = 20;   // the cap of a day comes first; this keeps the shift in range

std::string StrikeKey(bool number, const std::string& key) { return (number ? "n:" : "s:") + key; }

}  // namespace

const char* CodeCheckName(CodeCheck c) {
    switch (c) {
        case CodeCheck::Accepted: return "accepted";
        case CodeCheck::Wrong: return "wrong";
        case CodeCheck::SourceLockedNow: return "source locked now";
        case CodeCheck::NumberLockedNow: return "number locked now";
        case CodeCheck::SourceLocked: return "source locked";
        case CodeCheck::NumberLocked: return "number locked";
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
        case CodeIssue::NumberLocked: return "number locked";
        case CodeIssue::SourceTooMany: return "source asked too many";
        case CodeIssue::SourceFull: return "source holds its share";
        case CodeIssue::Full: return "full";
    }
    return "?";
}

// ---- Sources --------------------------------------------------------------------------------
OneTimeCodes::SourceState* OneTimeCodes::SourceFor(const Source& source, std::uint64_t nowMs) {
    auto it = sources_.find(source);
    if (it != sources_.end()) return &it->second;
    if (sources_.size() >= kMaxTrackedSources) Sweep(nowMs);
    if (sources_.size() >= kMaxTrackedSources) return nullptr;
    return &sources_[source];
}

int OneTimeCodes::BudgetShare() const { return std::max(1, static_cast<int>(wrongPerHour_) / kBudgetShares); }

// A lock-out of the number or the source from now: the first lock-out, doubled for
// every one of the last day.
std::uint64_t OneTimeCodes::Lock(bool number, const std::string& key, std::uint64_t nowMs) {
    Strike& strike = strikes_[StrikeKey(number, key)];
    if (strike.lockouts > 0 && nowMs >= strike.lastUntilMs + kStrikeMemoryMs) strike = Strike{};
    const std::uint64_t length = std::min(kMaxLockoutMs, firstLockoutMs_ << std::min(strike.lockouts, kMaxDoublings));
    ++strike.lockouts;
    strike.lastUntilMs = nowMs + length;
    lockChanges_.push_back({number, key, strike.lastUntilMs, strike.lockouts});
    return strike.lastUntilMs;
}

// ---- Issue ------------------------------------------------------------------------------------
IssueResult OneTimeCodes::Issue(const std::string& mobile, const Source& source, std::uint64_t nowMs) {
    return IssueKnown(mobile, source, kCodeMin + static_cast<std::int32_t>(RandomBelow(kCodeSpan)), nowMs);
}

IssueResult OneTimeCodes::IssueKnown(const std::string& mobile, const Source& source, std::int32_t code,
                                     std::uint64_t nowMs) {
    SourceState* src = SourceFor(source, nowMs);
    if (!src) return {CodeIssue::Full};
    if (nowMs < src->lockedUntilMs) return {CodeIssue::SourceLocked, 0, src->lockedUntilMs - nowMs};
    if (src->requests.Full(nowMs, windowMs_, kCodeRequestsPerSource))
        return {CodeIssue::SourceTooMany, 0, src->requests.EndsInMs(nowMs, windowMs_)};
    auto it = numbers_.find(mobile);
    if (it != numbers_.end()) {
        Number& n = it->second;
        if (nowMs < n.lockedUntilMs) return {CodeIssue::NumberLocked, 0, n.lockedUntilMs - nowMs};
        src->requests.Count(nowMs, windowMs_);
        // A code already sent stays the number's code: whoever asks again sees it again.
        if (n.hasCode && nowMs < n.expiresMs) return {CodeIssue::Resent, n.code};
        n.hasCode = true;
        n.code = code;
        n.expiresMs = nowMs + kCodeLifetimeMs;
        n.wrongTries = 0;
        n.wrongSources.clear();
        return {CodeIssue::Issued, code};
    }
    if (src->numbers >= kNumbersPerSource) return {CodeIssue::SourceFull, 0, FirstExpiryMs(&source, nowMs)};
    if (numbers_.size() >= kMaxPendingCodes) Sweep(nowMs);
    if (numbers_.size() >= kMaxPendingCodes) return {CodeIssue::Full, 0, FirstExpiryMs(nullptr, nowMs)};
    Number& n = numbers_[mobile];
    n.owner = source;
    ++src->numbers;
    src->requests.Count(nowMs, windowMs_);
    n.hasCode = true;
    n.code = code;
    n.expiresMs = nowMs + kCodeLifetimeMs;
    return {CodeIssue::Issued, code};
}

// ---- Check ------------------------------------------------------------------------------------
CheckResult OneTimeCodes::Check(const std::string& mobile, std::int32_t code, const Source& source,
                                std::uint64_t nowMs) {
    SourceState* src = SourceFor(source, nowMs);
    if (!src) return {CodeCheck::Paused, kCodeWindowMs};
    if (nowMs < src->lockedUntilMs) return {CodeCheck::SourceLocked, src->lockedUntilMs - nowMs};
    // Nothing is compared once the hour's wrong codes (or this source's share) are used.
    const bool shareUsed = src->budget.Full(nowMs, kBudgetWindowMs, BudgetShare());
    if (shareUsed || budget_.Full(nowMs, kBudgetWindowMs, static_cast<int>(wrongPerHour_))) {
        const std::uint64_t wait = std::max(shareUsed ? src->budget.EndsInMs(nowMs, kBudgetWindowMs) : 0,
                                            budget_.Full(nowMs, kBudgetWindowMs, static_cast<int>(wrongPerHour_))
                                                ? budget_.EndsInMs(nowMs, kBudgetWindowMs)
                                                : 0);
        return {CodeCheck::Paused, wait};
    }
    auto it = numbers_.find(mobile);
    if (it == numbers_.end()) return {CodeCheck::NoCode};
    Number& n = it->second;
    if (nowMs < n.lockedUntilMs) return {CodeCheck::NumberLocked, n.lockedUntilMs - nowMs};
    if (!n.hasCode) return {CodeCheck::NoCode};
    if (nowMs >= n.expiresMs) {
        n.hasCode = false;
        return {CodeCheck::Expired};
    }
    if (code == n.code) {
        n.hasCode = false;
        n.wrongTries = 0;
        n.wrongSources.clear();
        return {CodeCheck::Accepted};
    }
    // A wrong code: it counts against the source, the hour and the number.
    budget_.Count(nowMs, kBudgetWindowMs);
    src->budget.Count(nowMs, kBudgetWindowMs);
    if (src->wrongTries > 0 && nowMs - src->lastWrongMs >= kWrongMemoryMs) src->wrongTries = 0;
    ++src->wrongTries;
    src->lastWrongMs = nowMs;
    ++n.wrongTries;
    if (static_cast<int>(n.wrongSources.size()) < kNumberLockSources &&
        std::find(n.wrongSources.begin(), n.wrongSources.end(), source) == n.wrongSources.end()) {
        n.wrongSources.push_back(source);
    }
    CheckResult result{CodeCheck::Wrong};
    if (n.wrongTries >= kNumberTries && static_cast<int>(n.wrongSources.size()) >= kNumberLockSources) {
        n.lockedUntilMs = Lock(true, mobile, nowMs);
        n.hasCode = false;
        n.wrongTries = 0;
        n.wrongSources.clear();
        result = {CodeCheck::NumberLockedNow, n.lockedUntilMs - nowMs};
    }
    if (src->wrongTries >= kCodeTries) {
        src->wrongTries = 0;
        src->lockedUntilMs = Lock(false, source, nowMs);
        result = {CodeCheck::SourceLockedNow, src->lockedUntilMs - nowMs};
    }
    return result;
}

// ---- Forgetting -----------------------------------------------------------------------------
bool OneTimeCodes::Forgettable(const Number& n, std::uint64_t nowMs) const {
    return (!n.hasCode || nowMs >= n.expiresMs) && nowMs >= n.lockedUntilMs;
}

bool OneTimeCodes::Forgettable(const SourceState& s, std::uint64_t nowMs) const {
    const bool wrongsRemembered = s.wrongTries > 0 && nowMs - s.lastWrongMs < kWrongMemoryMs;
    return s.numbers == 0 && nowMs >= s.lockedUntilMs && !wrongsRemembered && !s.requests.Running(nowMs, windowMs_) &&
           !s.budget.Running(nowMs, kBudgetWindowMs);
}

void OneTimeCodes::Sweep(std::uint64_t nowMs) {
    lastSweepMs_ = nowMs;
    for (auto it = numbers_.begin(); it != numbers_.end();) {
        if (!Forgettable(it->second, nowMs)) {
            ++it;
            continue;
        }
        auto owner = sources_.find(it->second.owner);
        if (owner != sources_.end()) --owner->second.numbers;
        it = numbers_.erase(it);
    }
    std::erase_if(sources_, [&](const auto& kv) { return Forgettable(kv.second, nowMs); });
    std::erase_if(strikes_, [&](const auto& kv) { return nowMs >= kv.second.lastUntilMs + kStrikeMemoryMs; });
}

// How long until the first remembered number (of the source, or of anyone) may be
// forgotten: its code expires or its lock-out ends. Only a refusal asks, and one
// source is refused this way at most its requests a window.
std::uint64_t OneTimeCodes::FirstExpiryMs(const Source* source, std::uint64_t nowMs) const {
    std::uint64_t first = kMaxLockoutMs;
    for (const auto& [mobile, n] : numbers_) {
        if (source && n.owner != *source) continue;
        const std::uint64_t until = std::max(n.hasCode ? n.expiresMs : 0, n.lockedUntilMs);
        first = std::min(first, until > nowMs ? until - nowMs : 0);
    }
    // Forgotten at the next sweep after that.
    return first + kSweepMs;
}

void OneTimeCodes::Expire(std::uint64_t nowMs) {
    if (nowMs - lastSweepMs_ >= kSweepMs) Sweep(nowMs);
}

std::size_t OneTimeCodes::Pending() const {
    std::size_t n = 0;
    for (const auto& [mobile, number] : numbers_) n += number.hasCode;
    return n;
}

// ---- Lock-outs across restarts, and the operator's unlock -------------------------------------
std::vector<LockChange> OneTimeCodes::TakeLockChanges() {
    std::vector<LockChange> taken;
    taken.swap(lockChanges_);
    return taken;
}

void OneTimeCodes::RestoreLock(bool number, const std::string& key, std::uint64_t remainingMs, int lockouts,
                               std::uint64_t nowMs) {
    const std::uint64_t until = nowMs + remainingMs;
    strikes_[StrikeKey(number, key)] = Strike{lockouts, until};
    if (number) {
        numbers_[key].lockedUntilMs = until;   // counted against no source: a crowd locked it
    } else if (SourceState* s = SourceFor(key, nowMs)) {
        s->lockedUntilMs = until;
    }
}

void OneTimeCodes::Unlock(const std::string& mobile, std::uint64_t nowMs) {
    strikes_.erase(StrikeKey(true, mobile));
    auto it = numbers_.find(mobile);
    if (it != numbers_.end() && nowMs < it->second.lockedUntilMs) {
        it->second.lockedUntilMs = 0;
        lockChanges_.push_back({true, mobile, 0, 0});
    }
}

}  // namespace server
