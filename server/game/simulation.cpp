/*
 * Plays bot-only tables on a simulated clock, jumping each table straight to its next deadline,
 * and tallies how rounds ended, the house's cut and any problem. A play observer gets the report
 * through a Watch context, counts plays and checks card conservation after each play. After each
 * table, the seats' final balances plus the house's cut are compared with the starting sum. A
 * stalled table ends the whole simulation early.
 */
#include "game/simulation.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "game/scoring.h"
#include "game/table_game.h"

namespace game {
namespace {

constexpr std::int64_t kStartBalance = 100000;   // enough for many rounds, small enough to hit the cap sometimes

// The table holding a pointer to this watch is destroyed within each pass of the loop, while the
// watch lives for the whole call.
struct Watch {
    SimulationReport* report = nullptr;
};

void OnPlay(const TableGame& table, const Play& play, void* context) {
    auto* watch = static_cast<Watch*>(context);
    ++watch->report->plays;
    if (!table.Round().Conserved()) {
        // The post-increment test lets only the first failure write firstProblem.
        if (watch->report->conservationFailures++ == 0) {
            watch->report->firstProblem = "cards not conserved after a play of kind " +
                                          std::to_string(static_cast<int>(play.kind));
        }
    }
}

}  // namespace

SimulationReport Simulate(int rounds, std::uint64_t seed, int tableType, int roundsPerTable, BotLevel level) {
    SimulationReport report;
    Watch watch{&report};
    // Ensures each table gets a quota of at least one round while rounds remain.
    roundsPerTable = std::max(roundsPerTable, 1);
    while (report.rounds < rounds) {
        TableConfig config;
        config.tableType = tableType;
        config.botLevel = level;
        // Each table's seed differs by its index, so tables deal different cards while a run stays
        // repeatable from seed.
        config.seed = seed + static_cast<std::uint64_t>(report.tables) * 7919u;
        TableGame table(config);
        table.SetPlayObserver(&OnPlay, &watch);
        // Uneven balances, one of them small, so the balance cap is exercised too.
        const std::int64_t balances[kSeats] = {kStartBalance, kStartBalance / 2, table.Stake() * 3};
        std::int64_t startSum = 0;
        for (int s = 0; s < kSeats; ++s) {
            table.Sit(s, {"Bot" + std::to_string(s), true, balances[s]});
            startSum += balances[s];
        }
        ++report.tables;
        std::uint64_t now = 0;
        table.Start(now);
        std::int64_t house = 0;
        // The last table plays only the rounds still owed: 120 rounds at 50 a table gives 50, 50
        // and 20.
        const int quota = std::min(roundsPerTable, rounds - report.rounds);
        int played = 0;
        while (played < quota) {
            const std::uint64_t next = table.NextDeadline();
            // A deadline of 0 means nothing is scheduled. It is counted as a refused play so that
            // Clean() fails, and leaving played below quota also stops the outer loop.
            if (next == 0) {
                report.firstProblem = "a table stalled with nothing scheduled";
                ++report.refusedServerPlays;
                break;
            }
            // max keeps the clock from running backward when a deadline is already past.
            now = std::max(now, next);
            table.Tick(now);
            // The outgoing frames are taken and not used.
            table.TakeOutgoing();
            for (const Settlement& s : table.TakeSettlements()) {
                ++played;
                house += s.house;
                switch (s.end) {
                    case EndKind::Hit: (s.sagasa ? report.sagasas : report.hits)++; break;
                    case EndKind::StockOut: ++report.stockOuts; break;
                    case EndKind::Fight: ++report.fights; break;
                    case EndKind::None: break;
                }
                if (s.Sum() != 0 && report.firstProblem.empty()) report.firstProblem = "a settlement does not add up";
            }
        }
        std::int64_t endSum = house;
        for (int s = 0; s < kSeats; ++s) endSum += table.Seat(s).balance;
        report.balanceDrift += endSum - startSum;
        report.houseTotal += house;
        report.refusedServerPlays += table.RefusedServerPlays();
        if (table.RefusedServerPlays() > 0 && report.firstProblem.empty()) {
            report.firstProblem = "a server play was refused: " + table.LastRefusal();
        }
        report.rounds += played;
        report.simulatedMs += now;
        // Only a stalled table leaves played below quota, so this ends the simulation with the
        // rounds finished so far.
        if (played < quota) break;
    }
    return report;
}

}  // namespace game
