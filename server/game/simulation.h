// Bot-only tables played on a simulated clock: the check that the engine, the bots
// and the adaptor hold together over many rounds (korvane-simulate and the tests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/bot.h"
#include "game/rules.h"

namespace game {

struct SimulationReport {
    int rounds = 0;                  // rounds finished
    int tables = 0;                  // tables used (each plays until it hits the round quota)
    long long plays = 0;             // plays applied
    int refusedServerPlays = 0;      // bot or idle plays the engine refused: must be 0
    int conservationFailures = 0;    // plays after which the 54 cards were not all in one place each
    long long balanceDrift = 0;      // sum of balances + house cut - the starting sum: must be 0
    long long houseTotal = 0;        // eCoins the house kept
    int hits = 0, sagasas = 0, stockOuts = 0, fights = 0;   // how rounds ended
    std::uint64_t simulatedMs = 0;   // table time that passed
    std::string firstProblem;        // the first failure, for the message
    bool Clean() const { return refusedServerPlays == 0 && conservationFailures == 0 && balanceDrift == 0; }
};

// Plays `rounds` rounds at bot-only tables of the given table type, `roundsPerTable`
// rounds on each, seeded from seed.
SimulationReport Simulate(int rounds, std::uint64_t seed, int tableType = 0, int roundsPerTable = 50,
                          BotLevel level = BotLevel::Normal);

// ---- Strategies against each other -------------------------------------------------------
// Each shuffle is played three times, the strategies turned one seat on each time, so
// every strategy meets the same cards from every seat; the first player is the same
// in all three. Rounds are played straight on the engine (no think delays) and
// settled at the table type's stake with balances too large for the cap.

// What the seats of one strategy did, summed over its seats and rounds.
struct StrategyLine {
    BotLevel level = BotLevel::Normal;
    long long seatRounds = 0;      // rounds times the seats the strategy held
    long long wins = 0;
    long long net = 0;             // eCoins won less eCoins paid
    long long takes = 0, melds = 0, layOffs = 0, calls = 0, answers = 0, declines = 0;
    double WinPercent() const { return seatRounds ? 100.0 * wins / seatRounds : 0; }
    double StakesPerRound(std::int64_t stake) const {
        return seatRounds && stake ? static_cast<double>(net) / stake / seatRounds : 0;
    }
    double PerRound(long long n) const { return seatRounds ? static_cast<double>(n) / seatRounds : 0; }
};

struct MatchReport {
    int shuffles = 0;
    int rounds = 0;                  // shuffles times three
    std::int64_t stake = 0;
    long long house = 0;
    int refusedPlays = 0;            // bot plays the engine refused: must be 0
    int conservationFailures = 0;    // plays after which a card was missing or doubled
    int stalls = 0;                  // rounds in which nobody had a play to make
    std::vector<StrategyLine> lines; // one per distinct strategy, in seat order of first use
    std::string firstProblem;
    bool Clean() const { return refusedPlays == 0 && conservationFailures == 0 && stalls == 0; }
};

MatchReport PlayMatch(const std::array<BotLevel, kSeats>& seats, int shuffles, std::uint64_t seed,
                      int tableType = 0);

// "normal: won W of N (P%), S stakes a round" and the plays a round, one line each.
std::string FormatLine(const StrategyLine& line, std::int64_t stake);

}  // namespace game
