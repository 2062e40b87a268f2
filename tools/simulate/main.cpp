// korvane-simulate: plays bot rounds on the engine and reports whether every play was
// legal and the cards conserved, and how strategies fare against each other.
//
//   korvane-simulate [--rounds N] [--seed S] [--type K] [--seats A,B,C] [--tables]
//
// With --seats (the default easy,easy,easy) each shuffle is played once from every
// seat per strategy and one line per strategy is printed. --tables plays bot-only
// tables (bots of the first --seats level) through the table adaptor on a simulated
// clock instead (the adaptor check: frames, timers, settlements, balances).
#include <getopt.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/simulation.h"

namespace {

// Rounds are later cast to int, and the 10,000,000 cap keeps that cast in range. kRoundsPerTable
// is the rounds-per-table argument of Simulate in table mode.
constexpr int kDefaultRounds = 3000;
constexpr long kMaxRounds = 10'000'000;
constexpr int kRoundsPerTable = 50;

// Printed to stdout for --help, and to stderr after an unknown option or a stray argument.
const char* kUsage =
    "usage: korvane-simulate [options]\n"
    "  --rounds N      shuffles to play (each from all three seats; default 3000)\n"
    "  --seed S        seed of the shuffles (default 1)\n"
    "  --type K        the table type, which sets the stake (its entry / 10): 0 Club (5), 1 Salon (50),\n"
    "                  5 Open (5), 6 Stakes (20), 7 High (200); default 0\n"
    "  --seats A,B,C   the strategies of seats 0, 1 and 2: the bot levels easy, normal and hard,\n"
    "                  fighter (calls fight whenever it holds a meld and is not blocked) or tuned\n"
    "                  (the review's rule: docs/bots.md); default easy,easy,easy\n"
    "  --tables        play N rounds at bot-only tables through the table adaptor instead\n"
    "                  (all three bots of the first --seats level)\n"
    "  --help          this text\n";

// Accepts only when strtol consumed at least one character and the whole string, and the value
// lies in [min, max]: "12x" stops at 'x' and "" leaves end at text, so both fail. An overflowing
// number clamps to LONG_MAX and then fails the max check. out is written only on success.
bool ParseLong(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Expects exactly kSeats names, where every name but the last is followed by a comma and the last
// has none. For "easy,hard,normal" the commas at 4 and 9 yield "easy", "hard", then "normal".
// "easy,hard" fails at seat 1, which finds no comma though it is not last. On failure, earlier
// seats may already be overwritten, but main then exits.
bool ParseSeats(const std::string& text, std::array<game::BotLevel, game::kSeats>& seats) {
    std::size_t at = 0;
    for (int s = 0; s < game::kSeats; ++s) {
        const std::size_t comma = text.find(',', at);
        const bool last = s == game::kSeats - 1;
        if (last != (comma == std::string::npos)) return false;
        const std::string name = text.substr(at, last ? std::string::npos : comma - at);
        if (!game::ParseBotLevel(name, seats[s])) return false;
        at = comma + 1;
    }
    return true;
}

// Times game::Simulate by wall clock and prints its counters. The result is 1 when the report is
// not Clean or played fewer rounds than asked, else 0.
int RunTables(int rounds, std::uint64_t seed, int tableType, game::BotLevel level) {
    const auto start = std::chrono::steady_clock::now();
    const game::SimulationReport r = game::Simulate(rounds, seed, tableType, kRoundsPerTable, level);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("rounds %d on %d tables, %lld plays, %.2f s: %.0f rounds/s\n", r.rounds, r.tables, r.plays, seconds,
                seconds > 0 ? r.rounds / seconds : 0.0);
    std::printf("ends: hit %d, sagasa %d, stock out %d, fight %d\n", r.hits, r.sagasas, r.stockOuts, r.fights);
    std::printf("refused server plays %d, conservation failures %d, balance drift %lld, house kept %lld\n",
                r.refusedServerPlays, r.conservationFailures, r.balanceDrift, r.houseTotal);
    // simulatedMs becomes hours by dividing by 3,600,000, and seconds per round when any round was
    // played.
    std::printf("simulated table time %.1f h, %.1f s a round\n", r.simulatedMs / 3600000.0,
                r.rounds ? r.simulatedMs / 1000.0 / r.rounds : 0.0);
    // A short run fails even with a clean report, and then firstProblem may say nothing.
    if (!r.Clean() || r.rounds < rounds) {
        std::printf("FAILED: %s\n", r.firstProblem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Exit status 0 on success, 1 on a failed report, 2 on bad usage.
int main(int argc, char** argv) {
    long rounds = kDefaultRounds, tableType = 0;
    std::uint64_t seed = 1;
    bool tables = false;
    std::array<game::BotLevel, game::kSeats> seats{game::BotLevel::Easy, game::BotLevel::Easy, game::BotLevel::Easy};
    // The option string is only "h", so every other option is long-only and mapped to its own
    // character for the switch.
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},     {"rounds", required_argument, nullptr, 'r'},
        {"seed", required_argument, nullptr, 's'}, {"type", required_argument, nullptr, 't'},
        {"seats", required_argument, nullptr, 'S'}, {"tables", no_argument, nullptr, 'T'},
        {nullptr, 0, nullptr, 0},
    };
    int c = 0;
    while ((c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
        switch (c) {
            case 'h': std::fputs(kUsage, stdout); return 0;
            case 'r':
                if (!ParseLong(optarg, 1, kMaxRounds, rounds)) {
                    std::fprintf(stderr, "bad --rounds: %s\n", optarg);
                    return 2;
                }
                break;
            // No range check: any unsigned value strtoull accepts is taken, as long as the whole
            // argument was consumed.
            case 's': {
                char* end = nullptr;
                seed = std::strtoull(optarg, &end, 10);
                if (end == optarg || *end != '\0') {
                    std::fprintf(stderr, "bad --seed: %s\n", optarg);
                    return 2;
                }
                break;
            }
            case 't':
                // The type must fit 0..255 and have a rule in FindTableTypeRule.
                if (!ParseLong(optarg, 0, 255, tableType) || !game::FindTableTypeRule(static_cast<int>(tableType))) {
                    std::fprintf(stderr, "bad --type: %s\n", optarg);
                    return 2;
                }
                break;
            case 'S':
                if (!ParseSeats(optarg, seats)) {
                    std::fprintf(stderr, "bad --seats (three of easy, normal, hard, fighter, tuned): %s\n", optarg);
                    return 2;
                }
                break;
            case 'T': tables = true; break;
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    // Positional arguments are not accepted.
    if (optind < argc) {
        std::fprintf(stderr, "unexpected argument: %s\n%s", argv[optind], kUsage);
        return 2;
    }
    // Table mode takes only the first seat's level; the other --seats entries go unused.
    if (tables) return RunTables(static_cast<int>(rounds), seed, static_cast<int>(tableType), seats[0]);

    const auto start = std::chrono::steady_clock::now();
    // rounds counts shuffles here; each is replayed from every seat, as the next line reports.
    const game::MatchReport m = game::PlayMatch(seats, static_cast<int>(rounds), seed, static_cast<int>(tableType));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d shuffles x 3 seats = %d rounds, seed %llu, stake %lld, %.2f s\n", m.shuffles, m.rounds,
                static_cast<unsigned long long>(seed), static_cast<long long>(m.stake), seconds);
    std::fputs(game::FormatMatch(m).c_str(), stdout);
    if (!m.Clean()) {
        std::printf("FAILED: %s\n", m.firstProblem.c_str());
        return 1;
    }
    return 0;
}
