// Money used twice: connection A cashes out an account's whole balance while
// connection B takes the account over by its token and asks for a table in the
// same write, behind a queue of other players' cash-outs. B may be seated only
// with the entry still in the account: never after the cash-out took it. The sum
// of all money stays what it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "account_store.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr int kTries = 50;
constexpr int kHolders = 20;                  // the queue in front: one cash-out each, every try
constexpr std::int64_t kHolderECoins = 100000;
constexpr std::int32_t kWhole = 1000;         // a race account's balance (the welcome)
constexpr char kEwallet[] = "09171234567";

std::string RaceMobile(int i) { return "0915" + std::to_string(1000000 + i); }
std::string HolderMobile(int i) { return "0916" + std::to_string(1000000 + i); }
// CreateAccounts' token of the i-th number.
std::string TokenOf(std::size_t i) {
    char token[33];
    std::snprintf(token, sizeof token, "T%031zu", i);
    return token;
}

bool Exec(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return false;
    const bool ok = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

// Cash-outs of the account recorded in the file.
std::int64_t CashedOut(const std::string& db, int i) {
    sqlite3* handle = nullptr;
    std::int64_t sum = -1;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return sum;
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT COALESCE(SUM(c.amount), 0) FROM cashouts c JOIN accounts a ON a.user_id = c.user_id"
                            " WHERE a.mobile = '" + RaceMobile(i) + "'";
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        sum = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(handle);
    return sum;
}

class MoneyRace : public ServerTest {
protected:
    void Prepare(loadtest::ServerProcess&) const override {
        std::vector<std::string> mobiles;
        for (int i = 0; i < kTries; ++i) mobiles.push_back(RaceMobile(i));
        for (int i = 0; i < kHolders; ++i) mobiles.push_back(HolderMobile(i));
        CreateAccounts(kDbFile, mobiles);
        // Race accounts have nicknames (a table wants one); holders get eCoins from the house.
        const std::int64_t extra = (kHolderECoins - kWhole) * kHolders;
        ASSERT_TRUE(Exec(kDbFile, "UPDATE accounts SET nickname = 'R' || user_id WHERE mobile LIKE '0915%';"
                                  "UPDATE accounts SET ecoins = " + std::to_string(kHolderECoins) +
                                      " WHERE mobile LIKE '0916%';"
                                      "UPDATE pockets SET balance = balance - " + std::to_string(extra) +
                                      " WHERE name = 'house'"));
    }
};

TEST_F(MoneyRace, ATableNeverSeatsAPlayerWhoseBalanceACashOutTook) {
    std::vector<std::unique_ptr<ProtoClient>> holders;
    for (int h = 0; h < kHolders; ++h) {
        auto c = ConnectFrom("127.0.0." + std::to_string(10 + h / 10));
        ASSERT_TRUE(c->Send(loadtest::TokenLogin(TokenOf(static_cast<std::size_t>(kTries + h)))));
        ASSERT_TRUE(Arrives(*c, op::kSignal, rx::login_result::kSub, kWaitMs)) << "holder " << h;
        holders.push_back(std::move(c));
    }
    std::vector<bool> seated(kTries, false);
    for (int i = 0; i < kTries; ++i) {
        const std::string token = TokenOf(static_cast<std::size_t>(i));
        auto a = ConnectFrom("127.0.0.2");
        ASSERT_TRUE(a->Send(loadtest::TokenLogin(token)));
        ASSERT_TRUE(Arrives(*a, op::kSignal, rx::login_result::kSub, kWaitMs)) << "try " << i;
        auto b = ConnectFrom("127.0.0.3");
        // The queue in front, then the whole balance out, then B's takeover and table request in one write.
        for (auto& h : holders) ASSERT_TRUE(h->Send(loadtest::CashOut(kEwallet, 100)));
        ASSERT_TRUE(a->Send(loadtest::CashOut(kEwallet, kWhole)));
        Frame both = loadtest::TokenLogin(token);
        const Frame ask = loadtest::TableRequest(0, 0, 0, 0);   // the first public type
        both.insert(both.end(), ask.begin(), ask.end());
        ASSERT_TRUE(b->SendBytes(both.data(), both.size()));
        // B's answer: a seat, or a notice that the balance is short.
        const std::uint64_t deadline = loadtest::NowMs() + kWaitMs;
        bool answered = false;
        while (!answered && loadtest::NowMs() < deadline) {
            const std::optional<Frame> f = b->Next(static_cast<int>(deadline - loadtest::NowMs()));
            if (!f) break;
            if (loadtest::IsPacket(*f, op::kSignal, rx::table_set_up::kSub)) seated[i] = answered = true;
            answered = answered || loadtest::NoticeText(*f).rfind("You need ", 0) == 0;
        }
        EXPECT_TRUE(answered) << "try " << i << ": no answer to the table request";
        for (auto& h : holders) ASSERT_TRUE(h->WaitFor(op::kWallet, rx::cash_out_reply::kSub, kWaitMs).has_value());
    }
    // Everything written: the server stops, and the file tells what each cash-out did.
    holders.clear();
    ASSERT_EQ(server.Stop(), 0);
    int seatedAfterCashOut = 0, seatedAtAll = 0;
    for (int i = 0; i < kTries; ++i) {
        const std::int64_t out = CashedOut(kDbFile, i);
        ASSERT_GE(out, 0);
        seatedAtAll += seated[i];
        if (seated[i] && out == kWhole) ++seatedAfterCashOut;
    }
    std::printf("%d tries: %d seated, %d of them seated with the balance cashed out\n", kTries, seatedAtAll,
                seatedAfterCashOut);
    EXPECT_EQ(seatedAfterCashOut, 0) << "seated with less than the table's entry";
    server::AccountStore store;
    ASSERT_TRUE(store.Open(kDbFile));
    EXPECT_EQ(store.TotalBalance(), server::kHouseStart) << "the sum of all money changed";
}

}  // namespace
}  // namespace servertest
