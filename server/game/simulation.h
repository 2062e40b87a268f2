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

// Wins and eCoins of some seat-rounds.
struct Tally {
    long long seatRounds = 0;
    long long wins = 0;
    long long net = 0;             // eCoins won less eCoins paid
    double WinPercent() const { return seatRounds ? 100.0 * wins / seatRounds : 0; }
    double StakesPerRound(std::int64_t stake) const {
        return seatRounds && stake ? static_cast<double>(net) / stake / seatRounds : 0;
    }
};

// How rounds ended.
struct Ends {
    long long fight = 0, hit = 0, sagasa = 0, stockOut = 0;
    long long Total() const { return fight + hit + sagasa + stockOut; }
};

// What the seats of one strategy did, summed over its seats and rounds.
struct StrategyLine : Tally {
    BotLevel level = BotLevel::Normal;
    std::array<Tally, kSeats> byPosition{};   // [0] opened the round, [1] played second, [2] third
    Ends won;                                 // the rounds it won, by how they ended
    long long takes = 0, melds = 0, layOffs = 0, calls = 0, answers = 0, declines = 0;
    long long callsAnswered = 0;   // its calls that somebody answered
    long long callsWon = 0;        // its calls it won
    long long callsUnanswerable = 0;   // its calls when nobody else had a meld (a sure win)
    std::array<long long, kMaxLooseForMove + 1> callsByCards{};   // its calls by the cards it held (13: 13 or more)
    long long answersWon = 0;      // its answers that won the fight
    long long decisions = 0;       // plays it was asked for
    double decisionSeconds = 0;    // the time they took
    double PerRound(long long n) const { return seatRounds ? static_cast<double>(n) / seatRounds : 0; }
};

struct MatchReport {
    int shuffles = 0;
    int rounds = 0;                  // shuffles times three
    std::uint64_t seed = 0;
    std::int64_t stake = 0;
    long long house = 0;
    long long turns = 0;             // turns begun, the opener's first included, in all rounds
    Ends ends;
    int endedEarly = 0;              // rounds over before the opener's third turn (six turns or fewer)
    std::array<Tally, kSeats> byPosition{};   // every strategy, by position from the opener
    int refusedPlays = 0;            // bot plays the engine refused: must be 0
    int conservationFailures = 0;    // plays after which a card was missing or doubled
    int stalls = 0;                  // rounds in which nobody had a play to make
    std::vector<StrategyLine> lines; // one per distinct strategy, in seat order of first use
    std::string firstProblem;
    bool Clean() const { return refusedPlays == 0 && conservationFailures == 0 && stalls == 0; }
    double TurnsPerRound() const { return rounds ? static_cast<double>(turns) / rounds : 0; }
};

// Plays the shuffles; the hard bots' sampling is seeded from seed too.
MatchReport PlayMatch(const std::array<BotLevel, kSeats>& seats, int shuffles, std::uint64_t seed,
                      int tableType = 0);

// "normal: won W of N (P%), S stakes a round" and the plays a round, one line each.
std::string FormatLine(const StrategyLine& line, std::int64_t stake);
// The whole report as the simulator prints it: the rounds (turns, how they ended), one
// line per strategy, wins and stakes by position from the opener, the calls.
std::string FormatMatch(const MatchReport& report);

}  // namespace game
