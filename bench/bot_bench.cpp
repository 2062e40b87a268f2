// How long a bot takes to decide, by level and by the kind of decision: the figure a
// server of many tables plans with (docs/bots.md). The situations are the decisions
// of bot rounds played on the engine (three normal bots, a fixed seed), replayed as
// views; every benchmark runs through the same pool in turn, so one iteration is one
// decision.
//
// The hard bot's budget: each decision within 20 ms of one core of this machine
// (kHardDecisionBudgetMs, printed beside each hard line). The figures are the medians of
// five runs (CPU time of the process, a decision an iteration) and slowest_ms, the CPU
// time of the slowest single decision seen in a first pass through the pool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "game/bot.h"
#include "game/view.h"

namespace {

constexpr int kRounds = 60;
constexpr std::uint64_t kSeed = 2024;
constexpr double kHardDecisionBudgetMs = 20;

enum class Kind { TurnStart, Discard, Answer };

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The views at which a seat had a decision of the kind to make, from normal rounds.
std::vector<game::SeatView> Situations(Kind kind) {
    std::vector<game::SeatView> out;
    game::Rng rng(kSeed);
    for (int r = 0; r < kRounds; ++r) {
        game::RoundState s = game::Deal(r % game::kSeats, rng);
        for (int plays = 0; s.phase != game::Phase::Over && plays < 400; ++plays) {
            const int seat = game::NextToPlay(s);
            const game::SeatView v = game::ViewOf(s, seat);
            const std::optional<game::Play> p = game::BotPlay(v, game::BotLevel::Normal);
            if (!p) break;
            const bool wanted = (kind == Kind::TurnStart && s.phase == game::Phase::Draw) ||
                                (kind == Kind::Discard && p->kind == game::PlayKind::Discard) ||
                                (kind == Kind::Answer && s.phase == game::Phase::FightAnswer);
            if (wanted) out.push_back(v);
            if (!game::Apply(s, *p).ok) break;
        }
    }
    return out;
}

void Decide(benchmark::State& state, game::BotLevel level, Kind kind) {
    const std::vector<game::SeatView> views = Situations(kind);
    if (views.empty()) {
        state.SkipWithError("no situation of this kind");
        return;
    }
    std::size_t i = 0;
    std::uint64_t salt = 1;
    double slowestMs = 0;   // the slowest single decision of the first pass through the pool
    for (auto _ : state) {
        const bool firstPass = static_cast<std::size_t>(salt) <= views.size();
        const double before = firstPass ? ThreadCpuMs() : 0;
        benchmark::DoNotOptimize(game::BotPlay(views[i], level, salt++));
        if (firstPass) slowestMs = std::max(slowestMs, ThreadCpuMs() - before);
        i = (i + 1) % views.size();
    }
    state.counters["situations"] = static_cast<double>(views.size());
    state.counters["slowest_ms"] = slowestMs;
    if (level == game::BotLevel::Hard) state.counters["budget_ms"] = kHardDecisionBudgetMs;
}

void BM_HardTurnStart(benchmark::State& state) { Decide(state, game::BotLevel::Hard, Kind::TurnStart); }
void BM_HardDiscard(benchmark::State& state) { Decide(state, game::BotLevel::Hard, Kind::Discard); }
void BM_HardAnswer(benchmark::State& state) { Decide(state, game::BotLevel::Hard, Kind::Answer); }
void BM_NormalTurnStart(benchmark::State& state) { Decide(state, game::BotLevel::Normal, Kind::TurnStart); }
void BM_NormalDiscard(benchmark::State& state) { Decide(state, game::BotLevel::Normal, Kind::Discard); }

BENCHMARK(BM_HardTurnStart)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HardDiscard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HardAnswer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NormalTurnStart)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NormalDiscard)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
