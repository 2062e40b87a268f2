// Replays: seeking to the last turn of a 30-round session; loading a three-hour session
// (reading it and keeping its snapshots) and seeking across it as a drag along the
// timeline does, one seek per mouse motion; reading a file; one frame of the Replays
// list over a folder of 200 sessions (after its one scan), against a 16.7 ms frame; and
// the scan that lists the folder (its files are read on the scan's worker).
// Run it from a folder that holds the generated res/ (the build folder):
//   cd build && ./bench/bench_replay
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/screen.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "replay/list.h"
#include "replay/recorder.h"
#include "shell/frame.h"
#include "shell/main_loop.h"

#include "platform/log.h"
#include "replay/format.h"
#include "replay/player.h"
#include "session.h"
#include "shell/reset.h"

namespace {

constexpr int kRounds = 30;
constexpr std::uint32_t kThreeHoursMs = 3u * 60 * 60 * 1000;
constexpr int kDragSteps = 64;   // seeks of one drag across the timeline

std::vector<std::uint8_t> SessionFile(int rounds) {
    replay::SessionHeader h;
    h.clientVersion = replay::kClientVersion;
    h.names = {"Alma", "Bot Ben", "Bot Cy"};
    std::vector<std::uint8_t> out = replay::EncodeFileStart();
    auto add = [&](const std::vector<std::uint8_t>& r) { out.insert(out.end(), r.begin(), r.end()); };
    add(replay::EncodeHeader(h));
    for (const auto& f : replaytest::MakeSession(rounds)) {
        add(replay::EncodeFrame(static_cast<std::uint32_t>(f.atMs), f.bytes.data(), f.bytes.size()));
    }
    return out;
}

const std::vector<std::uint8_t>& ThirtyRounds() {
    static const std::vector<std::uint8_t> file = SessionFile(kRounds);
    return file;
}

void BM_ReadThirtyRoundFile(benchmark::State& state) {
    const auto& file = ThirtyRounds();
    for (auto _ : state) {
        replay::ReplayFile f = replay::ParseReplay(file.data(), file.size(), "bench.kvr");
        benchmark::DoNotOptimize(f.frames.size());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ReadThirtyRoundFile)->Unit(benchmark::kMillisecond);

void BM_SeekToLastTurnOfThirtyRounds(benchmark::State& state) {
    platform::SetLogLevel(0);
    shell::ResetClientState();
    const auto& file = ThirtyRounds();
    replay::BeginPlayback(replay::ParseReplay(file.data(), file.size(), "bench.kvr"));
    const auto& marks = replay::Play().marks;
    std::uint32_t lastTurn = 0;
    std::size_t rounds = 0;
    for (const auto& m : marks) {
        if (!m.round) lastTurn = m.atMs;
        rounds += m.round;
    }
    for (auto _ : state) {
        replay::SeekTo(lastTurn);
        benchmark::DoNotOptimize(replay::Play().next);
    }
    state.counters["frames"] = static_cast<double>(replay::Play().next);
    state.counters["rounds"] = static_cast<double>(rounds);
    replay::EndPlayback();
    shell::ResetClientState();
}
BENCHMARK(BM_SeekToLastTurnOfThirtyRounds)->Unit(benchmark::kMillisecond);

// Sessions of one idle player and two bots, as many rounds as three hours take.
const std::vector<std::uint8_t>& ThreeHours() {
    static const std::vector<std::uint8_t> file = [] {
        int rounds = 60;
        for (;;) {
            std::vector<std::uint8_t> f = SessionFile(rounds);
            if (replay::ParseReplay(f.data(), f.size(), "bench.kvr").endMs >= kThreeHoursMs) return f;
            rounds += 10;
        }
    }();
    return file;
}

void BM_LoadThreeHourSession(benchmark::State& state) {
    platform::SetLogLevel(0);
    shell::ResetClientState();
    const auto& file = ThreeHours();
    for (auto _ : state) {
        replay::BeginPlayback(replay::ParseReplay(file.data(), file.size(), "bench.kvr"));
        benchmark::DoNotOptimize(replay::Play().snapshots.size());
    }
    state.counters["frames"] = static_cast<double>(replay::Play().file.frames.size());
    state.counters["snapshots"] = static_cast<double>(replay::Play().snapshots.size());
    state.counters["minutes"] = replay::Play().file.endMs / 60000.0;
    replay::EndPlayback();
    shell::ResetClientState();
}
BENCHMARK(BM_LoadThreeHourSession)->Unit(benchmark::kMillisecond);

// One seek of a drag across the three-hour timeline: the positions of kDragSteps mouse
// motions from end to start and back, each a seek of its own. Time per seek.
void BM_DragAcrossThreeHourSession(benchmark::State& state) {
    platform::SetLogLevel(0);
    shell::ResetClientState();
    const auto& file = ThreeHours();
    replay::BeginPlayback(replay::ParseReplay(file.data(), file.size(), "bench.kvr"));
    const std::uint32_t end = replay::Play().file.endMs;
    std::size_t step = 0;
    for (auto _ : state) {
        const std::size_t i = step++ % (2 * kDragSteps);
        const std::size_t along = i < kDragSteps ? kDragSteps - i : i - kDragSteps;
        replay::SeekTo(static_cast<std::uint32_t>(static_cast<std::uint64_t>(end) * along / kDragSteps));
        benchmark::DoNotOptimize(replay::Play().next);
    }
    state.counters["frames"] = static_cast<double>(replay::Play().file.frames.size());
    replay::EndPlayback();
    shell::ResetClientState();
}
BENCHMARK(BM_DragAcrossThreeHourSession)->Unit(benchmark::kMicrosecond);

void BM_ReplayListFrameOf200Sessions(benchmark::State& state) {
    namespace fs = std::filesystem;
    if (!fs::exists("res/images")) {
        state.SkipWithError("run from a folder that holds the generated res/");
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static const bool up = shell::StartVideo();
    if (!up) {
        state.SkipWithError("no headless window");
        return;
    }
    shell::ResetClientState();
    if (!gfx::OpenFonts() || !gfx::LoadCatalogue()) {
        state.SkipWithError("the pictures or the font did not load");
        return;
    }
    // 200 one-round sessions in a folder of their own.
    const std::string folder = "bench-replays";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::vector<std::uint8_t> one = SessionFile(1);
    for (int i = 0; i < 200; ++i) {
        std::ofstream(folder + "/2026" + std::to_string(1000 + i) + "-120000-Club.kvr", std::ios::binary)
            .write(reinterpret_cast<const char*>(one.data()), static_cast<std::streamsize>(one.size()));
    }
    replay::ScanReplays(folder);
    while (!replay::CollectScanned()) std::this_thread::yield();
    core::Screen().CurrentState = replay::kScreenReplays;
    for (auto _ : state) {
        gfx::ResetDrawOrder();
        shell::DrawFrame();
    }
    state.counters["sessions"] = static_cast<double>(replay::List().sessions.size());
    fs::remove_all(folder);
    shell::ResetClientState();
}
BENCHMARK(BM_ReplayListFrameOf200Sessions)->Unit(benchmark::kMillisecond);

void BM_ScanFolderOf200Sessions(benchmark::State& state) {
    namespace fs = std::filesystem;
    const std::string folder = "bench-scan";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::vector<std::uint8_t> one = SessionFile(1);
    for (int i = 0; i < 200; ++i) {
        std::ofstream(folder + "/2026" + std::to_string(1000 + i) + "-120000-Club.kvr", std::ios::binary)
            .write(reinterpret_cast<const char*>(one.data()), static_cast<std::streamsize>(one.size()));
    }
    for (auto _ : state) {
        state.PauseTiming();
        replay::ResetReplayList();
        state.ResumeTiming();
        replay::ScanReplays(folder);   // the rows at once; the worker reads every file
        state.PauseTiming();
        while (!replay::CollectScanned()) std::this_thread::yield();
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ScanFolderOf200Sessions)->Unit(benchmark::kMillisecond);

}  // namespace
