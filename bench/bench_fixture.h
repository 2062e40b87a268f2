// What the drawing benchmarks share: the client's own headless window (software
// renderer, dummy video and audio), set up once per run, and thread-CPU timing.
// Run them from a folder that holds the generated res/ (the build folder).
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "shell/main_loop.h"

namespace benchfixture {

// The window, renderer and SDL_ttf of the real client, once for the whole run.
inline bool VideoUp() {
    static const bool up = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return shell::StartVideo();
    }();
    return up;
}

// The checks every drawing benchmark starts with; false (and the benchmark skipped)
// when the pictures or the window are missing.
inline bool ReadyToDraw(benchmark::State& state) {
    if (!std::filesystem::exists("res/images")) {
        state.SkipWithError("run from a folder that holds the generated res/");
        return false;
    }
    if (!VideoUp()) {
        state.SkipWithError("no headless window");
        return false;
    }
    return true;
}

// This thread's CPU time in milliseconds: the machine may be shared, so frames are
// timed by the work they do rather than by the wall clock.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The value below which pct per cent of the samples lie (sorts them).
inline double Percentile(std::vector<double>& samples, std::size_t pct) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * pct / 100)];
}

}  // namespace benchfixture
