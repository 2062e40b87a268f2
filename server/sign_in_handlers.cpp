// Sign-in: the mobile number and its one-time code, the token login, and the two
// things a signed-in player sets once (nickname, referrer).
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "log.h"
#include "wire/packets.h"
#include "service.h"
#include "table_link.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace tx = net::tx;
namespace rx = net::rx;

constexpr std::size_t kTokenLength = 32;

bool AllDigits(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool NicknameCharsOk(const std::string& s) {
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

bool TokenCharsOk(const std::string& s) {
    if (s.size() != kTokenLength) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Format(const char* format, long long a) {
    char buf[kMaxNoticeText];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

}  // namespace

bool Service::OnMobileSignIn(Session& s, const wire::FrameReader& f) {
    using namespace tx::mobile_sign_in;
    std::string mobile;
    if (!f.Has(kMobile, kMobileWidth) || !f.Text(kMobile, kMobileWidth, mobile)) return false;
    if (mobile.size() < kMobileMin || mobile.size() > kMobileMax || !AllDigits(mobile)) {
        Notice(s, "Enter a mobile number of 11 or 12 digits.");
        return true;
    }
    const std::uint64_t now = NowMs();
    if (s.codeRequests.Full(now, options_.rateWindowMs, kCodeRequestsPerConnection)) {
        Notice(s, "Too many codes asked for. Wait a minute, then try again.");
        return true;
    }
    s.codeRequests.Count(now, options_.rateWindowMs);
    if (!store_.ByMobile(mobile) && !NewAccountAllowed(s, now)) return true;
    std::int32_t code = 0;
    switch (codes_.Issue(mobile, now, code)) {
        case CodeIssue::Issued: break;
        case CodeIssue::Locked: LockedNotice(s, mobile, now); return true;
        case CodeIssue::TooMany: Notice(s, "Too many codes for this number. Wait a minute, then try again."); return true;
        case CodeIssue::Full: Notice(s, "The server is busy. Try again in a minute."); return true;
    }
    s.pendingMobile = mobile;
    // The code reaches the player through whoever runs the server: its console (the
    // default log level shows it). Only a server for one machine shows it to the
    // client that asked, which lets that client sign in as any number.
    LogConsole("code %04d sent for a mobile number %s on conn %llu", static_cast<int>(code), mobile.c_str(),
               static_cast<unsigned long long>(s.conn));
    Send(s, BuildCodePrompt());
    if (options_.showCodes) {
        Notice(s, Format("Practice server: your one-time code is %04lld.", code), kStyleLong);
    } else {
        Notice(s, "Ask whoever runs the practice server for your one-time code.", kStyleLong);
    }
    return true;
}

// A code for a number without an account: the account would be new, and each is
// paid from the house, so they are limited per connection and server-wide.
bool Service::NewAccountAllowed(Session& s, std::uint64_t nowMs) {
    if (s.newAccounts.Full(nowMs, options_.rateWindowMs, kNewAccountsPerConnection) ||
        newAccounts_.Full(nowMs, options_.rateWindowMs, kNewAccountsPerWindow)) {
        Notice(s, "Too many new accounts just now. Try again in a few minutes.");
        return false;
    }
    return true;
}

void Service::LockedNotice(Session& s, const std::string& mobile, std::uint64_t nowMs) {
    constexpr std::uint64_t kMsPerMinute = 60000;
    const std::uint64_t minutes = (codes_.LockedForMs(mobile, nowMs) + kMsPerMinute - 1) / kMsPerMinute;
    Notice(s, Format("Too many wrong codes for this number: it is locked for %lld min.",
                     static_cast<long long>(std::max<std::uint64_t>(1, minutes))));
}

bool Service::OnOneTimeCode(Session& s, const wire::FrameReader& f) {
    using namespace tx::one_time_code;
    std::int32_t code = 0;
    if (!f.I32(kCode, code)) return false;
    if (s.pendingMobile.empty()) {
        if (s.userId != 0) return true;   // signed in already: a stray code changes nothing
        Notice(s, "Enter your mobile number first.");
        Send(s, BuildTokenClear());   // back to the mobile number screen
        return true;
    }
    const std::uint64_t now = NowMs();
    const CodeCheck check = codes_.Check(s.pendingMobile, code, now);
    switch (check) {
        case CodeCheck::Accepted: {
            const bool isNew = !store_.ByMobile(s.pendingMobile);
            if (isNew && !NewAccountAllowed(s, now)) break;
            if (isNew && store_.Pocket("house") < kWelcomeECoins) {
                Notice(s, "The house cannot pay a new account's welcome eCoins. Ask whoever runs the server.");
                break;
            }
            const std::optional<Account> a = store_.SignIn(s.pendingMobile);
            if (!a) {
                Notice(s, "The server cannot sign you in right now. Try again.");
                break;
            }
            if (isNew) {
                s.newAccounts.Count(now, options_.rateWindowMs);
                newAccounts_.Count(now, options_.rateWindowMs);
            }
            Welcome(s, *a, true);
            return true;
        }
        case CodeCheck::Wrong: Notice(s, "Wrong code. Try again."); return true;
        case CodeCheck::TooManyTries:
            Log(kLogWarn, "mobile number %s locked after wrong codes on conn %llu", s.pendingMobile.c_str(),
                static_cast<unsigned long long>(s.conn));
            Notice(s, "Too many wrong codes. Enter your mobile number again.");
            break;
        case CodeCheck::Locked: LockedNotice(s, s.pendingMobile, now); break;
        case CodeCheck::Expired:
        case CodeCheck::NoCode: Notice(s, "The code has expired. Enter your mobile number again."); break;
    }
    s.pendingMobile.clear();
    Send(s, BuildTokenClear());   // back to the mobile number screen for a new code
    return true;
}

bool Service::OnTokenLogin(Session& s, const wire::FrameReader& f) {
    using namespace tx::token_login;
    std::string token;
    if (!f.Has(kToken, kTokenLength) || !f.Text(kToken, kTokenLength, token)) return false;
    const std::optional<Account> a = TokenCharsOk(token) ? store_.ByToken(token) : std::nullopt;
    if (!a) {
        Send(s, BuildTokenClear());
        return true;
    }
    Welcome(s, *a, false);
    return true;
}

void Service::Welcome(Session& s, const Account& a, bool newToken) {
    // One connection per account: a newer sign-in takes over (and keeps the seat).
    auto on = online_.find(a.userId);
    if (on != online_.end() && on->second != s.conn) {
        const ConnId old = on->second;
        auto oldSession = sessions_.find(old);
        if (oldSession != sessions_.end()) oldSession->second.userId = 0;
        // Told why before it closes, so that client stays aside instead of signing in
        // again and taking the account back.
        out_.Send(old, BuildLoginResult(rx::login_result::kReplaced, 0.0f, 0.0f));
        out_.Close(old);
    }
    if (s.userId != 0 && s.userId != a.userId) {
        online_.erase(s.userId);
        LeaveTable(s.userId, true);
    }
    s.userId = a.userId;
    s.pendingMobile.clear();
    s.wheelOpen = s.wheelSpinning = false;
    online_[a.userId] = s.conn;
    Log(kLogInfo, "user %lld signed in on conn %llu", static_cast<long long>(a.userId),
        static_cast<unsigned long long>(s.conn));

    if (newToken) Send(s, BuildTokenAssignment(a.token));
    const SeatRef* seat = lobby_.SeatOf(a.userId);
    Table* table = seat ? lobby_.Find(seat->tableId) : nullptr;
    std::uint8_t result = rx::login_result::kHome;
    if (table) result = table->host->IsPlaying() ? rx::login_result::kTable : rx::login_result::kWaiting;
    // The result before the profile: result 1 shows home, and a profile without a
    // nickname then turns that into the nickname screen.
    Send(s, BuildLoginResult(result, static_cast<float>(a.eCoins), static_cast<float>(a.jewels)));
    SendProfile(s, a);
    Send(s, BuildTableTypeNames(TableTypeNames()));
    if (a.agent || a.masterAgent) SendMerchantData(s, a);
    if (table) {
        // A running game replays the table itself (with its resume flag).
        TableLink link(*this, *table);
        if (!table->host->OnReturn(link, seat->seat)) SendTableTo(s, *table, seat->seat);
    }
}

bool Service::OnSetNickname(Session& s, const wire::FrameReader& f) {
    using namespace tx::set_nickname;
    std::string nick;
    if (!f.Has(kNickname, kNicknameWidth) || !f.Text(kNickname, kNicknameWidth, nick)) return false;
    if (s.userId == 0) {
        Notice(s, "Sign in first.");
        return true;
    }
    if (nick.size() < kNicknameMin || nick.size() > kNicknameMax || !NicknameCharsOk(nick)) {
        Notice(s, "A nickname has 3 to 8 letters or digits.");
        return true;
    }
    switch (store_.SetNickname(s.userId, nick)) {
        case NicknameChange::Done: break;
        case NicknameChange::Taken: Notice(s, "That nickname is taken. Choose another."); return true;
        case NicknameChange::AlreadySet: Notice(s, "Your nickname is set already: it stays."); return true;
        case NicknameChange::NoAccount: Notice(s, "The nickname could not be saved. Try again."); return true;
    }
    if (const std::optional<Account> a = store_.ById(s.userId)) SendProfile(s, *a);
    Send(s, BuildGoHome());
    return true;
}

bool Service::OnReferralId(Session& s, const wire::FrameReader& f) {
    using namespace tx::referral_id;
    std::int32_t referrer = 0;
    if (!f.I32(kUserId, referrer)) return false;
    if (s.userId == 0) {
        Notice(s, "Sign in first.");
        return true;
    }
    if (!store_.SetReferrer(s.userId, referrer)) {
        Notice(s, "No such user ID, or your referrer is set already.");
        return true;
    }
    Send(s, BuildReferrer(static_cast<std::uint32_t>(referrer)));
    Notice(s, Format("Referrer %lld saved.", referrer));
    return true;
}

}  // namespace server
