// Replays: seeking to the last turn of a 30-round session, which rebuilds the table
// from the start of the file, and reading such a file.
#include <benchmark/benchmark.h>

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

}  // namespace
