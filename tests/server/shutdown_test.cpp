// SIGTERM mid-round. The real server: every seated player is told, a round still in
// play when the grace ends is void, on record and told, and the server exits 0; a
// second SIGTERM does the same at once. In process, on a clock the test steps: a
// round that ends within the grace is settled as usual, and no round, or table,
// follows. Before, SIGTERM stopped the server in 0.01 s, telling nobody and
// recording nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>

#include "account_store.h"
#include "game_host.h"
#include "service.h"
#include "wire/frame.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kVoidNotice[] = "The server stopped before this round ended: it is void, no eCoins moved.";

// The void rounds on record in the database (read after the server has gone).
int VoidRecords() {
    sqlite3* db = nullptr;
    if (sqlite3_open(kDbFile, &db) != SQLITE_OK) return -1;
    sqlite3_stmt* s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM transfers WHERE kind = 'void table' AND note LIKE "
                           "'the server stopped%'", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

class Shutdown : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--bot-wait-ms", "0", "--turn-seconds", "30", "--shutdown-grace-ms", graceMs};
    }
    // A player at a Club table with two bots, the round dealt.
    Player Seated() {
        Player p = SignIn("09170000081", "Stayer");
        EXPECT_TRUE(p.conn->Send(loadtest::TableRequest(1, 0, 1, 0)));
        EXPECT_TRUE(p.conn->WaitFor(op::kLobby, rx::turn::kSub, kWaitMs).has_value()) << "the round was not dealt";
        return p;
    }
    const char* graceMs = "500";
};

TEST_F(Shutdown, ARoundStillInPlayWhenTheGraceEndsIsVoidRecordedAndTold) {
    Player p = Seated();
    server.Signal(SIGTERM);
    EXPECT_EQ(NextNotice(*p.conn),
              "The server is stopping: this round is the last. If it has not ended in 1 s, it counts as void.");
    EXPECT_EQ(NextNotice(*p.conn), kVoidNotice);
    EXPECT_EQ(server.Wait(kWaitMs), 0) << "the server did not exit cleanly";
    EXPECT_EQ(VoidRecords(), 1);
}

// The default grace (two minutes), far longer than the test.
class ShutdownWithLongGrace : public Shutdown {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--bot-wait-ms", "0", "--turn-seconds", "30"}; }
};

TEST_F(ShutdownWithLongGrace, ASecondSigtermStopsAtOnceWithTheRoundVoidAndRecorded) {
    Player p = Seated();
    server.Signal(SIGTERM);
    EXPECT_EQ(NextNotice(*p.conn),
              "The server is stopping: this round is the last. If it has not ended in 2 min, it counts as void.");
    // Still serving the round: a new table is refused meanwhile.
    Player late = SignIn("09170000082", "Late", "127.0.0.2");
    ASSERT_TRUE(late.conn->Send(loadtest::TableRequest(1, 0, 1, 0)));
    EXPECT_EQ(NextNotice(*late.conn), "The server is stopping: no new games.");
    EXPECT_EQ(server.Wait(300), -1) << "it did not wait for the round";
    server.Signal(SIGTERM);
    EXPECT_EQ(NextNotice(*p.conn), kVoidNotice);
    EXPECT_EQ(server.Wait(kWaitMs), 0) << "the second SIGTERM did not stop it";
    EXPECT_EQ(VoidRecords(), 1);
}

// ---- In process: a round that ends within the grace ------------------------------------------
std::vector<std::string> Notices(const std::vector<server::Frame>& frames) {
    std::vector<std::string> texts;
    for (const server::Frame& f : frames)
        if (loadtest::IsPacket(f, op::kSignal, rx::notice::kSub)) texts.push_back(loadtest::NoticeText(f));
    return texts;
}

TEST(ShutdownInProcess, ARoundEndingWithinTheGraceIsSettledAndNoOtherFollows) {
    constexpr char kDb[] = "shutdown_in_process.db";
    RemoveDatabase(kDb);
    server::AccountStore store;
    ASSERT_TRUE(store.Open(kDb));
    RecordingOutbox out;
    server::Service service(store, out);
    std::uint64_t now = 1'000'000;
    server::GameHostOptions options;
    options.botWaitMs = 0;
    options.seed = 7;
    options.clock = [&now] { return now; };
    service.Tables().SetHostFactory(server::MakeGameHostFactory(options));
    const std::optional<server::Account> ann = store.SignIn("09170000091");
    ASSERT_TRUE(ann.has_value());
    ASSERT_EQ(store.SetNickname(ann->userId, "Ann"), server::NicknameChange::Done);
    service.OnOpen(1, "127.0.0.1");
    auto feed = [&](const server::Frame& f) { ASSERT_TRUE(service.OnFrame(1, wire::FrameReader(f.data(), f.size()))); };
    feed(net::BuildTokenLogin(ann->token));
    feed(net::BuildTableRequest(1, 0, 1, 0));
    for (int i = 0; i < 8 && !service.RoundsInPlay(); ++i) service.OnTick(now += 250);
    ASSERT_TRUE(service.RoundsInPlay()) << "the round was not dealt";

    service.BeginShutdown(30 * 60 * 1000);
    // The idle player is played for; the round runs to its end on the test's clock.
    for (int i = 0; i < 20000 && service.RoundsInPlay(); ++i) service.OnTick(now += 250);
    ASSERT_FALSE(service.RoundsInPlay()) << "the round never ended";
    const std::vector<std::string> told = Notices(out.frames[1]);
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "The server is stopping: this round is the last. If it has not ended in 30 min, it counts as void."),
              told.end());
    EXPECT_NE(std::find(told.begin(), told.end(), "The server is stopping: that was the last round."), told.end());
    std::size_t results = 0;
    for (const server::Frame& f : out.frames[1]) results += loadtest::IsPacket(f, op::kSignal, rx::round_result::kSub);
    EXPECT_EQ(results, 1u);
    // Settled as usual; home, and no table left.
    const std::vector<server::TransferLine> history = store.History(ann->userId, 5);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().kind, "table");
    EXPECT_EQ(service.Tables().SeatOf(ann->userId), nullptr);
    service.OnTick(now += 250);
    EXPECT_TRUE(service.Tables().Tables().empty());
    EXPECT_EQ(store.TotalBalance(), server::kHouseStart);
}

}  // namespace
}  // namespace servertest
