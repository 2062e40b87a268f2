/*
 * Runs the real server as a child process and drives it through protocol clients. SetUp clears the
 * database and starts the binary with arguments from the subclass hooks; TearDown expects a clean
 * stop. NewClient, Connect and ConnectFrom make clients that use the same transport as the
 * server's listener, and SignIn builds on them to walk the whole mobile-code login. CreateAccounts
 * writes a schema-version-1 database directly with sqlite, and FileSays polls a file's text until
 * it appears or a deadline passes.
 */
#include "server_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sqlite3.h>

#include <cstdio>

#include "account_store.h"

#include "wire/packets.h"

namespace servertest {

namespace rx = net::rx;
namespace op = net::op;

std::string ServerBinary() {
    // A set but empty variable counts as unset and falls back to the build's binary.
    if (const char* other = std::getenv("KORVANE_TEST_SERVER"); other && *other) return other;
    return std::string(KORVANE_BUILD_DIR) + "/server/korvane-server";
}

void RemoveDatabase(const std::string& path) {
    // The schema turns on WAL mode, so the "-wal" and "-shm" files from an earlier run are removed
    // along with the main file.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is read at least once, even with a zero timeout, before the deadline is checked.
bool FileSays(const std::string& path, const std::string& text, int timeoutMs) {
    const std::uint64_t deadline = loadtest::NowMs() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        if (loadtest::NowMs() >= deadline) return false;
        // The file is re-read every 50 ms until the text appears or the deadline passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The file as the first release of the server wrote it (schema version 1), with
// the accounts and their welcome eCoins taken from the house: a server of any
// version opens it (a newer one migrates it).
void CreateAccounts(const std::string& db, const std::vector<std::string>& mobiles) {
    // The statements end with BEGIN, so the account, transfer and pocket inserts below run in one
    // transaction, committed at the end.
    constexpr const char* kVersion1[] = {
        "PRAGMA journal_mode=WAL",
        "CREATE TABLE schema_version(version INTEGER NOT NULL)",
        "INSERT INTO schema_version(version) VALUES (1)",
        "CREATE TABLE accounts(user_id INTEGER PRIMARY KEY, mobile TEXT NOT NULL UNIQUE,"
        " nickname TEXT UNIQUE COLLATE NOCASE, token TEXT NOT NULL UNIQUE, referrer INTEGER NOT NULL DEFAULT 0,"
        " ecoins INTEGER NOT NULL DEFAULT 0 CHECK(ecoins >= 0),"
        " promo_ecoins INTEGER NOT NULL DEFAULT 0 CHECK(promo_ecoins >= 0), jewels INTEGER NOT NULL DEFAULT 0,"
        " earned INTEGER NOT NULL DEFAULT 0, agent INTEGER NOT NULL DEFAULT 0, master_agent INTEGER NOT NULL DEFAULT 0,"
        " agent_ecoins INTEGER NOT NULL DEFAULT 0 CHECK(agent_ecoins >= 0),"
        " last_free_spin_day INTEGER NOT NULL DEFAULT -1)",
        "CREATE TABLE pockets(name TEXT PRIMARY KEY, balance INTEGER NOT NULL CHECK(balance >= 0))",
        "CREATE TABLE transfers(id INTEGER PRIMARY KEY AUTOINCREMENT, from_user INTEGER NOT NULL,"
        " to_user INTEGER NOT NULL, amount INTEGER NOT NULL, kind TEXT NOT NULL, note TEXT NOT NULL DEFAULT '')",
        "CREATE INDEX transfers_from ON transfers(from_user)",
        "CREATE INDEX transfers_to ON transfers(to_user)",
        "CREATE TABLE cashouts(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL,"
        " ewallet TEXT NOT NULL, amount INTEGER NOT NULL, at_ms INTEGER NOT NULL)",
        "BEGIN",
    };
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    // Returns an AssertionResult so that a failing ASSERT_TRUE reports both the SQL and sqlite's
    // error message.
    auto exec = [handle](const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        // sqlite3_exec allocates the error text, so it is copied into message before being freed.
        sqlite3_free(error);
        return ::testing::AssertionResult(rc == SQLITE_OK) << sql << ": " << message;
    };
    for (const char* sql : kVersion1) {
        ASSERT_TRUE(exec(sql));
    }
    const long long welcome = server::kWelcomeECoins;
    for (std::size_t i = 0; i < mobiles.size(); ++i) {
        char token[33];
        // "T%031zu" zero-pads the index to 31 digits, so for index 3 the token is "T" followed by
        // thirty zeros and a 3: 32 characters plus the terminator fill the 33-byte buffer, and
        // each token is unique.
        std::snprintf(token, sizeof token, "T%031zu", i);
        const long long user = server::kFirstUserId + static_cast<long long>(i);
        ASSERT_TRUE(exec("INSERT INTO accounts(user_id, mobile, token, ecoins) VALUES (" + std::to_string(user) + ", '" +
                         mobiles[i] + "', '" + token + "', " + std::to_string(welcome) + ")"));
        // Each welcome gift is recorded as a transfer from user 0, matching the coins added to the
        // account.
        ASSERT_TRUE(exec("INSERT INTO transfers(from_user, to_user, amount, kind) VALUES (0, " + std::to_string(user) +
                         ", " + std::to_string(welcome) + ", 'welcome')"));
    }
    // The house balance is reduced by every welcome gift, so the money across accounts and pockets
    // still adds up to kHouseStart. For example, with three numbers the house holds kHouseStart
    // minus three welcome amounts.
    const long long house = server::kHouseStart - welcome * static_cast<long long>(mobiles.size());
    ASSERT_TRUE(exec("INSERT INTO pockets(name, balance) VALUES ('house', " + std::to_string(house) + ")"));
    ASSERT_TRUE(exec("INSERT INTO pockets(name, balance) VALUES ('cashout', 0)"));
    ASSERT_TRUE(exec("COMMIT"));
    sqlite3_close(handle);
}

void ServerTest::SetUp() {
    // The old database is removed before the server starts, so each test begins from an empty
    // store.
    RemoveDatabase(kDbFile);
    std::vector<std::string> args = ExtraArgs();
    if (ShowCodes()) args.push_back("--show-codes");
    if (Over() == Transport::Tls) args.push_back("--tls");
    // Prepare runs before Start, so a subclass can still change the child's limits or log file.
    Prepare(server);
    ASSERT_TRUE(server.Start(ServerBinary(), kDbFile, args)) << "the server did not start";
}

void ServerTest::TearDown() {
    // Stop runs only if the server is still up, since a test may already have waited for it to
    // exit.
    if (server.Running()) {
        EXPECT_EQ(server.Stop(), 0) << "the server did not stop cleanly";
    }
}

std::unique_ptr<ProtoClient> ServerTest::NewClient() const {
    auto c = std::make_unique<ProtoClient>();
    c->tls = Over() == Transport::Tls;
    return c;
}

std::unique_ptr<ProtoClient> ServerTest::Connect() {
    auto c = NewClient();
    EXPECT_TRUE(c->Connect(server.Port()));
    return c;
}

std::unique_ptr<ProtoClient> ServerTest::ConnectFrom(const std::string& source) {
    auto c = NewClient();
    EXPECT_TRUE(c->Connect(server.Port(), 2000, source)) << "from " << source;
    return c;
}

Player ServerTest::SignIn(const std::string& mobile, const std::string& nickname, const std::string& from) {
    Player p;
    p.mobile = mobile;
    p.conn = from.empty() ? Connect() : ConnectFrom(from);
    ProtoClient& c = *p.conn;
    EXPECT_TRUE(c.Send(loadtest::MobileSignIn(mobile)));
    EXPECT_TRUE(c.WaitFor(op::kLobby, rx::code_prompt::kSub, kWaitMs).has_value()) << "no code prompt";
    // Relies on the server having been started with --show-codes, so the one-time code is shown in
    // the notice.
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(c));
    EXPECT_TRUE(code.has_value()) << "no code in the notice";
    // Sends 0 when no code arrived, so the test continues with a failure recorded instead of
    // aborting.
    EXPECT_TRUE(c.Send(loadtest::OneTimeCode(code.value_or(0))));
    // The waits follow the server's reply order: the token first, then the login result, then the
    // profile.
    const std::optional<Frame> token = c.WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    EXPECT_TRUE(token.has_value()) << "no token";
    if (token) p.token = loadtest::TokenOf(*token);
    const std::optional<Frame> result = c.WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    EXPECT_TRUE(result && loadtest::U8At(*result, rx::login_result::kResult) == rx::login_result::kHome);
    const std::optional<Frame> profile = c.WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    EXPECT_TRUE(profile.has_value()) << "no profile";
    if (profile) {
        p.userId = loadtest::I32At(*profile, rx::account_profile::kUserId);
        p.eCoins = loadtest::F32At(*profile, rx::account_profile::kECoins);
    }
    if (!nickname.empty()) {
        EXPECT_TRUE(c.Send(loadtest::SetNickname(nickname)));
        // Setting a nickname causes a fresh profile to be sent, which is checked for the new name
        // before waiting for the return home.
        const std::optional<Frame> named = c.WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
        EXPECT_TRUE(named && loadtest::TextAt(*named, rx::account_profile::kNickname,
                                              rx::account_profile::kNicknameWidth) == nickname);
        EXPECT_TRUE(c.WaitFor(op::kLobby, rx::go_home::kSub, kWaitMs).has_value());
    }
    return p;
}

std::string ServerTest::NextNotice(ProtoClient& c, int timeoutMs) {
    const std::optional<Frame> f = c.WaitFor(op::kSignal, rx::notice::kSub, timeoutMs);
    // A timeout returns "", which never equals an expected notice text.
    return f ? loadtest::NoticeText(*f) : std::string();
}

bool ServerTest::Arrives(ProtoClient& c, std::uint8_t opcode, std::uint8_t sub, int timeoutMs) {
    return c.WaitFor(opcode, sub, timeoutMs).has_value();
}

}  // namespace servertest
