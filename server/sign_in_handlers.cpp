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

// Token frames carry exactly this many characters: both the width read from the frame and the
// check in TokenCharsOk use it, so a shorter or longer token never reaches the store.
constexpr std::size_t kTokenLength = 32;
constexpr const char* kLockedAccount = "This account is locked. Ask whoever runs the server.";
// The notices of the guard on guessing codes (each with its true wait).
constexpr const char* kAddressLocked = "Your address is locked after wrong codes: try again in %s.";

// An empty string passes, so callers check the length first; the cast to unsigned char keeps
// std::isdigit defined for bytes above 127, which a plain char could pass as negative.
bool AllDigits(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Tokens that are not exactly kTokenLength letters and digits are refused before the store is
// asked for them.
bool TokenCharsOk(const std::string& s) {
    if (s.size() != kTokenLength) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Formats one number into a buffer of kMaxNoticeText bytes; snprintf cuts longer text short and
// still ends it with a terminating zero, so a notice never runs past that size.
std::string Format(const char* format, long long a) {
    char buf[kMaxNoticeText];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

// The same for one text argument, passed as c_str() to match a %s in the format.
std::string Format(const char* format, const std::string& a) {
    char buf[kMaxNoticeText];
    std::snprintf(buf, sizeof buf, format, a.c_str());
    return buf;
}

// Widens a ConnId for the %llu in log lines.
unsigned long long Id(ConnId conn) { return static_cast<unsigned long long>(conn); }

}  // namespace

// ---- The mobile number ---------------------------------------------------------------------------
bool Service::OnMobileSignIn(Session& s, const wire::FrameReader& f) {
    using namespace tx::mobile_sign_in;
    std::string mobile;
    // A missing or unreadable field makes OnFrame report the frame as malformed, and the
    // connection is dropped.
    if (!f.Has(kMobile, kMobileWidth) || !f.Text(kMobile, kMobileWidth, mobile)) return false;
    // The length is checked before the digits: "0912345678" (10 digits) gets this notice, while 11
    // or 12 digits go on; an empty number fails the length check too.
    if (mobile.size() < kMobileMin || mobile.size() > kMobileMax || !AllDigits(mobile)) {
        Notice(s, "Enter a mobile number of 11 or 12 digits.");
        return true;
    }
    const std::uint64_t now = NowMs();
    // Full starts a fresh window when the count is zero or the window has passed, so at most
    // kCodeRequestsPerConnection requests are refused-free per window.
    if (s.codeRequests.Full(now, options_.rateWindowMs, kCodeRequestsPerConnection)) {
        // Full has just made sure now - startMs is below the window, so this cannot wrap; with a
        // window of 3600000 ms, startMs 1000 and now 601000, the wait is 3000000 ms.
        const std::uint64_t wait = s.codeRequests.startMs + options_.rateWindowMs - now;
        Notice(s, Format("Too many codes asked for. Try again in %s.", WaitText(wait)));
        return true;
    }
    // Only a number without an account meets the new-account limits here, and NewAccountAllowed
    // sends its own notice; nothing is counted until a code is accepted.
    if (!store_.ByMobile(mobile) && !NewAccountAllowed(s, now)) return true;
    const IssueResult issued = codes_.Issue(mobile, s.source, now);
    // Counted after Issue whatever its result, so a refused request uses up the connection's
    // allowance like an issued code.
    s.codeRequests.Count(now, options_.rateWindowMs);   // a refusal counts as much as a code
    CodeIssued(s, mobile, issued);
    return true;
}

// Only Issued and Resent fall through the switch to set pendingMobile and prompt for a code; every
// refusal sends its notice and returns with pendingMobile as it was.
void Service::CodeIssued(Session& s, const std::string& mobile, const IssueResult& issued) {
    const std::string wait = WaitText(issued.waitMs);
    switch (issued.result) {
        case CodeIssue::Issued:
        case CodeIssue::Resent: break;
        case CodeIssue::SourceLocked:
            LogFrom(s.source, kLogEvent, "%s: code request for %s refused: the address is locked for %s",
                    s.source.c_str(), mobile.c_str(), wait.c_str());
            Notice(s, Format(kAddressLocked, wait));
            return;
        case CodeIssue::SourceTooMany:
            LogFrom(s.source, kLogEvent, "%s: too many code requests", s.source.c_str());
            Notice(s, Format("Too many codes asked from your address. Try again in %s.", wait));
            return;
        case CodeIssue::SourceFull:
            LogFrom(s.source, kLogEvent, "%s: holds its share of waiting codes", s.source.c_str());
            Notice(s, Format("Your address has many codes waiting. Use one, or try again in %s.", wait));
            return;
        case CodeIssue::Full:
            Log(kLogWarn, "sign-in codes: the server remembers as many addresses as it may");
            Notice(s, Format("The server is busy with sign-ins. Try again in %s.", wait));
            return;
    }
    // The next one-time code frame on this connection is checked against this number; a later
    // request for another number replaces it.
    s.pendingMobile = mobile;
    // The code reaches the player through whoever runs the server: its console (the
    // default log level shows it). Only a server for one machine shows it to the
    // client that asked, which lets that client sign in as any number.
    LogConsole("code %06d sent for a mobile number %s%s (asked from %s, conn %llu)", static_cast<int>(issued.code),
               mobile.c_str(), issued.result == CodeIssue::Resent ? " again" : "", s.source.c_str(), Id(s.conn));
    Send(s, BuildCodePrompt());
    if (options_.showCodes) {
        // %06lld pads the code to six digits, so a code of 42 shows as 000042.
        Notice(s, Format("Practice server: your one-time code is %06lld.", issued.code), kStyleLong);
    } else {
        Notice(s, "Ask whoever runs the practice server for your one-time code.", kStyleLong);
    }
}

// A code for a number without an account: the account would be new, and each is
// paid from the house, so they are limited per connection, per source and
// server-wide.
bool Service::NewAccountAllowed(Session& s, std::uint64_t nowMs) {
    // operator[] adds a window for a source the first time it asks, so the map gets one entry per
    // source that asked for a code for a new number.
    RateWindow& bySource = newAccountsBySource_[s.source];
    // These calls only test the windows and count nothing; the || stops at the first full window,
    // so a full connection window leaves the source and server windows unchecked.
    if (s.newAccounts.Full(nowMs, options_.rateWindowMs, kNewAccountsPerConnection) ||
        bySource.Full(nowMs, options_.rateWindowMs, kNewAccountsPerSource) ||
        newAccounts_.Full(nowMs, options_.rateWindowMs, options_.newAccountsPerWindow)) {
        Notice(s, "Too many new accounts just now. Try again in a few minutes.");
        return false;
    }
    return true;
}

// Lock-outs that began or ended are written to the store, so a restart keeps them.
void Service::KeepLockChanges() {
    // The guard's deadlines are steady milliseconds; the store keeps wall-clock ones. The
    // remaining time is added to the wall clock: untilMs 50000 at steady now 20000 becomes wallNow
    // + 30000, and a deadline already past becomes wallNow itself.
    const std::int64_t wallNow = WallClockMs();
    const std::uint64_t now = NowMs();
    for (const LockChange& c : codes_.TakeLockChanges()) {
        SignInLock lock{"source", c.key, 0, c.lockouts};
        if (c.untilMs != 0) lock.untilMs = wallNow + static_cast<std::int64_t>(c.untilMs > now ? c.untilMs - now : 0);
        // A zero untilMs marks a lock that ended, so its stored row is cleared instead of saved;
        // nobody waits on these writes.
        WriteDetached([lock](AccountStore& st) {
            if (lock.untilMs != 0) st.SaveSignInLock(lock);
            else st.ClearSignInLock(lock.kind, lock.key);
        });
    }
}

// Runs before frames are handled: stored lock-outs of sources are turned back into steady
// deadlines by subtracting the wall clock, and their lockout counts go back to the guard so the
// next lock-out still doubles.
void Service::LoadStoredState() {
    const std::int64_t wallNow = WallClockMs();
    const std::uint64_t now = NowMs();
    int restored = 0;
    for (const SignInLock& lock : store_.SignInLocks(wallNow)) {
        // An earlier run locked numbers too; this one locks none, so those are let go.
        if (lock.kind != "source") continue;
        codes_.RestoreLock(lock.key, static_cast<std::uint64_t>(lock.untilMs - wallNow), lock.lockouts, now);
        ++restored;
    }
    // Restoring records changes in the guard like new lock-outs; taking them here keeps
    // KeepLockChanges from writing the same locks back.
    codes_.TakeLockChanges();   // restored, not new
    if (restored > 0) Log(kLogEvent, "%d sign-in lock-outs of an earlier run are in force", restored);
    // PollAdmin acts only on actions after this one, so actions done in an earlier run are not
    // repeated.
    lastAdminAction_ = store_.LastAdminAction();
}

// ---- The one-time code ---------------------------------------------------------------------------
bool Service::OnOneTimeCode(Session& s, const wire::FrameReader& f) {
    using namespace tx::one_time_code;
    std::int32_t code = 0;
    if (!f.I32(kCode, code)) return false;
    // A code with no number pending sends a signed-in player nothing and sends anyone else back to
    // the number screen.
    if (s.pendingMobile.empty()) {
        if (s.userId != 0) return true;   // signed in already: a stray code changes nothing
        Notice(s, "Enter your mobile number first.");
        Send(s, BuildTokenClear());   // back to the mobile number screen
        return true;
    }
    const std::uint64_t now = NowMs();
    // A copy, because pendingMobile is cleared before the store write runs.
    const std::string mobile = s.pendingMobile;
    const CheckResult check = codes_.Check(mobile, code, s.source, now);
    // Check may start or end a lock-out; writing the change right away keeps it over a restart
    // even if the reply below refuses.
    KeepLockChanges();
    const std::string wait = WaitText(check.waitMs);
    switch (check.result) {
        // The limits and the house's pocket are checked again on acceptance, since time has passed
        // since the code was asked for; a new account is counted in all three windows only once it
        // is about to be made.
        case CodeCheck::Accepted: {
            const std::optional<Account> existing = store_.ByMobile(mobile);
            if (existing && existing->locked) {
                LogFrom(s.source, kLogEvent, "%s: sign-in of locked user %lld refused", s.source.c_str(),
                        static_cast<long long>(existing->userId));
                Notice(s, kLockedAccount);
                break;
            }
            const bool isNew = !existing;
            if (isNew && !NewAccountAllowed(s, now)) break;
            if (isNew && store_.Pocket("house") < kWelcomeECoins) {
                Notice(s, "The house cannot pay a new account's welcome eCoins. Ask whoever runs the server.");
                break;
            }
            if (isNew) {
                s.newAccounts.Count(now, options_.rateWindowMs);
                newAccountsBySource_[s.source].Count(now, options_.rateWindowMs);
                newAccounts_.Count(now, options_.rateWindowMs);
            }
            s.pendingMobile.clear();
            // Shared by both lambdas: the store work fills it, and the reply, run later on the
            // loop, reads it.
            auto account = std::make_shared<std::optional<Account>>();
            const std::int64_t wallNow = WallClockMs();
            // Write holds this connection until the reply has run, so any frame it sends meanwhile
            // waits; the reply gets the session only if the connection is still open.
            Write(
                s, [mobile, wallNow, account](AccountStore& st) { *account = st.SignIn(mobile, wallNow); },
                [this, account](Session& session) {
                    // SignIn gives an empty result when it could not sign the number in; the
                    // player then gets a notice and the number screen.
                    if (*account) {
                        Welcome(session, **account, true);
                        return;
                    }
                    Notice(session, "The server cannot sign you in right now. Try again.");
                    Send(session, BuildTokenClear());
                });
            // The accepted path returns here, skipping the clearing at the end, which the write's
            // reply takes the place of.
            return true;
        }
        // A wrong code keeps pendingMobile, so the player can try again without asking for another
        // code.
        case CodeCheck::Wrong: Notice(s, "Wrong code. Try again."); return true;
        // Every case that breaks ends below: the pending number is dropped and the client is sent
        // back to ask for a new code.
        case CodeCheck::CodeGone:
            Notice(s, "Wrong code, and that code is used up. Ask for a new one.");
            break;
        case CodeCheck::SourceLockedNow:
            LogFrom(s.source, kLogEvent, "%s: locked for %s after wrong codes (the last for %s, conn %llu)",
                    s.source.c_str(), wait.c_str(), mobile.c_str(), Id(s.conn));
            Notice(s, Format("Too many wrong codes from your address: it is locked for %s.", wait));
            break;
        case CodeCheck::SourceLocked:
            LogFrom(s.source, kLogEvent, "%s: code guess refused: the address is locked for %s", s.source.c_str(),
                    wait.c_str());
            Notice(s, Format(kAddressLocked, wait));
            break;
        case CodeCheck::Paused:
            LogFrom(s.source, kLogEvent, "%s: code guess refused: its wrong codes of the hour are used, for %s",
                    s.source.c_str(), wait.c_str());
            Notice(s, Format("Too many wrong codes from your address: codes are checked again in %s.", wait));
            break;
        case CodeCheck::Expired:
        case CodeCheck::NoCode: Notice(s, "The code has expired. Enter your mobile number again."); break;
    }
    s.pendingMobile.clear();
    Send(s, BuildTokenClear());   // back to the mobile number screen for a new code
    return true;
}

// ---- The token login -----------------------------------------------------------------------------
bool Service::OnTokenLogin(Session& s, const wire::FrameReader& f) {
    using namespace tx::token_login;
    std::string token;
    if (!f.Has(kToken, kTokenLength) || !f.Text(kToken, kTokenLength, token)) return false;
    // An unknown or ill-formed token only clears the client's token, with no notice.
    const std::optional<Account> a = TokenCharsOk(token) ? store_.ByToken(token) : std::nullopt;
    if (!a) {
        Send(s, BuildTokenClear());
        return true;
    }
    if (a->locked) {
        LogFrom(s.source, kLogEvent, "%s: token login of locked user %lld refused", s.source.c_str(),
                static_cast<long long>(a->userId));
        Notice(s, kLockedAccount);
        Send(s, BuildTokenClear());
        return true;
    }
    const std::int64_t wallNow = WallClockMs();
    // A token counts as used when last written, which Welcome does at most hourly; with the
    // default 30 days, a token last written 31 days ago is refused.
    if (wallNow - a->tokenUsedMs > static_cast<std::int64_t>(options_.tokenIdleMs)) {
        LogFrom(s.source, kLogEvent, "%s: the token of user %lld has ended (unused for %s)", s.source.c_str(),
                static_cast<long long>(a->userId),
                WaitText(static_cast<std::uint64_t>(wallNow - a->tokenUsedMs)).c_str());
        Notice(s, "Your session has ended after a long time unused. Sign in with your mobile number.");
        Send(s, BuildTokenClear());
        return true;
    }
    Welcome(s, *a, false);
    return true;
}

// Shared by code and token sign-ins: it binds the connection to the account, then sends the token
// (new ones only), the login result, the profile, the table type names, merchant data for agents,
// and any table the player sits at.
void Service::Welcome(Session& s, const Account& a, bool newToken) {
    // One connection per account: a newer sign-in takes over (and keeps the seat).
    auto on = online_.find(a.userId);
    // The same connection signing in again as the same account is not closed.
    if (on != online_.end() && on->second != s.conn) {
        const ConnId old = on->second;
        auto oldSession = sessions_.find(old);
        // The old session no longer counts as this account, while its entry in online_ is
        // overwritten below.
        if (oldSession != sessions_.end()) oldSession->second.userId = 0;
        // Told why before it closes, so that client stays aside instead of signing in
        // again and taking the account back.
        out_.Send(old, BuildLoginResult(rx::login_result::kReplaced, 0.0f, 0.0f));
        out_.Close(old);
    }
    // This connection was signed in as another account: that one goes offline and leaves its seat
    // as if disconnected.
    if (s.userId != 0 && s.userId != a.userId) {
        online_.erase(s.userId);
        LeaveTable(s.userId, true);
    }
    s.userId = a.userId;
    s.pendingMobile.clear();
    // Wheel offers belonged to the earlier sign-in and are dropped.
    s.wheelOpen = s.wheelSpinning = false;
    s.masterAgent = a.masterAgent;
    s.tokenUsedMs = a.tokenUsedMs;
    online_[a.userId] = s.conn;
    // The Outbox lifts the limits it keeps on connections not yet signed in.
    out_.SignedIn(s.conn);
    LogFrom(s.source, kLogEvent, "user %lld signed in by %s from %s (conn %llu)", static_cast<long long>(a.userId),
            newToken ? "code" : "token", s.source.c_str(), Id(s.conn));
    // The token's use is written now and then, not on every login.
    const std::int64_t wallNow = WallClockMs();
    // Only token logins touch the token here, since a code sign-in passes the wall clock to SignIn
    // itself; a use 2 hours old is written, one 30 minutes old is not.
    if (!newToken && wallNow - a.tokenUsedMs >= static_cast<std::int64_t>(kTokenTouchMs)) {
        s.tokenUsedMs = wallNow;
        const std::int64_t user = a.userId;
        WriteDetached([user, wallNow](AccountStore& st) { st.TouchToken(user, wallNow); });
    }

    if (newToken) Send(s, BuildTokenAssignment(a.token));
    const SeatRef* seat = lobby_.SeatOf(a.userId);
    Table* table = seat ? lobby_.Find(seat->tableId) : nullptr;
    std::uint8_t result = rx::login_result::kHome;
    // A seat at a playing table resumes the game; a seat at a table not yet playing shows waiting;
    // no seat shows home.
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
        // When the host does not replay the table itself, the table is sent as it stands.
        if (!table->host->OnReturn(link, seat->seat)) SendTableTo(s, *table, seat->seat);
    }
}

// ---- Set once: the nickname and the referrer ----------------------------------------------------
bool Service::OnSetNickname(Session& s, const wire::FrameReader& f) {
    using namespace tx::set_nickname;
    std::string nick;
    if (!f.Has(kNickname, kNicknameWidth) || !f.Text(kNickname, kNicknameWidth, nick)) return false;
    const std::optional<Account> a = SignedInAccount(s);
    if (!a) {
        Notice(s, "Sign in first.");
        return true;
    }
    // The client checks the same rule and says the same words; this is for any other client.
    if (!wire::IsValidNickname(nick)) {
        Notice(s, wire::kNicknameRule);
        return true;
    }
    // What would change nothing is answered from a read: no write is queued for it.
    if (!a->nickname.empty()) {
        Notice(s, "Your nickname is set already: it stays.");
        return true;
    }
    const std::int64_t user = a->userId;
    // The initial value stays only until SetNickname's result replaces it.
    auto change = std::make_shared<NicknameChange>(NicknameChange::NoAccount);
    Write(
        s, [user, nick, change](AccountStore& st) { *change = st.SetNickname(user, nick); },
        [this, user, change](Session& session) {
            // The store can still refuse after the read above: another player may hold the name,
            // or the nickname may have been set meanwhile.
            switch (*change) {
                case NicknameChange::Done: break;
                case NicknameChange::Taken: Notice(session, "That nickname is taken. Choose another."); return;
                case NicknameChange::AlreadySet: Notice(session, "Your nickname is set already: it stays."); return;
                case NicknameChange::NoAccount: Notice(session, "The nickname could not be saved. Try again."); return;
            }
            // The profile is read again after the write so it carries the new nickname; going home
            // then leaves the nickname screen.
            if (const std::optional<Account> named = store_.ById(user)) SendProfile(session, *named);
            Send(session, BuildGoHome());
        });
    return true;
}

bool Service::OnReferralId(Session& s, const wire::FrameReader& f) {
    using namespace tx::referral_id;
    std::int32_t referrer = 0;
    if (!f.I32(kUserId, referrer)) return false;
    const std::optional<Account> a = SignedInAccount(s);
    if (!a) {
        Notice(s, "Sign in first.");
        return true;
    }
    constexpr const char* kRefused = "No such user ID, or your referrer is set already.";
    // A referrer already set, the player's own ID, and an unknown ID all get the same notice.
    if (a->referrerId != 0 || referrer == a->userId || !store_.ById(referrer)) {
        Notice(s, kRefused);
        return true;
    }
    const std::int64_t user = a->userId;
    auto saved = std::make_shared<bool>(false);
    Write(
        s, [user, referrer, saved](AccountStore& st) { *saved = st.SetReferrer(user, referrer); },
        [this, referrer, saved](Session& session) {
            // The store may refuse even when the read allowed it, and the player then gets the
            // same notice as above.
            if (!*saved) {
                Notice(session, kRefused);
                return;
            }
            Send(session, BuildReferrer(static_cast<std::uint32_t>(referrer)));
            Notice(session, Format("Referrer %lld saved.", static_cast<long long>(referrer)));
        });
    return true;
}

}  // namespace server
