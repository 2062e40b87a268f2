// The account store: accounts and tokens, transfers that keep the sum of every
// pocket, and a file that keeps every committed change through a restart and
// through a process killed in the middle of its work.
#include <gtest/gtest.h>

#include <ostream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <chrono>

#include "account_store.h"
#include "server_fixture.h"

namespace server {
namespace {

constexpr char kDb[] = "store_test.db";

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing before Open matters: a file left behind by a failed or killed earlier run would
        // carry its accounts into this test, and counts such as AccountCount would no longer start
        // from zero.
        Remove();
        ASSERT_TRUE(store.Open(kDb));
    }
    void TearDown() override {
        store.Close();
        Remove();
    }
    // Deletes the database together with its write-ahead log and shared-memory files; a file that
    // is not there is simply skipped, so this runs on an empty directory too.
    static void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(std::string(kDb) + suffix);
    }
    // Signs the number in, which creates the account the first time and reuses it after; on a
    // failed sign-in the EXPECT records the failure and a default Account comes back, so the test
    // goes on and fails on its own checks.
    Account Make(const std::string& mobile) {
        const std::optional<Account> a = store.SignIn(mobile);
        EXPECT_TRUE(a.has_value());
        return a.value_or(Account{});
    }

    AccountStore store;
};

TEST_F(StoreTest, ANewNumberGetsAnAccountWithAFreshTokenAndTheWelcomeECoins) {
    const Account a = Make("09170000001");
    EXPECT_GE(a.userId, kFirstUserId);
    EXPECT_EQ(a.mobile, "09170000001");
    EXPECT_EQ(a.token.size(), 32u);
    EXPECT_EQ(a.eCoins, kWelcomeECoins);
    EXPECT_TRUE(a.nickname.empty());
    EXPECT_EQ(store.ByToken(a.token)->userId, a.userId);
    EXPECT_EQ(store.ById(a.userId)->mobile, a.mobile);
    EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
}

TEST_F(StoreTest, SigningInAgainKeepsTheAccountAndReplacesTheToken) {
    const Account first = Make("09170000001");
    const Account second = Make("09170000001");
    EXPECT_EQ(second.userId, first.userId);
    EXPECT_NE(second.token, first.token);
    EXPECT_FALSE(store.ByToken(first.token).has_value()) << "an old token must not sign in any more";
    EXPECT_EQ(store.ByToken(second.token)->userId, first.userId);
    EXPECT_EQ(store.ById(first.userId)->eCoins, kWelcomeECoins) << "no second welcome";
    EXPECT_FALSE(store.ByToken("").has_value());
    EXPECT_EQ(store.AccountCount(), 1);
}

TEST_F(StoreTest, NicknamesAreUniqueWhateverTheirCase) {
    const Account a = Make("09170000001");
    const Account b = Make("09170000002");
    EXPECT_EQ(store.SetNickname(a.userId, "Mira"), NicknameChange::Done);
    // Same letters in another case count as the same nickname, so the second account is refused
    // while the first keeps it.
    EXPECT_EQ(store.SetNickname(b.userId, "mira"), NicknameChange::Taken);
    EXPECT_EQ(store.SetNickname(a.userId, "Mira"), NicknameChange::AlreadySet) << "set once";
    EXPECT_EQ(store.SetNickname(a.userId, "Other"), NicknameChange::AlreadySet) << "set once";
    // 99999 is an ID no account was given here, so the store reports NoAccount rather than Taken
    // or Done.
    EXPECT_EQ(store.SetNickname(99999, "Other"), NicknameChange::NoAccount);
    EXPECT_EQ(store.ById(a.userId)->nickname, "Mira");
}

TEST_F(StoreTest, AReferrerIsSetOnceAndMustBeAnotherAccount) {
    const Account a = Make("09170000001");
    const Account b = Make("09170000002");
    // Pointing an account at itself is refused, as is pointing at an ID that no account holds.
    EXPECT_FALSE(store.SetReferrer(a.userId, a.userId));
    EXPECT_FALSE(store.SetReferrer(a.userId, 424242));
    EXPECT_TRUE(store.SetReferrer(a.userId, b.userId));
    EXPECT_FALSE(store.SetReferrer(a.userId, b.userId));
    EXPECT_EQ(store.ById(a.userId)->referrerId, b.userId);
}

// ---- Transfers ---------------------------------------------------------------------------------
enum class Op { CashOut, CashIn, AddAgent, SpinFree, SpinPaid, Settle };

struct TransferCase {
    const char* name;
    Op op;
    // The indexes pick from ids in the test below, which lists the master, then A, then B; cases
    // that need no second party leave to at 0.
    int from;                  // 0 = the master, 1 = player A, 2 = player B
    int to;
    std::int64_t amount;
    Transfer expected;
};

// GoogleTest calls this to print a parameter, so a failing case shows its name rather than a dump
// of the struct's bytes.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class TransferTest : public StoreTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTest, KeepsTheSumOfAllPocketsAndMovesOnlyWhatItReports) {
    const TransferCase& c = GetParam();
    const std::optional<Account> master = store.SeedMasterAgent("09990000000");
    ASSERT_TRUE(master.has_value());
    const Account a = Make("09170000001");
    const Account b = Make("09170000002");
    // Index order matches TransferCase::from and to, so case values 0, 1 and 2 pick the master, A
    // and B.
    const std::int64_t ids[] = {master->userId, a.userId, b.userId};
    ASSERT_EQ(store.TotalBalance(), kHouseStart);

    // Eight values in a fixed order: eCoins and agentECoins for each of the three accounts, then
    // the house and cashout pockets. Comparing two snapshots therefore shows whether any pocket
    // moved.
    auto snapshot = [&] {
        std::vector<std::int64_t> v;
        for (std::int64_t id : ids) {
            const Account x = *store.ById(id);
            v.push_back(x.eCoins);
            v.push_back(x.agentECoins);
        }
        v.push_back(store.Pocket("house"));
        v.push_back(store.Pocket("cashout"));
        return v;
    };
    const std::vector<std::int64_t> before = snapshot();

    // Every enum value below overwrites this starting value, so it never reaches the check on its
    // own.
    Transfer got = Transfer::Done;
    switch (c.op) {
        case Op::CashOut: got = store.CashOut(ids[c.from], c.amount, "09181234567", 1); break;
        case Op::CashIn: got = store.CashIn(ids[c.from], ids[c.to], c.amount); break;
        case Op::AddAgent: got = store.AddAgentECoins(ids[c.from], ids[c.to], c.amount); break;
        case Op::SpinFree: got = store.SpinWheel(ids[c.from], 20000, 0, c.amount); break;
        // Same day and prize as the free case, with 20 as the third argument instead of 0; the
        // next test shows that 0 is the spin that can be taken once a day.
        case Op::SpinPaid: got = store.SpinWheel(ids[c.from], 20000, 20, c.amount); break;
        case Op::Settle: {
            // The loser gives amount and the other side gains half of it; with 400, A goes down
            // 400 and B up 200. The total check below then needs the other 200 to end up in
            // another pocket.
            std::vector<std::pair<std::int64_t, std::int64_t>> deltas{{ids[c.from], -c.amount}, {ids[c.to], c.amount / 2}};
            got = store.Settle(deltas, "round");
            break;
        }
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(store.TotalBalance(), kHouseStart) << "the sum of all pockets changed";
    const std::vector<std::int64_t> after = snapshot();
    // A refused call must leave all eight values as they were; one reported Done must change at
    // least one of them.
    if (c.expected != Transfer::Done) EXPECT_EQ(after, before) << "a refused transfer changed a balance";
    else EXPECT_NE(after, before) << "a transfer reported done changed nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferTest,
    ::testing::Values(
        TransferCase{"CashOutWithinBalance", Op::CashOut, 1, 0, 300, Transfer::Done},
        TransferCase{"CashOutOfEverything", Op::CashOut, 1, 0, kWelcomeECoins, Transfer::Done},
        TransferCase{"CashOutBeyondBalance", Op::CashOut, 1, 0, kWelcomeECoins + 1, Transfer::Insufficient},
        TransferCase{"CashOutOfNothing", Op::CashOut, 1, 0, 0, Transfer::BadAmount},
        TransferCase{"CashOutNegative", Op::CashOut, 1, 0, -50, Transfer::BadAmount},
        TransferCase{"AgentCashIn", Op::CashIn, 0, 1, 500, Transfer::Done},
        TransferCase{"CashInByAPlayer", Op::CashIn, 1, 2, 10, Transfer::NotAllowed},
        TransferCase{"CashInToSelf", Op::CashIn, 0, 0, 10, Transfer::NotAllowed},
        TransferCase{"CashInBeyondAgentECoins", Op::CashIn, 0, 1, kSeedAgentECoins + 1, Transfer::Insufficient},
        TransferCase{"MasterAddsAgentECoins", Op::AddAgent, 0, 2, 700, Transfer::Done},
        TransferCase{"PlayerAddsAgentECoins", Op::AddAgent, 1, 2, 1, Transfer::NotAllowed},
        TransferCase{"FreeSpinPrize", Op::SpinFree, 1, 0, 500, Transfer::Done},
        TransferCase{"PaidSpinPrize", Op::SpinPaid, 1, 0, 5, Transfer::Done},
        TransferCase{"SettleWithinBalances", Op::Settle, 1, 2, 400, Transfer::Done},
        // The loss stops at the balance; the settlement is not refused.
        TransferCase{"SettleBeyondABalance", Op::Settle, 1, 2, kWelcomeECoins + 2, Transfer::Done}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, TheDaysFreeSpinIsTakenOnceAndTheHistoryListsTheLastTransfersNewestFirst) {
    const std::optional<Account> master = store.SeedMasterAgent("09990000000");
    const Account a = Make("09170000001");
    // The same day twice gives NotAllowed the second time; day 20001 then counts as a new day and
    // allows another free spin.
    EXPECT_EQ(store.SpinWheel(a.userId, 20000, 0, 10), Transfer::Done);
    EXPECT_EQ(store.SpinWheel(a.userId, 20000, 0, 10), Transfer::NotAllowed);
    EXPECT_EQ(store.SpinWheel(a.userId, 20001, 0, 10), Transfer::Done) << "a new day, a new free spin";
    EXPECT_EQ(store.ById(a.userId)->lastFreeSpinDay, 20001);
    // Six cash-ins of 1 to 6 from the master. The history is limited to 5, newest first, so it
    // runs from 6 at h[0] down to 2 at h[4], and the 1 falls off.
    for (int i = 1; i <= 6; ++i) ASSERT_EQ(store.CashIn(master->userId, a.userId, i), Transfer::Done);
    const std::vector<TransferLine> h = store.History(master->userId, 5);
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0].amount, 6);
    EXPECT_EQ(h[0].otherUserId, a.userId);
    EXPECT_EQ(h[0].kind, "cash-in");
    EXPECT_EQ(h[4].amount, 2);
}

// Another process holding the write lock (an operator's sqlite3 in a transaction):
// the store gives up on the one change quickly, says so, and changes nothing; a
// reader does not stand in its way.
TEST_F(StoreTest, AWriteLockHeldElsewhereRefusesTheOneChangeQuicklyAndAReaderBlocksNothing) {
    const Account a = Make("09170000001");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(kDb, &other), SQLITE_OK);
    // A plain BEGIN followed by a read holds only a read transaction in the other connection, and
    // the store's cash-out must still go through beside it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT COUNT(*) FROM accounts;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.CashOut(a.userId, 100, "09181234567", 1), Transfer::Done) << "a reader blocked the writer";
    // BEGIN IMMEDIATE takes the write lock, so the store's next change cannot commit until the
    // rollback below.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store.CashOut(a.userId, 100, "09181234567", 2), Transfer::Failed);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(3)) << "the event loop would have stood still this long";
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Only the first cash-out of 100 landed; the refused one took nothing away.
    EXPECT_EQ(store.ById(a.userId)->eCoins, kWelcomeECoins - 100);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
}

TEST_F(StoreTest, ARestartKeepsEveryAccountBalanceAndToken) {
    const std::optional<Account> master = store.SeedMasterAgent("09990000000");
    const Account a = Make("09170000001");
    ASSERT_EQ(store.SetNickname(a.userId, "Keeper"), NicknameChange::Done);
    ASSERT_EQ(store.CashIn(master->userId, a.userId, 250), Transfer::Done);
    ASSERT_EQ(store.CashOut(a.userId, 100, "09181234567", 5), Transfer::Done);
    const Account before = *store.ById(a.userId);
    store.Close();

    AccountStore again;
    ASSERT_TRUE(again.Open(kDb));
    const std::optional<Account> after = again.ByToken(a.token);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->nickname, "Keeper");
    EXPECT_EQ(after->eCoins, before.eCoins);
    // The welcome amount, plus 250 cashed in, minus 100 cashed out.
    EXPECT_EQ(after->eCoins, kWelcomeECoins + 250 - 100);
    EXPECT_TRUE(again.ById(master->userId)->masterAgent);
    // The 100 cashed out sits in the cashout pocket after the restart, which keeps TotalBalance at
    // kHouseStart.
    EXPECT_EQ(again.Pocket("cashout"), 100);
    EXPECT_EQ(again.TotalBalance(), kHouseStart);
    // Seeding again tops the agent up; it never mints a second start.
    EXPECT_TRUE(again.SeedMasterAgent("09990000000").has_value());
    EXPECT_EQ(again.TotalBalance(), kHouseStart);
    again.Close();
}

TEST_F(StoreTest, AProcessKilledMidWorkLosesNoCommittedChange) {
    const std::optional<Account> master = store.SeedMasterAgent("09990000000");
    const Account a = Make("09170000001");
    const Account b = Make("09170000002");
    store.Close();

    // The child writes one byte per cash-in once that cash-in has returned Done, so the parent can
    // count the commits it knows about.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block: it loops until the signal, and uses _exit with codes 3 to
    // 6 on failure so that no test-framework exit handlers run in the forked copy.
    if (child == 0) {
        // Cash-ins of one eCoin, each reported once committed, with spins, table
        // settlements (a loss beyond a balance among them) and cash-outs in between.
        close(pipeFds[0]);
        AccountStore s;
        if (!s.Open(kDb)) _exit(3);
        for (int i = 0;; ++i) {
            if (s.CashIn(master->userId, a.userId, 1) != Transfer::Done) _exit(4);
            const char done = 'c';
            if (write(pipeFds[1], &done, 1) != 1) _exit(5);
            // Each pass uses a new day, 20000 + i, and alternates 0 and 20 as the third argument,
            // with prizes of 0 to 30. The result is not checked, since a paid spin can fail once B
            // has run low.
            s.SpinWheel(b.userId, 20000 + i, i % 2 == 0 ? 0 : 20, 5 * (i % 7));
            // B's loss grows with i, up to 1499, and soon passes what B holds; the settlement must
            // still succeed, cutting the loss at B's balance.
            std::vector<std::pair<std::int64_t, std::int64_t>> round{{b.userId, -(i % 1500)}, {a.userId, 7}};
            if (s.Settle(round, "round") != Transfer::Done) _exit(6);
            // B may have nothing left to cash out, so the result is ignored.
            s.CashOut(b.userId, 1, "09181234567", i);
        }
    }
    close(pipeFds[1]);
    // Let some commits happen, then kill it without warning.
    int reported = 0;
    char c = 0;
    while (reported < 200 && read(pipeFds[0], &c, 1) == 1) ++reported;
    // The kill comes after at least 200 reported commits, or at once if the child stopped writing
    // sooner.
    kill(child, SIGKILL);
    while (read(pipeFds[0], &c, 1) == 1) ++reported;   // commits reported before it died
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that stopped through one of its _exit codes has failed, and the counts below would
    // mean nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

    ASSERT_TRUE(store.Open(kDb));
    // Only the child's one-eCoin cash-ins touch the master's agent eCoins, so the drop in them
    // equals the number of committed cash-ins.
    const std::int64_t moved = kSeedAgentECoins - store.ById(master->userId)->agentECoins;
    EXPECT_GE(moved, reported) << "a committed transfer was lost";
    // The kill can land after a commit but before its byte is written, so at most one commit goes
    // unreported.
    EXPECT_LE(moved, reported + 1) << "at most the one commit not yet reported";
    EXPECT_EQ(store.TotalBalance(), kHouseStart) << "the sum of all pockets changed";
    EXPECT_GE(store.ById(b.userId)->eCoins, 0);
    // Every cash-in is on record exactly once.
    std::int64_t cashIns = 0;
    // The limit is far above what 200-odd passes produce, so every cash-in line is read; each one
    // is 1 eCoin, so the sum must equal moved.
    for (const TransferLine& l : store.History(master->userId, 100000)) cashIns += l.kind == "cash-in" ? l.amount : 0;
    EXPECT_EQ(cashIns, moved);
}

}  // namespace
}  // namespace server

namespace server {
namespace {

// A file of the first release is migrated when opened: its accounts, tokens and
// balances kept, each token counted as used at the upgrade (none ends at it), and
// writes that change nothing take no lock.
TEST(StoreMigration, AVersionOneFileIsMigratedWithEveryAccountKept) {
    constexpr char kOld[] = "version_one.db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(std::string(kOld) + suffix);
    // Builds a file in the first release's format holding the two mobiles, for Open to migrate
    // below.
    servertest::CreateAccounts(kOld, {"09170000001", "09170000002"});
    // Taken before Open, so a token marked as used during the migration has a time at or after
    // this one.
    const std::int64_t before = WallClockMs();
    AccountStore store;
    ASSERT_TRUE(store.Open(kOld));
    EXPECT_EQ(store.SchemaVersion(), kSchemaVersion);
    EXPECT_EQ(store.AccountCount(), 2);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
    const std::optional<Account> a = store.ByMobile("09170000002");
    ASSERT_TRUE(a.has_value());
    EXPECT_FALSE(a->locked);
    EXPECT_GE(a->tokenUsedMs, before);
    EXPECT_EQ(store.ByToken(a->token)->userId, a->userId);
    // Locked and unlocked by the operator; the actions recorded for a running server.
    EXPECT_TRUE(store.SetLocked("09170000002", true));
    EXPECT_TRUE(store.ByMobile("09170000002")->locked);
    EXPECT_TRUE(store.SetLocked("09170000002", false));
    EXPECT_FALSE(store.SetLocked("09179999999", true)) << "no such account";
    // Actions after ID 0, oldest first: the lock comes first and the unlock second.
    const std::vector<AdminAction> actions = store.AdminActionsAfter(0, 10);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].action, "lock");
    EXPECT_EQ(actions[1].mobile, "09170000002");
    EXPECT_EQ(store.LastAdminAction(), actions[1].id);
    store.Close();
    // Opened again, nothing is migrated twice.
    ASSERT_TRUE(store.Open(kOld));
    EXPECT_EQ(store.AccountCount(), 2);
}

}  // namespace
}  // namespace server
