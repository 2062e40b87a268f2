// The real client binary on its connecting screen, headless (dummy video, software
// renderer): its share of one core and its main loop's iterations a second, over
// KORVANE_BENCH_SECONDS (20 by default) after a few seconds of start-up. The server
// address is a loopback port that refuses connections, so the client stays on the
// connecting screen and reconnects once a second, as it would with no server.
// Run with the drawing fast paths off (KORVANE_FAST_PATHS=0) and on, in a window of
// 1280 x 760 (the size the client opens at on any screen that has room for it, drawn
// 1:1) and in the window the client fits to the dummy display (1024 x 768, so the
// picture is scaled down into 1024 x 608 at every present).
//
// Run it from the build folder (it starts build/korvane with build/res):
//   cd build && ./bench/bench_client_loop
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "real_client.h"
#include "tests/support/process_cpu.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultSeconds = 20;
constexpr int kWarmUpSeconds = 16;          // start-up, and the pacing delay settling from 30 ms
constexpr const char* kPacingLine = "pacing: ";

int MeasureSeconds() {
    const char* env = std::getenv("KORVANE_BENCH_SECONDS");
    const int s = env ? std::atoi(env) : kDefaultSeconds;
    return s > 0 ? s : kDefaultSeconds;
}

using benchsupport::RefusedPort;

struct LoopFigures {
    double coreShare = 0.0;            // CPU seconds per wall second
    double iterationsPerSecond = 0.0;  // mean of the pacing windows after the warm-up
};

// The iterations of every pacing window the client logged, in order.
std::vector<int> PacingWindows(const fs::path& log) {
    std::vector<int> windows;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(kPacingLine);
        if (at != std::string::npos) windows.push_back(std::atoi(line.c_str() + at + std::strlen(kPacingLine)));
    }
    return windows;
}

// A window the client is told to open at, or the one it fits to the display.
struct WindowChoice {
    const char* name;
    bool fullSize;   // 1280 x 760 from a settings file, else fitted to the display
};

bool RunClient(bool fast, const WindowChoice& window, int seconds, LoopFigures& out, std::string& error) {
    RefusedPort refused;
    if (refused.port == 0) {
        error = "no loopback port";
        return false;
    }
    char tmpl[] = "/tmp/korvane-loop-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        error = "no scratch folder";
        return false;
    }
    const fs::path dir = tmpl;
    fs::create_directory_symlink(fs::path(KORVANE_BUILD_DIR) / "res", dir / "res");
    const fs::path log = dir / "client.log";
    const std::string server = "127.0.0.1:" + std::to_string(refused.port);
    if (window.fullSize) std::ofstream(dir / "settings.conf") << "window = 1280 x 760\n";

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("KORVANE_LOG", "4", 1);
        setenv("KORVANE_FAST_PATHS", fast ? "1" : "0", 1);
        if (std::freopen(log.c_str(), "w", stderr) == nullptr) _exit(127);
        execl(KORVANE_CLIENT_BIN, KORVANE_CLIENT_BIN, "--server", server.c_str(), "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        error = "fork failed";
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kWarmUpSeconds));
    const double cpu0 = support::ProcessCpuSeconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu1 = support::ProcessCpuSeconds(pid);
    const auto t1 = std::chrono::steady_clock::now();

    benchsupport::StopChild(pid);

    const std::vector<int> windows = PacingWindows(log);
    // The windows of the measured span: past the warm-up, without the last (cut short).
    double sum = 0.0;
    int counted = 0;
    for (std::size_t i = kWarmUpSeconds; i + 1 < windows.size(); ++i, ++counted) sum += windows[i];
    fs::remove_all(dir);
    if (counted == 0 || cpu1 <= 0.0) {
        error = "the client logged no pacing windows (did it start?)";
        return false;
    }
    out.coreShare = (cpu1 - cpu0) / std::chrono::duration<double>(t1 - t0).count();
    out.iterationsPerSecond = sum / counted;
    return true;
}

void BM_ClientOnItsConnectingScreen(benchmark::State& state) {
    if (!fs::exists(fs::path(KORVANE_BUILD_DIR) / "res/images")) {
        state.SkipWithError("the build made no assets");
        return;
    }
    const int seconds = MeasureSeconds();
    const WindowChoice windows[] = {{"1280 x 760", true}, {"fitted to the display", false}};
    for (auto _ : state) {
        std::printf("\n%-44s %16s %18s   (real binary, dummy video, %d s each)\n", "client on its connecting screen",
                    "share of a core", "loop iterations/s", seconds);
        for (const WindowChoice& window : windows) {
            for (bool fast : {false, true}) {
                LoopFigures f;
                std::string error;
                if (!RunClient(fast, window, seconds, f, error)) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                const std::string line = std::string(window.name) + (fast ? ", fast paths on" : ", fast paths off");
                std::printf("%-44s %15.1f%% %18.1f\n", line.c_str(), 100.0 * f.coreShare, f.iterationsPerSecond);
                std::fflush(stdout);
                const std::string key = std::string(window.fullSize ? "" : "fitted_") + (fast ? "" : "off_");
                state.counters[key + "core_pct"] = 100.0 * f.coreShare;
                state.counters[key + "iterations_per_s"] = f.iterationsPerSecond;
            }
        }
    }
}
BENCHMARK(BM_ClientOnItsConnectingScreen)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
