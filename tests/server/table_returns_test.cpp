// The rules engine's table on a clock the test steps: however a player comes and
// goes during its own turn, the turn moves on by its deadline; one who asked to
// leave is played for soon whatever it sends; a return from away takes the seat
// back once a turn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "game/rules.h"
#include "game/table_game.h"

namespace server {
namespace {

constexpr std::uint32_t kTurnMs = 5000;
constexpr std::uint64_t kStepMs = 100;
constexpr std::uint64_t kEveryMs = 300;   // how often the player comes back

struct ReturnCase {
    const char* name;
    // What the player does every kEveryMs of its turn, on the table and the time.
    std::function<void(game::TableGame&, std::uint64_t)> act;
    bool leaves;                // asked to leave first
    std::uint64_t movesWithinMs;   // from the turn's start
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class TableReturns : public ::testing::TestWithParam<ReturnCase> {
protected:
    // Seat 0 a player, seats 1 and 2 bots; seat 0 opens the round. The deal shown,
    // now is the start of seat 0's first turn.
    void SetUp() override {
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            game::TableConfig config;
            config.seed = seed;
            config.turnMs = kTurnMs;
            table = std::make_unique<game::TableGame>(config);
            table->Sit(0, {"Ann", false, 5000});
            table->Sit(1, {"Bot1", true, 5000});
            table->Sit(2, {"Bot2", true, 5000});
            table->Start(now);
            if (table->Round().firstSeat == 0) break;
        }
        ASSERT_EQ(table->Round().firstSeat, 0);
        now += game::kDealShowMs;
        table->Tick(now);
        ASSERT_EQ(table->CurrentStage(), game::Stage::Playing);
        ASSERT_EQ(table->Round().turn, 0);
    }

    std::uint64_t now = 1000;
    std::unique_ptr<game::TableGame> table;
};

TEST_P(TableReturns, TheTurnMovesOnInTime) {
    const ReturnCase& c = GetParam();
    const std::uint64_t turnStart = now;
    if (c.leaves) table->PlayFor(0, now);
    std::uint64_t lastAct = now;
    while (table->Round().turn == 0 && table->CurrentStage() == game::Stage::Playing &&
           now - turnStart <= kTurnMs + game::kAwayMs) {
        now += kStepMs;
        if (now - lastAct >= kEveryMs) {
            lastAct = now;
            c.act(*table, now);
        }
        table->Tick(now);
        table->TakeOutgoing();
    }
    EXPECT_NE(table->Round().turn, 0) << "the turn stayed with the player";
    EXPECT_LE(now - turnStart, c.movesWithinMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableReturns,
    ::testing::Values(
        // Asked to leave, then back and back: played for as away (a draw, then a
        // discard, the away time before each).
        ReturnCase{"LeaverReturningAgainAndAgain",
                   [](game::TableGame& t, std::uint64_t at) { t.Resume(0, at); }, true,
                   2 * game::kAwayMs + kStepMs},
        // Away and back every time: the seat is taken back once, and the turn still
        // ends by its deadline.
        ReturnCase{"GoingAndComingBack",
                   [](game::TableGame& t, std::uint64_t at) {
                       t.OnDisconnect(0, at);
                       t.Resume(0, at);
                   },
                   false, kTurnMs + game::kIdleStepMs + kStepMs},
        // Away for good: played for after the away time.
        ReturnCase{"Away", [](game::TableGame& t, std::uint64_t at) { t.OnDisconnect(0, at); }, false,
                   kEveryMs + 2 * game::kAwayMs + kStepMs}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server
