// The local start-up, headless: from the splash step to LoadProgress 0.85 (fonts,
// sounds, the whole catalogue, the token file, the text fields). Each iteration is
// one complete start-up with everything the stages really do; only the network
// thread is not started (the start-up's network starter is swapped for one that
// does nothing), so no connection is made. The counter first_splash_ms is the time
// to the end of the first loading frame drawn (the splash pictures, the fonts stage
// and its frame).
//
// Run it from a folder that holds the generated res/ (the build folder):
//   cd build && ./bench/bench_startup
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_fixture.h"
#include "shell/reset.h"
#include "shell/screen_state.h"
#include "shell/startup.h"

namespace {

constexpr float kLocalStagesDone = 0.85f;   // LoadProgress after the last local stage
constexpr int kMaxSteps = 16;               // a start-up that takes more steps has gone wrong

int g_networkStarts = 0;
void SkipNetworkThread() { ++g_networkStarts; }

void BM_LocalStartup(benchmark::State& state) {
    if (!benchfixture::ReadyToDraw(state)) return;
    double firstSplashMs = 0.0;   // summed over the iterations: to the end of the first drawn loading frame
    for (auto _ : state) {
        state.PauseTiming();
        shell::ResetClientState();
        shell::SetNetworkStarter(SkipNetworkThread);
        g_networkStarts = 0;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();

        if (!shell::StartSplash()) {
            state.SkipWithError("the splash pictures did not load");
            return;
        }
        int steps = 0;
        while (shell::Shell().LoadProgress.load() != kLocalStagesDone) {
            if (shell::LoadStep() == -1 || ++steps > kMaxSteps) {
                state.SkipWithError("a start-up stage failed");
                return;
            }
            if (steps == 1) {
                firstSplashMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            }
        }
        benchmark::DoNotOptimize(g_networkStarts);
    }
    state.counters["network_stage_reached"] = g_networkStarts;
    state.counters["first_splash_ms"] = firstSplashMs / static_cast<double>(state.iterations());
    shell::ResetClientState();
}

BENCHMARK(BM_LocalStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

}  // namespace
