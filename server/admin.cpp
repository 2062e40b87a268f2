/*
 * Runs the operator's account command on the database file. RunAccountCommand parses the words
 * after "account", opens the store with a long lock wait, and looks the number up before changing
 * anything. It applies lock, unlock or revoke through the store's recording methods, then reads
 * the account again and prints it with Show. Show also lists the number's kept sign-in lock-out.
 * The exit status is 2 for a bad command line and 1 for a missing account or a refused write.
 */
#include "admin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "account_store.h"
#include "options.h"
#include "replies.h"
#include "run.h"

namespace server {
namespace {

// The server's writes are short transactions, so waiting up to five seconds lets the command
// finish while a server runs on the same file.
constexpr int kAdminBusyTimeoutMs = 5000;   // a server's writes are short: wait for them
constexpr const char* kUsage = "usage: korvane-server account show|lock|unlock|revoke MOBILE [--db FILE]\n";

std::string WallText(std::int64_t ms) {
    // A tokenUsedMs of 0 or less means the token was never used. Otherwise the time is shown in
    // UTC seconds: for example, 1500 ms gives 1970-01-01 00:00:01 UTC.
    if (ms <= 0) return "never";
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

void Show(AccountStore& store, const Account& a) {
    const std::int64_t now = WallClockMs();
    std::printf("user %lld, mobile %s, nickname %s\n", static_cast<long long>(a.userId), a.mobile.c_str(),
                a.nickname.empty() ? "(none)" : a.nickname.c_str());
    std::printf("eCoins %lld, promo eCoins %lld, jewels %lld, agent eCoins %lld%s%s\n",
                static_cast<long long>(a.eCoins), static_cast<long long>(a.promoECoins),
                static_cast<long long>(a.jewels), static_cast<long long>(a.agentECoins), a.agent ? ", agent" : "",
                a.masterAgent ? ", master agent" : "");
    std::printf("locked: %s\n", a.locked ? "yes" : "no");
    // Clamping at 0 keeps a last use later than now from wrapping into a huge unsigned wait.
    std::printf("session token: last used %s (%s ago)\n", WallText(a.tokenUsedMs).c_str(),
                WaitText(static_cast<std::uint64_t>(std::max<std::int64_t>(0, now - a.tokenUsedMs))).c_str());
    // SignInLocks also deletes locks that have expired, so even show can write to the file.
    for (const SignInLock& lock : store.SignInLocks(now)) {
        if (lock.kind == "number" && lock.key == a.mobile)
            std::printf("one-time codes: locked until %s (lock-out %d)\n", WallText(lock.untilMs).c_str(),
                        lock.lockouts);
    }
}

}  // namespace

int RunAccountCommand(int argc, char** argv) {
    std::string verb, mobile, db = kDefaultDb;
    // "--db FILE" and "--db=FILE" may appear anywhere. The first other word is the verb and the
    // second is the mobile number. A third word turns the verb into "?", so "lock 0917 x" fails
    // the usage check with exit 2.
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--db" && i + 1 < argc) db = argv[++i];
        else if (word.rfind("--db=", 0) == 0) db = word.substr(5);
        else if (verb.empty()) verb = word;
        else if (mobile.empty()) mobile = word;
        else verb = "?";
    }
    if (mobile.empty() || (verb != "show" && verb != "lock" && verb != "unlock" && verb != "revoke")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    AccountStore store;
    if (!store.Open(DatabasePath(db), kAdminBusyTimeoutMs)) return 1;
    const std::optional<Account> a = store.ByMobile(mobile);
    if (!a) {
        std::fprintf(stderr, "korvane-server: no account has the mobile number %s\n", mobile.c_str());
        return 1;
    }
    bool ok = true;
    if (verb == "lock" || verb == "unlock") ok = store.SetLocked(mobile, verb == "lock");
    else if (verb == "revoke") ok = store.RevokeToken(mobile);
    if (!ok) {
        std::fprintf(stderr, "korvane-server: the database refused to %s the account\n", verb.c_str());
        return 1;
    }
    if (verb != "show") std::printf("%s: done (a running server acts on it within a second)\n", verb.c_str());
    // The account is read again after the change, so the lock shown is the committed one.
    if (const std::optional<Account> now = store.ByMobile(mobile)) Show(store, *now);
    return 0;
}

}  // namespace server
