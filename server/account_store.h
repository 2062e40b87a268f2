// The account store: every account, balance and transfer of the practice server,
// in one SQLite file.
//
// The file runs in WAL mode; every change is one transaction, so a process killed
// at any moment leaves every committed change and no half of any other. Every
// statement is prepared once and bound, never built from text. A schema_version
// table names the layout, for migrations to come.
//
// Money is whole eCoins. Every movement of eCoins is a transfer between two
// pockets: a player's eCoins, an agent's eCoins, the house (which pays wheel prizes,
// takes spin costs and table settlements, and starts every new account) and the
// cash-out pocket (eCoins cashed out and recorded, never paid out by this server).
// So the sum of all pockets never changes after the file is created: TotalBalance()
// is kHouseStart for ever.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

inline constexpr int kDefaultBusyTimeoutMs = 100;

inline constexpr int kSchemaVersion = 2;   // 2: account locks, token use, admin actions, sign-in locks
inline constexpr std::int64_t kHouseStart = 1'000'000'000;   // eCoins the house holds when the file is made
inline constexpr std::int64_t kWelcomeECoins = 1000;         // a new account's first eCoins, from the house
inline constexpr std::int64_t kSeedAgentECoins = 1'000'000;  // a seeded master agent's agent eCoins
inline constexpr std::int64_t kFirstUserId = 1000;           // user IDs have four digits or more
inline constexpr std::int64_t kNoFreeSpinDay = -1;

struct Account {
    std::int64_t userId = 0;
    std::string mobile;
    std::string nickname;              // empty until chosen
    std::string token;                 // 32 characters
    std::int64_t referrerId = 0;       // 0 = none
    std::int64_t eCoins = 0;
    std::int64_t promoECoins = 0;
    std::int64_t jewels = 0;
    std::int64_t earned = 0;
    bool agent = false;
    bool masterAgent = false;
    std::int64_t agentECoins = 0;
    std::int64_t lastFreeSpinDay = kNoFreeSpinDay;   // day number of the last free spin
    bool locked = false;               // the operator locked it: no sign-in of any kind
    std::int64_t tokenUsedMs = 0;      // wall-clock ms of the token's last use (sign-in, login, leaving)
};

// What the operator did to an account (korvane-server account ...), for the
// running server to act on.
struct AdminAction {
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::string mobile;
    std::string action;                // "lock", "unlock", "revoke"
};

// A sign-in lock-out kept across restarts: an address or a mobile number, until a
// wall-clock time, with the lock-outs so far (each doubles the next).
struct SignInLock {
    std::string kind;                  // "source" or "number"
    std::string key;
    std::int64_t untilMs = 0;          // wall clock
    int lockouts = 0;
};

// One line of an account's transfer history, newest first.
struct TransferLine {
    std::int64_t otherUserId = 0;      // the other side (0 for the house or the cash-out pocket)
    std::int64_t amount = 0;
    std::string kind;                  // "cash-in", "cash-out", "add agent", "wheel", "spin cost", ...
};

enum class Transfer : std::uint8_t {
    Done,
    NoAccount,        // a side does not exist
    NotAllowed,       // the sender lacks the role, or sends to itself
    BadAmount,        // zero or negative
    Insufficient,     // the paying pocket holds less
    HouseShort,       // the house cannot pay (a prize, a welcome, a table's winnings): nothing was done
    Failed,           // the database refused (busy, full, broken): nothing was done
};

enum class NicknameChange : std::uint8_t { Done, Taken, AlreadySet, NoAccount };

// Milliseconds of the wall clock: what the file keeps (token use, sign-in locks).
std::int64_t WallClockMs();

class AccountStore {
public:
    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens (creating or migrating when needed) the file; false with the reason
    // logged. A write waits at most busyTimeoutMs for a lock another connection holds.
    bool Open(const std::string& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // From now on this connection only reads, and never waits for a lock (the event
    // loop's store: a read that would wait fails at once instead).
    void ServeReadsOnly();
    // Finishes every statement and closes the file (also done by the destructor).
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    std::optional<Account> ByMobile(const std::string& mobile);
    std::optional<Account> ByToken(const std::string& token);
    std::optional<Account> ById(std::int64_t userId);

    // A finished code sign-in: the account of the number, created (with its welcome
    // eCoins) when new, with a fresh session token used at nowMs (wall clock).
    // nullopt on a database failure.
    std::optional<Account> SignIn(const std::string& mobile, std::int64_t nowMs = WallClockMs());
    // Marks the token as used at nowMs (wall clock); false on a database failure.
    bool TouchToken(std::int64_t userId, std::int64_t nowMs);

    // Sets the nickname once; an account that has one keeps it (AlreadySet). A
    // nickname that cannot be set opens no transaction.
    NicknameChange SetNickname(std::int64_t userId, const std::string& nickname);
    // Records the referrer once: false when either account is missing, it is the
    // account itself, or a referrer is set already.
    bool SetReferrer(std::int64_t userId, std::int64_t referrerId);
    // Makes the account of the number (created when new) a master agent and agent,
    // topping its agent eCoins up from the house to kSeedAgentECoins.
    std::optional<Account> SeedMasterAgent(const std::string& mobile);

    // Player eCoins -> cash-out pocket, recorded with the e-wallet number.
    Transfer CashOut(std::int64_t userId, std::int64_t amount, const std::string& ewallet, std::int64_t nowMs);
    // An agent's agent eCoins -> a player's eCoins.
    Transfer CashIn(std::int64_t agentId, std::int64_t targetId, std::int64_t amount);
    // A master agent's agent eCoins -> another account's agent eCoins; the receiver
    // becomes an agent.
    Transfer AddAgentECoins(std::int64_t masterId, std::int64_t targetId, std::int64_t amount);
    // One wheel spin: the cost (0 for the day's free spin, which marks the day) to
    // the house, the prize from the house, together.
    Transfer SpinWheel(std::int64_t userId, std::int64_t day, std::int64_t cost, std::int64_t prize);
    // A table's result: each (user, delta) applied to the player's eCoins, the house
    // taking the opposite of their sum. A loss larger than the balance read inside
    // this transaction takes the whole balance and no more (the house pays the
    // rest of the winnings), so no balance makes it fail; the applied deltas replace
    // the asked ones in deltas. Refused whole only when the house cannot pay or the
    // database fails.
    Transfer Settle(std::vector<std::pair<std::int64_t, std::int64_t>>& deltas, const std::string& kind);
    // A round whose settlement was refused, or that the server stopped before its
    // end, recorded as void (amount 0) with the reason.
    bool RecordVoidRound(const std::string& kind, const std::string& reason);

    // ---- The operator's actions (korvane-server account ...) ------------------------------
    // Locks or unlocks the account of the number; recorded in admin_actions. False
    // when there is no such account or the database refused.
    bool SetLocked(const std::string& mobile, bool locked);
    // Replaces the account's token with one never handed out; recorded.
    bool RevokeToken(const std::string& mobile);
    // Actions recorded after the id, oldest first (at most limit).
    std::vector<AdminAction> AdminActionsAfter(std::int64_t id, int limit);
    std::int64_t LastAdminAction();

    // ---- Sign-in lock-outs kept across restarts -------------------------------------------
    bool SaveSignInLock(const SignInLock& lock);
    bool ClearSignInLock(const std::string& kind, const std::string& key);
    // Locks whose time has not passed at nowMs (wall clock); the others are deleted.
    std::vector<SignInLock> SignInLocks(std::int64_t nowMs);

    std::vector<TransferLine> History(std::int64_t userId, int limit);
    // Every pocket added up: players' eCoins and promo eCoins, agents' eCoins, the
    // house and the cash-out pocket.
    std::int64_t TotalBalance();
    std::int64_t Pocket(const std::string& name);   // "house" or "cashout"
    std::int64_t AccountCount();
    int SchemaVersion();

private:
    class Statement;
    sqlite3_stmt* Prepare(const char* sql);
    bool Exec(const char* sql);
    bool Begin();
    bool Commit();
    void Rollback();
    bool SchemaIsCurrent();
    bool CreateSchema();
    bool Migrate(std::int64_t fromVersion);
    Transfer CashOutCheck(std::int64_t userId, std::int64_t amount);
    Transfer AgentCheck(std::int64_t fromId, std::int64_t toId, std::int64_t amount, bool master);
    Transfer AgentMove(std::int64_t fromId, std::int64_t toId, std::int64_t amount, bool master);
    Transfer SpinCheck(std::int64_t userId, std::int64_t day, std::int64_t cost, std::int64_t prize);
    bool RecordAdminAction(std::int64_t userId, const char* action);
    std::optional<Account> Select(const char* sql, const std::string* text, std::int64_t number);
    bool MovePocket(const char* name, std::int64_t delta);
    bool Record(std::int64_t from, std::int64_t to, std::int64_t amount, const char* kind, const std::string& note);
    std::optional<Account> CreateAccount(const std::string& mobile);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;   // prepared once, by their SQL
};

}  // namespace server
