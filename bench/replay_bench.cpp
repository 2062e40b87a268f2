// Replays: seeking to the last turn of a 30-round session, which rebuilds the table
// from the start of the file; reading such a file; and one frame of the Replays list
// over a folder of 200 sessions (after its one scan), against a 16.7 ms frame.
// Run it from a folder that holds the generated res/ (the build folder):
//   cd build && ./bench/bench_replay
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/screen.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "net/net_lock.h"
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
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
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
        replay::ScanReplays(folder);   // the first scan parses every file
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ScanFolderOf200Sessions)->Unit(benchmark::kMillisecond);

}  // namespace
