/*
 * Keeps player accounts, the house and cash-out pockets, a transfer log, operator actions and
 * sign-in lock-outs in one SQLite file, reached through prepared statements cached per SQL text.
 * Open must succeed first: it sets WAL mode and builds or migrates the schema, and every other
 * method reads or writes through the Statement wrapper. Each money path reads its checks outside a
 * transaction, then opens BEGIN IMMEDIATE, checks again, writes the balance change, moves a pocket
 * and logs a transfer, and commits or rolls everything back. These moves only shift eCoins between
 * accounts and pockets, so the total stays fixed.
 */
#include "account_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "log.h"
#include "random.h"

namespace server {
namespace {

// ---- SQL -------------------------------------------------------------------------------
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS accounts("
    " user_id INTEGER PRIMARY KEY,"
    " mobile TEXT NOT NULL UNIQUE,"
    " nickname TEXT UNIQUE COLLATE NOCASE,"
    " token TEXT NOT NULL UNIQUE,"
    " referrer INTEGER NOT NULL DEFAULT 0,"
    " ecoins INTEGER NOT NULL DEFAULT 0 CHECK(ecoins >= 0),"
    " promo_ecoins INTEGER NOT NULL DEFAULT 0 CHECK(promo_ecoins >= 0),"
    " jewels INTEGER NOT NULL DEFAULT 0,"
    " earned INTEGER NOT NULL DEFAULT 0,"
    " agent INTEGER NOT NULL DEFAULT 0,"
    " master_agent INTEGER NOT NULL DEFAULT 0,"
    " agent_ecoins INTEGER NOT NULL DEFAULT 0 CHECK(agent_ecoins >= 0),"
    " last_free_spin_day INTEGER NOT NULL DEFAULT -1,"
    " locked INTEGER NOT NULL DEFAULT 0,"
    " token_used_ms INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS pockets(name TEXT PRIMARY KEY, balance INTEGER NOT NULL CHECK(balance >= 0))",
    "CREATE TABLE IF NOT EXISTS transfers("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " from_user INTEGER NOT NULL,"
    " to_user INTEGER NOT NULL,"
    " amount INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " note TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS transfers_from ON transfers(from_user)",
    "CREATE INDEX IF NOT EXISTS transfers_to ON transfers(to_user)",
    "CREATE TABLE IF NOT EXISTS cashouts("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id INTEGER NOT NULL,"
    " ewallet TEXT NOT NULL,"
    " amount INTEGER NOT NULL,"
    " at_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS admin_actions("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id INTEGER NOT NULL,"
    " action TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sign_in_locks("
    " kind TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " until_ms INTEGER NOT NULL,"
    " lockouts INTEGER NOT NULL,"
    " PRIMARY KEY(kind, key))",
};

// What version 1 lacks, added in place.
constexpr const char* kMigrateFrom1[] = {
    "ALTER TABLE accounts ADD COLUMN locked INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE accounts ADD COLUMN token_used_ms INTEGER NOT NULL DEFAULT 0",
};

// The column order here is the index order Select reads; a column added or moved means changing
// Select's indexes to match.
constexpr const char* kColumns =
    "user_id, mobile, COALESCE(nickname, ''), token, referrer, ecoins, promo_ecoins, jewels, earned, agent,"
    " master_agent, agent_ecoins, last_free_spin_day, locked, token_used_ms";

const std::string kSelectByMobile = std::string("SELECT ") + kColumns + " FROM accounts WHERE mobile = ?1";
const std::string kSelectByToken = std::string("SELECT ") + kColumns + " FROM accounts WHERE token = ?1";
// Uses ?2 and not ?1 because Select binds a number to slot 2 and text to slot 1.
const std::string kSelectById = std::string("SELECT ") + kColumns + " FROM accounts WHERE user_id = ?2";

// Pocket names; CreateSchema creates both rows in a new file, and MovePocket fails if a named row
// is missing.
constexpr const char* kHouse = "house";
constexpr const char* kCashOutPocket = "cashout";

}  // namespace

// ---- Statement: one bound use of a cached prepared statement ------------------------
class AccountStore::Statement {
public:
    // Borrows the store's cached statement, so two live Statements on the same SQL text would
    // share one sqlite3_stmt and overwrite each other's bindings and row.
    Statement(AccountStore& store, const char* sql) : stmt_(store.Prepare(sql)) {}
    // Resetting on scope exit makes the cached statement runnable again and ends any read it left
    // open; clearing bindings keeps old values from reaching the next use.
    ~Statement() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    // False when the connection is closed or the SQL failed to prepare; the other calls then do
    // nothing and Step reports SQLITE_MISUSE.
    bool Ok() const { return stmt_ != nullptr; }
    // Ready for another run with new bindings.
    void Reset() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Statement& Bind(int i, std::int64_t v) {
        if (stmt_) sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string such as
    // std::string(kHouse) may end before Step runs.
    Statement& Bind(int i, const std::string& v) {
        if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // True only for a statement that finishes; an UPDATE that matches no row still counts, so
    // callers check sqlite3_changes when a row must change.
    bool Run() { return Step() == SQLITE_DONE; }
    // Reads the current row, so it is only meaningful after Step returned SQLITE_ROW.
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    // A NULL column comes back as an empty string.
    std::string Text(int col) const {
        const auto* t = sqlite3_column_text(stmt_, col);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    }

private:
    sqlite3_stmt* stmt_;
};

// Milliseconds since the Unix epoch from the system clock; Migrate stamps it as every old token's
// last use.
std::int64_t WallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

AccountStore::~AccountStore() { Close(); }

// Prepares each SQL text once per connection and keeps it until Close; SQLITE_PREPARE_PERSISTENT
// tells SQLite the statement will be reused many times.
sqlite3_stmt* AccountStore::Prepare(const char* sql) {
    if (!db_) return nullptr;
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare returns null, which Statement turns into SQLITE_MISUSE and so into a failed
    // result for the caller.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        Log(kLogError, "database: cannot prepare \"%s\": %s", sql, sqlite3_errmsg(db_));
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

bool AccountStore::Exec(const char* sql) {
    Statement s(*this, sql);
    const int rc = s.Step();
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    Log(kLogError, "database: \"%s\" failed: %s", sql, sqlite3_errmsg(db_));
    return false;
}

// IMMEDIATE takes the write lock at BEGIN, so two writers wait for each other (up to the busy
// timeout) instead of failing later when one upgrades a read.
bool AccountStore::Begin() { return Exec("BEGIN IMMEDIATE"); }
// A failed COMMIT leaves the transaction open, so it is rolled back here and the caller only sees
// false.
bool AccountStore::Commit() {
    if (Exec("COMMIT")) return true;
    Rollback();
    return false;
}
// Only rolls back when a transaction is open, so callers may call it after Commit already rolled
// back or after Begin failed.
void AccountStore::Rollback() {
    if (db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
}

bool AccountStore::Open(const std::string& path, int busyTimeoutMs) {
    // Drops the old connection and its cached statements first, as they belong to that connection.
    Close();
    // NOMUTEX turns off SQLite's per-connection locking, so this connection must be used by one
    // thread at a time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Log(kLogError, "database: cannot open %s: %s", path.c_str(), db_ ? sqlite3_errmsg(db_) : "no memory");
        Close();
        return false;
    }
    // A write blocked by another connection retries for up to busyTimeoutMs before returning
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // WAL keeps readers and the writer apart; NORMAL sync in WAL mode keeps every
    // committed transaction through a crash of this process (the OS holds the log).
    {
        Statement wal(*this, "PRAGMA journal_mode=WAL");
        if (wal.Step() != SQLITE_ROW || wal.Text(0) != "wal") {
            Log(kLogError, "database: %s cannot use WAL mode", path.c_str());
            Close();
            return false;
        }
    }
    // A file of this version is opened without a write: no lock is taken (another
    // store of this process, or the operator's command, may be writing).
    if (!Exec("PRAGMA synchronous=NORMAL") || !Exec("PRAGMA foreign_keys=ON") || (!SchemaIsCurrent() && !CreateSchema())) {
        Close();
        return false;
    }
    return true;
}

// After this, a locked database fails at once instead of waiting, and every write is refused by
// query_only.
void AccountStore::ServeReadsOnly() {
    if (!db_) return;
    sqlite3_busy_timeout(db_, 0);
    Exec("PRAGMA query_only=1");
}

// Cached statements are finalized before the close, as sqlite3_close refuses to close a connection
// with statements still open.
void AccountStore::Close() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// False on a new file as well: either the table is missing and prepare fails, or MAX over no rows
// is NULL and reads as 0.
bool AccountStore::SchemaIsCurrent() {
    sqlite3_stmt* stmt = nullptr;
    // Prepared directly, not cached or logged: on a new file the table is missing.
    if (sqlite3_prepare_v2(db_, "SELECT MAX(version) FROM schema_version", -1, &stmt, nullptr) != SQLITE_OK) return false;
    const bool current = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == kSchemaVersion;
    sqlite3_finalize(stmt);
    return current;
}

// Every kSchema statement is IF NOT EXISTS, so on an older file only the missing tables are made,
// and the version row then decides between a new file and a migration.
bool AccountStore::CreateSchema() {
    if (!Begin()) return false;
    for (const char* sql : kSchema) {
        if (!Exec(sql)) {
            Rollback();
            return false;
        }
    }
    // Version 0 means schema_version has no row, so the tables were just made empty.
    std::int64_t version = 0;
    {
        Statement s(*this, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (s.Step() == SQLITE_ROW) version = s.Int(0);
    }
    if (version == 0) {
        // A new file: the house gets every eCoin there will ever be.
        Statement v(*this, "INSERT INTO schema_version(version) VALUES (?1)");
        Statement h(*this, "INSERT INTO pockets(name, balance) VALUES (?1, ?2)");
        if (!v.Bind(1, kSchemaVersion).Run() || !h.Bind(1, std::string(kHouse)).Bind(2, kHouseStart).Run()) {
            Rollback();
            return false;
        }
        Statement c(*this, "INSERT INTO pockets(name, balance) VALUES (?1, 0)");
        if (!c.Bind(1, std::string(kCashOutPocket)).Run()) {
            Rollback();
            return false;
        }
    } else if (version > kSchemaVersion) {
        // A file written by a newer server is left untouched; the tables made above are rolled
        // back.
        Log(kLogError, "database: schema version %lld is newer than this server's %d", static_cast<long long>(version),
            kSchemaVersion);
        Rollback();
        return false;
    } else if (version < kSchemaVersion && !Migrate(version)) {
        // Migrate runs in this same transaction, so any failure in it leaves the file at its old
        // version.
        Rollback();
        return false;
    }
    return Commit();
}

// Inside CreateSchema's transaction: the file's layout brought up to kSchemaVersion.
// Tokens of an older file count as used now, so none ends at the upgrade.
bool AccountStore::Migrate(std::int64_t fromVersion) {
    // A version-1 file lacks the two accounts columns; for any other older version only the
    // version row is rewritten.
    if (fromVersion == 1) {
        for (const char* sql : kMigrateFrom1)
            if (!Exec(sql)) return false;
        Statement used(*this, "UPDATE accounts SET token_used_ms = ?1");
        if (!used.Bind(1, WallClockMs()).Run()) return false;
    }
    Statement v(*this, "UPDATE schema_version SET version = ?1");
    if (!v.Bind(1, kSchemaVersion).Run()) return false;
    Log(kLogInfo, "database: migrated from schema version %lld to %d", static_cast<long long>(fromVersion),
        kSchemaVersion);
    return true;
}

// Returns 0 when the table is empty or the query fails.
int AccountStore::SchemaVersion() {
    Statement s(*this, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : 0;
}

// ---- Reading accounts ------------------------------------------------------------------
std::optional<Account> AccountStore::Select(const char* sql, const std::string* text, std::int64_t number) {
    Statement s(*this, sql);
    // A text lookup binds slot 1 and an id lookup binds slot 2, matching which placeholder each of
    // the three SELECTs uses.
    if (text) s.Bind(1, *text);
    else s.Bind(2, number);
    // Only the first row is read; mobile, token and user_id are each unique, so there is at most
    // one.
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    Account a;
    a.userId = s.Int(0);
    a.mobile = s.Text(1);
    // COALESCE in kColumns makes an unset nickname read as an empty string.
    a.nickname = s.Text(2);
    a.token = s.Text(3);
    a.referrerId = s.Int(4);
    a.eCoins = s.Int(5);
    a.promoECoins = s.Int(6);
    a.jewels = s.Int(7);
    a.earned = s.Int(8);
    a.agent = s.Int(9) != 0;
    a.masterAgent = s.Int(10) != 0;
    a.agentECoins = s.Int(11);
    a.lastFreeSpinDay = s.Int(12);
    a.locked = s.Int(13) != 0;
    a.tokenUsedMs = s.Int(14);
    return a;
}

std::optional<Account> AccountStore::ByMobile(const std::string& mobile) {
    return Select(kSelectByMobile.c_str(), &mobile, 0);
}
std::optional<Account> AccountStore::ByToken(const std::string& token) {
    return Select(kSelectByToken.c_str(), &token, 0);
}
std::optional<Account> AccountStore::ById(std::int64_t userId) { return Select(kSelectById.c_str(), nullptr, userId); }

// ---- Pockets and the transfer record -----------------------------------------------------
bool AccountStore::MovePocket(const char* name, std::int64_t delta) {
    // The condition in WHERE refuses a move that would leave the pocket below zero. Example: house
    // at 50, delta -80 gives -30, so no row changes.
    Statement s(*this, "UPDATE pockets SET balance = balance + ?2 WHERE name = ?1 AND balance + ?2 >= 0");
    // A refused move or a missing pocket changes no row yet still finishes as SQLITE_DONE, so the
    // change count tells them apart from success.
    return s.Bind(1, std::string(name)).Bind(2, delta).Run() && sqlite3_changes(db_) == 1;
}

// User id 0 stands on the side of a move that is not an account: a pocket, the wheel or a
// settlement.
bool AccountStore::Record(std::int64_t from, std::int64_t to, std::int64_t amount, const char* kind,
                          const std::string& note) {
    Statement s(*this, "INSERT INTO transfers(from_user, to_user, amount, kind, note) VALUES (?1, ?2, ?3, ?4, ?5)");
    return s.Bind(1, from).Bind(2, to).Bind(3, amount).Bind(4, std::string(kind)).Bind(5, note).Run();
}

// Inside a transaction: a new account with its token and welcome eCoins.
std::optional<Account> AccountStore::CreateAccount(const std::string& mobile) {
    // The new id is one above the largest so far; on an empty table MAX is NULL, NULL + 1 stays
    // NULL, and COALESCE picks kFirstUserId.
    Statement s(*this,
                "INSERT INTO accounts(user_id, mobile, token, ecoins)"
                " VALUES ((SELECT COALESCE(MAX(user_id) + 1, ?3) FROM accounts), ?1, ?2, 0)");
    if (!s.Bind(1, mobile).Bind(2, NewToken()).Bind(3, kFirstUserId).Run()) return std::nullopt;
    // user_id is INTEGER PRIMARY KEY and so the rowid, so this is the id just inserted.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    Statement credit(*this, "UPDATE accounts SET ecoins = ecoins + ?2 WHERE user_id = ?1");
    // The house is debited before the credit; a house too short for the welcome eCoins fails the
    // whole sign-in, and the caller rolls back.
    if (!MovePocket(kHouse, -kWelcomeECoins) || !credit.Bind(1, id).Bind(2, kWelcomeECoins).Run() ||
        !Record(0, id, kWelcomeECoins, "welcome", "")) {
        return std::nullopt;
    }
    // Read back so the returned account carries every column default.
    return ById(id);
}

// ---- Sign-in, nickname, referrer, roles ---------------------------------------------------
std::optional<Account> AccountStore::SignIn(const std::string& mobile, std::int64_t nowMs) {
    // One write transaction covers lookup, creation and the token change, so two sign-ins with one
    // new number cannot both create an account.
    if (!Begin()) return std::nullopt;
    std::optional<Account> account = ByMobile(mobile);
    if (!account) account = CreateAccount(mobile);
    if (account) {
        // Every code sign-in ends the sessions of the token before it.
        Statement s(*this, "UPDATE accounts SET token = ?2, token_used_ms = ?3 WHERE user_id = ?1");
        // A new account had a token from CreateAccount; it is replaced here as well, so every
        // sign-in ends with a fresh one.
        const std::string token = NewToken();
        if (s.Bind(1, account->userId).Bind(2, token).Bind(3, nowMs).Run()) {
            account->token = token;
            account->tokenUsedMs = nowMs;
        } else {
            account.reset();
        }
    }
    // Rollback after a failed Commit does nothing, since Commit already rolled back.
    if (!account || !Commit()) {
        Rollback();
        return std::nullopt;
    }
    return account;
}

// Runs as its own autocommit statement; the change count is not checked, so an unknown id also
// returns true.
bool AccountStore::TouchToken(std::int64_t userId, std::int64_t nowMs) {
    Statement s(*this, "UPDATE accounts SET token_used_ms = ?2 WHERE user_id = ?1");
    return s.Bind(1, userId).Bind(2, nowMs).Run();
}

// The checks read first, outside any transaction: a nickname that cannot be set
// (taken, or one set already) takes no lock. The update checks again.
NicknameChange AccountStore::SetNickname(std::int64_t userId, const std::string& nickname) {
    {
        // nickname is COLLATE NOCASE, so this match and the UNIQUE index both ignore letter case.
        Statement taken(*this, "SELECT user_id FROM accounts WHERE nickname = ?1 AND user_id <> ?2");
        if (taken.Bind(1, nickname).Bind(2, userId).Step() == SQLITE_ROW) return NicknameChange::Taken;
    }
    {
        // A nickname is chosen once: the other players know the account by it.
        Statement set(*this, "SELECT nickname IS NOT NULL FROM accounts WHERE user_id = ?1");
        if (set.Bind(1, userId).Step() != SQLITE_ROW) return NicknameChange::NoAccount;
        if (set.Int(0) != 0) return NicknameChange::AlreadySet;
    }
    // The IS NULL guard repeats the check made above in case another writer set a nickname in
    // between.
    Statement s(*this, "UPDATE accounts SET nickname = ?2 WHERE user_id = ?1 AND nickname IS NULL");
    const int rc = s.Bind(1, userId).Bind(2, nickname).Step();
    if (rc == SQLITE_CONSTRAINT) return NicknameChange::Taken;   // chosen meanwhile by another
    if (rc != SQLITE_DONE) return NicknameChange::NoAccount;
    // No row changed means the nickname was set between the check and the update.
    return sqlite3_changes(db_) == 1 ? NicknameChange::Done : NicknameChange::AlreadySet;
}

// Self-referral is refused, the referrer must exist, and the referrer can be set only once.
bool AccountStore::SetReferrer(std::int64_t userId, std::int64_t referrerId) {
    if (userId == referrerId || !ById(referrerId)) return false;
    const std::optional<Account> a = ById(userId);
    // Runs outside a transaction, so the update's referrer = 0 condition is what keeps a referrer
    // from being set twice.
    if (!a || a->referrerId != 0) return false;   // nothing would change: no write
    Statement s(*this, "UPDATE accounts SET referrer = ?2 WHERE user_id = ?1 AND referrer = 0");
    return s.Bind(1, userId).Bind(2, referrerId).Run() && sqlite3_changes(db_) == 1;
}

std::optional<Account> AccountStore::SeedMasterAgent(const std::string& mobile) {
    if (!Begin()) return std::nullopt;
    std::optional<Account> account = ByMobile(mobile);
    if (!account) account = CreateAccount(mobile);
    bool ok = account.has_value();
    if (ok) {
        // Tops agent eCoins up to kSeedAgentECoins and never beyond. Example: with a target of
        // 1000 and 300 held, topUp is 700; with 1200 held it is 0, so a repeated seed adds
        // nothing.
        const std::int64_t topUp = std::max<std::int64_t>(0, kSeedAgentECoins - account->agentECoins);
        Statement s(*this,
                    "UPDATE accounts SET agent = 1, master_agent = 1, agent_ecoins = agent_ecoins + ?2"
                    " WHERE user_id = ?1");
        // With a top-up of zero the house is not touched and no transfer is logged; the roles are
        // still set.
        ok = s.Bind(1, account->userId).Bind(2, topUp).Run() && (topUp == 0 || MovePocket(kHouse, -topUp)) &&
             (topUp == 0 || Record(0, account->userId, topUp, "seed agent", ""));
    }
    if (!ok || !Commit()) {
        Rollback();
        return std::nullopt;
    }
    return ById(account->userId);
}

// ---- Transfers --------------------------------------------------------------------------------
// Each transfer checks what it needs twice: first by reading, outside any
// transaction, so a refused request takes no lock; then again inside its
// transaction, where the answer holds.
Transfer AccountStore::CashOutCheck(std::int64_t userId, std::int64_t amount) {
    // The amount is not checked here; both callers refuse an amount of zero or less first.
    const std::optional<Account> a = ById(userId);
    if (!a) return Transfer::NoAccount;
    if (a->eCoins < amount) return Transfer::Insufficient;
    return Transfer::Done;
}

Transfer AccountStore::CashOut(std::int64_t userId, std::int64_t amount, const std::string& ewallet,
                               std::int64_t nowMs) {
    if (amount <= 0) return Transfer::BadAmount;
    if (const Transfer t = CashOutCheck(userId, amount); t != Transfer::Done) return t;
    if (!Begin()) return Transfer::Failed;
    // Checked again under the write lock, since the balance may have changed after the first read.
    Transfer result = CashOutCheck(userId, amount);
    if (result == Transfer::Done) {
        Statement debit(*this, "UPDATE accounts SET ecoins = ecoins - ?2 WHERE user_id = ?1");
        Statement rec(*this, "INSERT INTO cashouts(user_id, ewallet, amount, at_ms) VALUES (?1, ?2, ?3, ?4)");
        // The eCoins go into the cash-out pocket, not back to the house, so the total held stays
        // the same; the ecoins CHECK also stops a debit below zero.
        const bool ok = debit.Bind(1, userId).Bind(2, amount).Run() && MovePocket(kCashOutPocket, amount) &&
                        rec.Bind(1, userId).Bind(2, ewallet).Bind(3, amount).Bind(4, nowMs).Run() &&
                        Record(userId, 0, amount, "cash-out", ewallet);
        if (ok && Commit()) return Transfer::Done;
        result = Transfer::Failed;
    }
    Rollback();
    return result;
}

// The agent transfers: the sender must hold the role and the amount, the receiver exist.
Transfer AccountStore::AgentCheck(std::int64_t fromId, std::int64_t toId, std::int64_t amount, bool master) {
    const std::optional<Account> from = ById(fromId);
    const std::optional<Account> to = ById(toId);
    if (!from || !to) return Transfer::NoAccount;
    // A master transfer needs the master role; a cash-in accepts an agent or a master agent.
    if (master ? !from->masterAgent : (!from->agent && !from->masterAgent)) return Transfer::NotAllowed;
    if (from->agentECoins < amount) return Transfer::Insufficient;
    return Transfer::Done;
}

Transfer AccountStore::CashIn(std::int64_t agentId, std::int64_t targetId, std::int64_t amount) {
    return AgentMove(agentId, targetId, amount, false);
}

Transfer AccountStore::AddAgentECoins(std::int64_t masterId, std::int64_t targetId, std::int64_t amount) {
    return AgentMove(masterId, targetId, amount, true);
}

// A cash-in (an agent's agent eCoins to a player's eCoins) or a master agent's
// agent eCoins to another account's agent eCoins (the receiver becomes an agent).
Transfer AccountStore::AgentMove(std::int64_t fromId, std::int64_t toId, std::int64_t amount, bool master) {
    // Zero or negative amounts are refused before any read, since a negative amount would run the
    // move backwards.
    if (amount <= 0) return Transfer::BadAmount;
    if (fromId == toId) return Transfer::NotAllowed;
    if (const Transfer t = AgentCheck(fromId, toId, amount, master); t != Transfer::Done) return t;
    if (!Begin()) return Transfer::Failed;
    Transfer result = AgentCheck(fromId, toId, amount, master);
    if (result == Transfer::Done) {
        Statement debit(*this, "UPDATE accounts SET agent_ecoins = agent_ecoins - ?2 WHERE user_id = ?1");
        // A master transfer credits agent eCoins and makes the receiver an agent; a cash-in
        // credits ordinary eCoins. In both the amount only moves between accounts, so no pocket
        // changes.
        Statement credit(*this, master ? "UPDATE accounts SET agent_ecoins = agent_ecoins + ?2, agent = 1 WHERE user_id = ?1"
                                       : "UPDATE accounts SET ecoins = ecoins + ?2 WHERE user_id = ?1");
        const bool ok = debit.Bind(1, fromId).Bind(2, amount).Run() && credit.Bind(1, toId).Bind(2, amount).Run() &&
                        Record(fromId, toId, amount, master ? "add agent" : "cash-in", "");
        if (ok && Commit()) return Transfer::Done;
        result = Transfer::Failed;
    }
    Rollback();
    return result;
}

// A cost of 0 marks the day's free spin.
Transfer AccountStore::SpinCheck(std::int64_t userId, std::int64_t day, std::int64_t cost, std::int64_t prize) {
    const std::optional<Account> a = ById(userId);
    if (!a) return Transfer::NoAccount;
    if (cost == 0 && a->lastFreeSpinDay == day) return Transfer::NotAllowed;   // the day's free spin is used
    if (a->eCoins < cost) return Transfer::Insufficient;
    // The house pays only the part of the prize above the cost. Example: cost 10, prize 50 needs
    // 40 in the house; Pocket's -1 for a missing house also fails this.
    if (prize > cost && Pocket(kHouse) < prize - cost) return Transfer::HouseShort;
    return Transfer::Done;
}

Transfer AccountStore::SpinWheel(std::int64_t userId, std::int64_t day, std::int64_t cost, std::int64_t prize) {
    // Negative values are refused, as they would run the flows backwards.
    if (cost < 0 || prize < 0) return Transfer::BadAmount;
    if (const Transfer t = SpinCheck(userId, day, cost, prize); t != Transfer::Done) return t;
    if (!Begin()) return Transfer::Failed;
    Transfer result = SpinCheck(userId, day, cost, prize);
    if (result == Transfer::Done) {
        // Example: cost 10, prize 50 gives net 40, so the account gains 40, earned gains 50 and
        // the house loses 40; cost 10, prize 0 gives net -10, and the house gains 10.
        const std::int64_t net = prize - cost;
        Statement upd(*this,
                      "UPDATE accounts SET ecoins = ecoins + ?2, earned = earned + ?3,"
                      " last_free_spin_day = CASE WHEN ?4 = 0 THEN ?5 ELSE last_free_spin_day END WHERE user_id = ?1");
        // last_free_spin_day moves only on a free spin, so a paid spin never uses up the day's
        // free one.
        bool ok = upd.Bind(1, userId).Bind(2, net).Bind(3, prize).Bind(4, cost).Bind(5, day).Run() &&
                  MovePocket(kHouse, -net);
        if (ok && cost > 0) ok = Record(userId, 0, cost, "spin cost", "");
        if (ok && prize > 0) ok = Record(0, userId, prize, "wheel", "");
        if (ok && Commit()) return Transfer::Done;
        result = Transfer::Failed;
    }
    Rollback();
    return result;
}

// deltas are changed in place: a loss larger than the balance is cut to the balance, and the
// caller sees the amounts actually applied.
Transfer AccountStore::Settle(std::vector<std::pair<std::int64_t, std::int64_t>>& deltas, const std::string& kind) {
    if (!Begin()) return Transfer::Failed;
    std::int64_t sum = 0;
    Statement upd(*this, "UPDATE accounts SET ecoins = ecoins + ?2 WHERE user_id = ?1");
    for (auto& [user, delta] : deltas) {
        const std::optional<Account> a = ById(user);
        if (!a) {
            Rollback();
            return Transfer::NoAccount;
        }
        // The balance may have changed since the round began: a loss takes what there is.
        if (delta < 0) delta = std::max(delta, -a->eCoins);
        // A change count other than one means the account vanished in between, so the whole
        // settlement is undone.
        if (!upd.Bind(1, user).Bind(2, delta).Run() || sqlite3_changes(db_) != 1) {
            Rollback();
            return Transfer::Failed;
        }
        // The one cached UPDATE is reused for every account, so it is reset before the next bind.
        upd.Reset();
        sum += delta;
        // The log always holds a positive amount; the sign is carried by which side is the
        // account.
        const bool rec = delta >= 0 ? Record(0, user, delta, kind.c_str(), "") : Record(user, 0, -delta, kind.c_str(), "");
        if (!rec) {
            Rollback();
            return Transfer::Failed;
        }
    }
    // The house takes the net of all deltas. Example: deltas +300 and -120 give sum 180, so the
    // house pays 180; a negative sum fills the house instead.
    if (!MovePocket(kHouse, -sum)) {
        Rollback();
        return Transfer::HouseShort;
    }
    return Commit() ? Transfer::Done : Transfer::Failed;
}

// Logs a zero-amount transfer between user 0 and user 0 whose kind is prefixed with "void ", so
// History for a player never lists it.
bool AccountStore::RecordVoidRound(const std::string& kind, const std::string& reason) {
    return Record(0, 0, 0, ("void " + kind).c_str(), reason);
}

// ---- The operator's actions --------------------------------------------------------------
bool AccountStore::RecordAdminAction(std::int64_t userId, const char* action) {
    // Writes no transaction of its own; SetLocked and RevokeToken call it inside theirs, so the
    // log entry commits or rolls back with the change.
    Statement s(*this, "INSERT INTO admin_actions(user_id, action) VALUES (?1, ?2)");
    return s.Bind(1, userId).Bind(2, std::string(action)).Run();
}

// An unknown number makes the condition false, so nothing is written and false is returned.
bool AccountStore::SetLocked(const std::string& mobile, bool locked) {
    if (!Begin()) return false;
    const std::optional<Account> a = ByMobile(mobile);
    Statement s(*this, "UPDATE accounts SET locked = ?2 WHERE user_id = ?1");
    // Unlocking also lifts a lock-out of the number's sign-in codes.
    Statement codes(*this, "DELETE FROM sign_in_locks WHERE kind = 'number' AND key = ?1");
    // Locking leaves the code lock-out alone; the || skips the DELETE when locked is true.
    const bool ok = a && s.Bind(1, a->userId).Bind(2, locked ? 1 : 0).Run() &&
                    (locked || codes.Bind(1, mobile).Run()) && RecordAdminAction(a->userId, locked ? "lock" : "unlock");
    if (ok && Commit()) return true;
    Rollback();
    return false;
}

bool AccountStore::RevokeToken(const std::string& mobile) {
    if (!Begin()) return false;
    const std::optional<Account> a = ByMobile(mobile);
    Statement s(*this, "UPDATE accounts SET token = ?2 WHERE user_id = ?1");
    // Sessions holding the old token no longer match ByToken; tokenUsedMs is left as it was.
    const bool ok = a && s.Bind(1, a->userId).Bind(2, NewToken()).Run() && RecordAdminAction(a->userId, "revoke");
    if (ok && Commit()) return true;
    Rollback();
    return false;
}

// Pages through the log by id: pass the last id seen, starting from 0 or LastAdminAction, to get
// the next limit actions in order.
std::vector<AdminAction> AccountStore::AdminActionsAfter(std::int64_t id, int limit) {
    std::vector<AdminAction> actions;
    // The LEFT JOIN keeps actions whose account row is missing; their mobile reads as an empty
    // string.
    Statement s(*this,
                "SELECT admin_actions.id, admin_actions.user_id, COALESCE(accounts.mobile, ''), admin_actions.action"
                " FROM admin_actions LEFT JOIN accounts ON accounts.user_id = admin_actions.user_id"
                " WHERE admin_actions.id > ?1 ORDER BY admin_actions.id LIMIT ?2");
    s.Bind(1, id).Bind(2, limit);
    while (s.Step() == SQLITE_ROW) actions.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3)});
    return actions;
}

// 0 when there are no actions, so AdminActionsAfter from it returns only later ones.
std::int64_t AccountStore::LastAdminAction() {
    Statement s(*this, "SELECT COALESCE(MAX(id), 0) FROM admin_actions");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

// ---- Sign-in lock-outs ----------------------------------------------------------------------
bool AccountStore::SaveSignInLock(const SignInLock& lock) {
    // Upsert on (kind, key): a second lock of the same key replaces its end time and count instead
    // of failing on the primary key.
    Statement s(*this,
                "INSERT INTO sign_in_locks(kind, key, until_ms, lockouts) VALUES (?1, ?2, ?3, ?4)"
                " ON CONFLICT(kind, key) DO UPDATE SET until_ms = excluded.until_ms, lockouts = excluded.lockouts");
    return s.Bind(1, lock.kind).Bind(2, lock.key).Bind(3, lock.untilMs).Bind(4, lock.lockouts).Run();
}

bool AccountStore::ClearSignInLock(const std::string& kind, const std::string& key) {
    Statement s(*this, "DELETE FROM sign_in_locks WHERE kind = ?1 AND key = ?2");
    return s.Bind(1, kind).Bind(2, key).Run();
}

std::vector<SignInLock> AccountStore::SignInLocks(std::int64_t nowMs) {
    std::vector<SignInLock> locks;
    // Only locks still in force; one ending exactly at nowMs is left out.
    Statement s(*this, "SELECT kind, key, until_ms, lockouts FROM sign_in_locks WHERE until_ms > ?1");
    s.Bind(1, nowMs);
    while (s.Step() == SQLITE_ROW) locks.push_back({s.Text(0), s.Text(1), s.Int(2), static_cast<int>(s.Int(3))});
    return locks;
}

// ---- Reports ---------------------------------------------------------------------------------
std::vector<TransferLine> AccountStore::History(std::int64_t userId, int limit) {
    std::vector<TransferLine> lines;
    // The first column is the other side of each move, 0 for a pocket or the wheel; lines come
    // newest first.
    Statement s(*this,
                "SELECT CASE WHEN from_user = ?1 THEN to_user ELSE from_user END, amount, kind FROM transfers"
                " WHERE from_user = ?1 OR to_user = ?1 ORDER BY id DESC LIMIT ?2");
    s.Bind(1, userId).Bind(2, limit);
    while (s.Step() == SQLITE_ROW) lines.push_back({s.Int(0), s.Int(1), s.Text(2)});
    return lines;
}

// Sums every eCoin balance of every account plus all pockets; the writes in this file only move
// eCoins between these, so the total stays at the house's starting amount. Jewels and earned are
// left out. -1 means the query failed.
std::int64_t AccountStore::TotalBalance() {
    Statement s(*this,
                "SELECT (SELECT COALESCE(SUM(ecoins + promo_ecoins + agent_ecoins), 0) FROM accounts)"
                " + (SELECT COALESCE(SUM(balance), 0) FROM pockets)");
    return s.Step() == SQLITE_ROW ? s.Int(0) : -1;
}

// -1 means no such pocket, which no real balance can be given the CHECK on balance.
std::int64_t AccountStore::Pocket(const std::string& name) {
    Statement s(*this, "SELECT balance FROM pockets WHERE name = ?1");
    return s.Bind(1, name).Step() == SQLITE_ROW ? s.Int(0) : -1;
}

// -1 means the query failed.
std::int64_t AccountStore::AccountCount() {
    Statement s(*this, "SELECT COUNT(*) FROM accounts");
    return s.Step() == SQLITE_ROW ? s.Int(0) : -1;
}

}  // namespace server
