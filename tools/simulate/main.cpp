// korvane-simulate: plays bot-only rounds through the table adaptor on a simulated
// clock and reports whether every play was legal, the cards conserved and the
// eCoins balanced, and how fast rounds go.
//
//   korvane-simulate [rounds=10000] [seed=1] [tableType=0]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/simulation.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int tableType = argc > 3 ? std::atoi(argv[3]) : 0;

    const auto start = std::chrono::steady_clock::now();
    const game::SimulationReport r = game::Simulate(rounds, seed, tableType);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("rounds %d on %d tables, %lld plays, %.2f s: %.0f rounds/s\n", r.rounds, r.tables, r.plays, seconds,
                seconds > 0 ? r.rounds / seconds : 0.0);
    std::printf("ends: hit %d, sagasa %d, stock out %d, fight %d\n", r.hits, r.sagasas, r.stockOuts, r.fights);
    std::printf("refused server plays %d, conservation failures %d, balance drift %lld, house kept %lld\n",
                r.refusedServerPlays, r.conservationFailures, r.balanceDrift, r.houseTotal);
    std::printf("simulated table time %.1f h\n", r.simulatedMs / 3600000.0);
    if (!r.Clean() || r.rounds < rounds) {
        std::printf("FAILED: %s\n", r.firstProblem.c_str());
        return 1;
    }
    return 0;
}
