// Bots deciding on worker threads: a bot's play computed on a worker and applied on
// the loop is the play the table makes deciding in line (same seed, same rounds, same
// times); an answer for a state the table has left is dropped; the workers stop with
// answers still out; and a server whose bots decide aside still finishes (or voids)
// its rounds at shutdown with every eCoin where it was.
#include <gtest/gtest.h>

#include <event2/event.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account_store.h"
#include "bot_workers.h"
#include "game/table_game.h"
#include "game_host.h"
#include "server_fixture.h"
#include "service.h"
#include "wire/frame.h"
#include "wire/packets_out.h"

namespace servertest {
namespace {

using server::BotWorkers;

struct EventBase {
    event_base* base = event_base_new();
    ~EventBase() { event_base_free(base); }
};

// Everything a table did, as text: each applied play with the table's clock, and each
// round's settlement.
struct Record {
    std::uint64_t now = 0;
    std::vector<std::string> lines;
};

void OnPlay(const game::TableGame&, const game::Play& p, void* context) {
    auto* record = static_cast<Record*>(context);
    std::ostringstream line;
    line << record->now << " seat " << p.seat << " kind " << static_cast<int>(p.kind) << " card "
         << int(p.card.suit) << '/' << int(p.card.rank) << " target " << int(p.target.suit) << '/'
         << int(p.target.rank) << " other " << p.other << " meld " << int(p.meldId) << " group " << p.groupId
         << " cards";
    for (const game::Card& c : p.cards) line << ' ' << int(c.suit) << '/' << int(c.rank);
    record->lines.push_back(line.str());
}

void TakeSettlements(game::TableGame& table, Record& record, int& rounds) {
    table.TakeOutgoing();
    for (const game::Settlement& s : table.TakeSettlements()) {
        ++rounds;
        std::ostringstream line;
        line << record.now << " settled: winner " << s.winner << " house " << s.house;
        for (const auto& seat : s.seats) line << ' ' << seat.delta;
        record.lines.push_back(line.str());
    }
}

game::TableGame BotTable(game::BotLevel level, std::uint64_t seed, Record& record) {
    game::TableConfig config;
    config.seed = seed;
    config.botLevel = level;
    game::TableGame table(config);
    table.SetPlayObserver(&OnPlay, &record);
    for (int s = 0; s < game::kSeats; ++s) table.Sit(s, {"Bot" + std::to_string(s), true, 1'000'000});
    return table;
}

// The old path: every decision in line, on the simulator's clock.
Record PlayInLine(game::BotLevel level, std::uint64_t seed, int rounds) {
    Record record;
    game::TableGame table = BotTable(level, seed, record);
    table.Start(record.now);
    for (int played = 0, guard = 0; played < rounds && guard < 100000; ++guard) {
        const std::uint64_t next = table.NextDeadline();
        if (next == 0) break;
        record.now = std::max(record.now, next);
        table.Tick(record.now);
        TakeSettlements(table, record, played);
    }
    return record;
}

// The new path: each decision a job on the workers, its answer applied on the loop.
// The clock stands still until every answer asked for is back (so the two tables see
// the same times); the workers answer in any order.
Record PlayAside(game::BotLevel level, std::uint64_t seed, int rounds, BotWorkers& workers, event_base* base,
                 int& staleAnswersDropped) {
    Record record;
    game::TableGame table = BotTable(level, seed, record);
    std::vector<game::BotJob> asked;
    table.DecideAside([&asked](game::BotJob job) { asked.push_back(std::move(job)); });
    table.Start(record.now);
    int played = 0;
    auto answerAll = [&] {
        while (!asked.empty()) {
            std::vector<game::BotJob> jobs;
            jobs.swap(asked);
            for (game::BotJob& job : jobs) {
                // An answer for a state the table has already left changes nothing.
                if (job.ticket > 1) {
                    const std::size_t before = record.lines.size();
                    const int awaited = table.BotDecisionsAwaited();
                    table.OnBotDecision(job.seat, job.ticket - 1, game::Play{}, record.now);
                    if (record.lines.size() == before && table.BotDecisionsAwaited() == awaited) ++staleAnswersDropped;
                }
                const int seat = job.seat;
                const std::uint64_t ticket = job.ticket;
                auto answer = std::make_shared<std::optional<game::Play>>();
                workers.Post([job = std::move(job), answer] { *answer = game::DecideBotJob(job); },
                             [&table, &record, seat, ticket, answer] {
                                 table.OnBotDecision(seat, ticket, *answer, record.now);
                             });
            }
            while (workers.Outstanding() > 0) event_base_loop(base, EVLOOP_ONCE);
            TakeSettlements(table, record, played);
        }
    };
    answerAll();
    for (int guard = 0; played < rounds && guard < 100000; ++guard) {
        const std::uint64_t next = table.NextDeadline();
        if (next == 0) break;
        record.now = std::max(record.now, next);
        table.Tick(record.now);
        TakeSettlements(table, record, played);
        answerAll();
        EXPECT_EQ(table.BotDecisionsAwaited(), 0);
    }
    return record;
}

struct SameCase {
    game::BotLevel level;
    int rounds;
    unsigned threads;
};

TEST(BotWorkers, APlayDecidedOnAWorkerIsThePlayDecidedInLine) {
    const SameCase cases[] = {
        {game::BotLevel::Easy, 12, 1},
        {game::BotLevel::Normal, 12, 3},   // more threads than cores: answers come back in any order
        {game::BotLevel::Hard, 2, 2},
    };
    for (const SameCase& c : cases) {
        SCOPED_TRACE(game::BotLevelName(c.level));
        EventBase loop;
        BotWorkers workers(loop.base, c.threads);
        ASSERT_TRUE(workers.Start());
        ASSERT_EQ(workers.Threads(), c.threads);
        for (std::uint64_t seed : {11u, 4242u}) {
            SCOPED_TRACE(seed);
            const Record inLine = PlayInLine(c.level, seed, c.rounds);
            int stale = 0;
            const Record aside = PlayAside(c.level, seed, c.rounds, workers, loop.base, stale);
            const auto settled = std::count_if(inLine.lines.begin(), inLine.lines.end(), [](const std::string& l) {
                return l.find("settled") != std::string::npos;
            });
            ASSERT_EQ(settled, c.rounds) << "the rounds were not all played";
            EXPECT_GT(stale, 0);
            ASSERT_EQ(aside.lines.size(), inLine.lines.size());
            for (std::size_t i = 0; i < inLine.lines.size(); ++i) ASSERT_EQ(aside.lines[i], inLine.lines[i]) << i;
        }
    }
}

// Stopped with jobs queued and at work: nothing more comes back, nothing is posted.
TEST(BotWorkers, StoppingDropsTheJobsAndAnswersStillOut) {
    EventBase loop;
    BotWorkers workers(loop.base, 2);
    ASSERT_TRUE(workers.Start());
    std::atomic<int> worked{0};
    int done = 0;
    for (int i = 0; i < 200; ++i) {
        workers.Post([&worked] { worked.fetch_add(1); }, [&done] { ++done; });
    }
    workers.Stop();
    EXPECT_EQ(workers.Outstanding(), 0u);
    const int workedAtStop = worked.load();
    workers.Post([&worked] { worked.fetch_add(1); }, [&done] { ++done; });
    event_base_loop(loop.base, EVLOOP_NONBLOCK);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(worked.load(), workedAtStop);
    EXPECT_EQ(workers.Outstanding(), 0u);
}

// The Service with bot workers, run in process on a stepped clock: a player at a table
// of two hard bots; the server stops mid-round. Either the round ends within the grace
// (settled) or the grace ends first (void); the workers stop with answers out; every
// eCoin stays where it was.
TEST(BotWorkers, AServerWhoseBotsDecideAsideFinishesOrVoidsItsRoundsAtShutdown) {
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished within the grace" : "voided");
        const std::string db = finish ? "bot_workers_finish.db" : "bot_workers_void.db";
        RemoveDatabase(db);
        server::AccountStore store;
        ASSERT_TRUE(store.Open(db));
        RecordingOutbox out;
        server::Service service(store, out);
        EventBase loop;
        auto workers = std::make_unique<BotWorkers>(loop.base, 2);
        ASSERT_TRUE(workers->Start());
        service.SetBotWorkers(workers.get());
        std::uint64_t now = 1'000'000;
        server::GameHostOptions options;
        options.botWaitMs = 0;
        options.seed = 5;
        options.botLevel = game::BotLevel::Hard;
        options.clock = [&now] { return now; };
        service.Tables().SetHostFactory(server::MakeGameHostFactory(options));
        const std::optional<server::Account> ann = store.SignIn("09170000093");
        ASSERT_TRUE(ann.has_value());
        ASSERT_EQ(store.SetNickname(ann->userId, "Ann"), server::NicknameChange::Done);
        service.OnOpen(1, "127.0.0.1");
        auto feed = [&](const server::Frame& f) {
            ASSERT_TRUE(service.OnFrame(1, wire::FrameReader(f.data(), f.size())));
        };
        feed(net::BuildTokenLogin(ann->token));
        feed(net::BuildTableRequest(1, 0, 1, 0));
        auto step = [&] {
            service.OnTick(now += 250);
            event_base_loop(loop.base, EVLOOP_NONBLOCK);
        };
        for (int i = 0; i < 8 && !service.RoundsInPlay(); ++i) step();
        ASSERT_TRUE(service.RoundsInPlay()) << "the round was not dealt";
        // A few plays in: the bots have had their turns decided aside.
        for (int i = 0; i < 40; ++i) step();
        ASSERT_TRUE(service.RoundsInPlay());

        if (!finish) {
            // Up to a tick that leaves a decision out.
            for (int i = 0; i < 4000 && workers->Outstanding() == 0; ++i) {
                event_base_loop(loop.base, EVLOOP_NONBLOCK);
                service.OnTick(now += 250);
            }
            ASSERT_GT(workers->Outstanding(), 0u);
            ASSERT_TRUE(service.RoundsInPlay());
        }
        service.BeginShutdown(finish ? 60 * 60 * 1000 : 0);
        if (finish) {
            // The idle player is played for; the bots' answers come back between the ticks.
            for (int i = 0; i < 40000 && service.RoundsInPlay(); ++i) {
                step();
                if (workers->Outstanding() > 0) event_base_loop(loop.base, EVLOOP_ONCE);
            }
            ASSERT_FALSE(service.RoundsInPlay()) << "the round never ended";
            const std::vector<server::TransferLine> history = store.History(ann->userId, 5);
            ASSERT_FALSE(history.empty());
            EXPECT_EQ(history.front().kind, "table");
        } else {
            // Decisions are out when the grace ends: the round is void and the workers stop.
            service.VoidRounds();
            EXPECT_FALSE(service.RoundsInPlay());
        }
        service.SetBotWorkers(nullptr);
        workers.reset();
        event_base_loop(loop.base, EVLOOP_NONBLOCK);
        service.OnTick(now += 250);
        EXPECT_EQ(service.Tables().SeatOf(ann->userId), nullptr);
        EXPECT_EQ(store.TotalBalance(), server::kHouseStart);
    }
}

}  // namespace
}  // namespace servertest
