#include "one_time_codes.h"

#include "random.h"

namespace server {

const char* CodeCheckName(CodeCheck c) {
    switch (c) {
        case CodeCheck::Accepted: return "accepted";
        case CodeCheck::Wrong: return "wrong";
        case CodeCheck::TooManyTries: return "too many tries";
        case CodeCheck::Expired: return "expired";
        case CodeCheck::NoCode: return "no code";
    }
    return "?";
}

std::int32_t OneTimeCodes::Issue(const std::string& mobile, std::uint64_t nowMs) {
    const std::int32_t code = kCodeMin + static_cast<std::int32_t>(RandomBelow(kCodeSpan));
    IssueKnown(mobile, code, nowMs);
    return code;
}

void OneTimeCodes::IssueKnown(const std::string& mobile, std::int32_t code, std::uint64_t nowMs) {
    codes_[mobile] = Entry{code, nowMs + kCodeLifetimeMs, kCodeTries};
}

CodeCheck OneTimeCodes::Check(const std::string& mobile, std::int32_t code, std::uint64_t nowMs) {
    auto it = codes_.find(mobile);
    if (it == codes_.end()) return CodeCheck::NoCode;
    if (nowMs >= it->second.expiresMs) {
        codes_.erase(it);
        return CodeCheck::Expired;
    }
    if (code == it->second.code) {
        codes_.erase(it);
        return CodeCheck::Accepted;
    }
    if (--it->second.triesLeft <= 0) {
        codes_.erase(it);
        return CodeCheck::TooManyTries;
    }
    return CodeCheck::Wrong;
}

void OneTimeCodes::Expire(std::uint64_t nowMs) {
    std::erase_if(codes_, [nowMs](const auto& kv) { return nowMs >= kv.second.expiresMs; });
}

}  // namespace server
