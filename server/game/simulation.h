// Bot-only tables played on a simulated clock: the check that the engine, the bots
// and the adaptor hold together over many rounds (korvane-simulate and the tests).
#pragma once

#include <cstdint>
#include <string>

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
SimulationReport Simulate(int rounds, std::uint64_t seed, int tableType = 0, int roundsPerTable = 50);

}  // namespace game
