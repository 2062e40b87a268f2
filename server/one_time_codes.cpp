#include "one_time_codes.h"

#include <algorithm>

#include "random.h"

namespace server {

const char* CodeCheckName(CodeCheck c) {
    switch (c) {
        case CodeCheck::Accepted: return "accepted";
        case CodeCheck::Wrong: return "wrong";
        case CodeCheck::TooManyTries: return "too many tries";
        case CodeCheck::Expired: return "expired";
        case CodeCheck::NoCode: return "no code";
        case CodeCheck::Locked: return "locked";
    }
    return "?";
}

CodeIssue OneTimeCodes::Issue(const std::string& mobile, std::uint64_t nowMs, std::int32_t& code) {
    code = kCodeMin + static_cast<std::int32_t>(RandomBelow(kCodeSpan));
    return IssueKnown(mobile, code, nowMs);
}

CodeIssue OneTimeCodes::IssueKnown(const std::string& mobile, std::int32_t code, std::uint64_t nowMs) {
    auto g = guards_.find(mobile);
    if (g == guards_.end()) {
        if (guards_.size() >= kMaxTrackedNumbers) Expire(nowMs);
        if (guards_.size() >= kMaxTrackedNumbers) return CodeIssue::Full;
        g = guards_.emplace(mobile, Guard{}).first;
    }
    Guard& guard = g->second;
    guard.lastSeenMs = nowMs;
    if (nowMs < guard.lockedUntilMs) return CodeIssue::Locked;
    if (nowMs - guard.windowStartMs >= windowMs_ || guard.requestsInWindow == 0) {
        guard.windowStartMs = nowMs;
        guard.requestsInWindow = 0;
    }
    if (guard.requestsInWindow >= kCodeRequestsPerNumber) return CodeIssue::TooMany;
    if (!codes_.contains(mobile) && codes_.size() >= kMaxPendingCodes) return CodeIssue::Full;
    ++guard.requestsInWindow;
    codes_[mobile] = Entry{code, nowMs + kCodeLifetimeMs};
    return CodeIssue::Issued;
}

CodeCheck OneTimeCodes::Check(const std::string& mobile, std::int32_t code, std::uint64_t nowMs) {
    auto g = guards_.find(mobile);
    if (g != guards_.end() && nowMs < g->second.lockedUntilMs) return CodeCheck::Locked;
    auto it = codes_.find(mobile);
    if (it == codes_.end()) return CodeCheck::NoCode;
    if (nowMs >= it->second.expiresMs) {
        codes_.erase(it);
        return CodeCheck::Expired;
    }
    Guard& guard = guards_[mobile];
    guard.lastSeenMs = nowMs;
    if (code == it->second.code) {
        codes_.erase(it);
        guard.wrongTries = 0;
        guard.lockouts = 0;
        return CodeCheck::Accepted;
    }
    if (++guard.wrongTries < kCodeTries) return CodeCheck::Wrong;
    // The last try: the code dies and the number rests, longer each time.
    codes_.erase(it);
    guard.wrongTries = 0;
    constexpr int kMaxDoublings = 20;   // the cap of a day comes first; this keeps the shift in range
    const int doublings = std::min(guard.lockouts, kMaxDoublings);
    const std::uint64_t lockout = std::min(kMaxLockoutMs, firstLockoutMs_ << doublings);
    guard.lockedUntilMs = nowMs + lockout;
    ++guard.lockouts;
    return CodeCheck::TooManyTries;
}

std::uint64_t OneTimeCodes::LockedForMs(const std::string& mobile, std::uint64_t nowMs) const {
    auto g = guards_.find(mobile);
    if (g == guards_.end() || nowMs >= g->second.lockedUntilMs) return 0;
    return g->second.lockedUntilMs - nowMs;
}

// A number is remembered while it has a code, a lock-out, wrong tries or lock-outs
// of the last day (so the next lock-out is longer), or a running request window.
bool OneTimeCodes::Forgettable(const Guard& g, std::uint64_t nowMs) const {
    if (nowMs < g.lockedUntilMs || nowMs - g.windowStartMs < windowMs_) return false;
    if ((g.wrongTries > 0 || g.lockouts > 0) && nowMs - g.lastSeenMs < kMaxLockoutMs) return false;
    return true;
}

void OneTimeCodes::Expire(std::uint64_t nowMs) {
    std::erase_if(codes_, [nowMs](const auto& kv) { return nowMs >= kv.second.expiresMs; });
    // The numbers less often: the tick calls this four times a second.
    if (nowMs - lastSweepMs_ < kGuardSweepMs && guards_.size() < kMaxTrackedNumbers) return;
    lastSweepMs_ = nowMs;
    std::erase_if(guards_, [&](const auto& kv) { return !codes_.contains(kv.first) && Forgettable(kv.second, nowMs); });
}

}  // namespace server
