// From a frame's arrival to the present that shows it, with the main loop at rest: the
// real main loop (shell::RunIteration), the real network thread and packet table, and a
// loopback server of the benchmark's own that sends the client a notice whenever the
// loop has come to rest. Each sample is the wall time from the server's write to the
// end of the first iteration whose frame changed (at rest, nothing else changes one).
// Reports the median and the 99th percentile in milliseconds.
//
// Run it from the build folder (it draws with the generated res/):
//   cd build && ./bench/bench_frame_arrival
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench_fixture.h"
#include "core/screen.h"
#include "gfx/catalogue.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "net/connection.h"
#include "platform/clock.h"
#include "shell/main_loop.h"
#include "shell/reset.h"
#include "shell/screen_state.h"
#include "shell/startup.h"
#include "wire/frame.h"
#include "wire/packets.h"

namespace {

constexpr int kSamples = 60;
constexpr std::uint64_t kWaitNs = 10'000'000'000ull;   // bound of every wait

std::uint64_t NowNs() { return platform::WallMonotonicNs(); }

// A notice frame (F2/00) of the server's, on the top row, with a text of its own.
std::vector<std::uint8_t> NoticeFrame(int n) {
    namespace notice = net::rx::notice;
    std::vector<std::uint8_t> f(48, 0);
    wire::FrameWriter w(wire::FrameKind::Short, net::op::kSignal, notice::kSub, f.data(), f.size());
    const std::string text = "arrival " + std::to_string(n);
    for (std::size_t i = 0; i < text.size(); ++i) f[notice::kText + i] = static_cast<std::uint8_t>(text[i]);
    f[notice::kKind] = 1;
    f[notice::kStyle] = notice::kStyleTop;
    return f;
}

// One listening socket on loopback and the one connection the client makes to it.
struct LoopbackPeer {
    int listenFd = -1;
    std::atomic<int> peer{-1};
    std::uint16_t port = 0;

    bool Open() {
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(listenFd, 4) != 0 ||
            getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            return false;
        }
        port = ntohs(a.sin_port);
        return true;
    }
    void Accept() { peer = accept(listenFd, nullptr, nullptr); }
    ~LoopbackPeer() {
        if (peer >= 0) close(peer);
        if (listenFd >= 0) close(listenFd);
    }
};

// Runs iterations until the loop rests (or the bound passes).
bool RunUntilResting() {
    const std::uint64_t end = NowNs() + kWaitNs;
    while (NowNs() < end) {
        if (!shell::RunIteration()) return false;
        if (shell::Shell().Resting) return true;
    }
    return false;
}

void BM_FrameArrivalToPresentAtRest(benchmark::State& state) {
    if (!benchfixture::ReadyToDraw(state)) return;
    shell::ResetClientState();
    if (!shell::StartSplash() || !gfx::OpenFonts() || !gfx::LoadCatalogue()) {
        state.SkipWithError("the pictures or the font did not load");
        return;
    }
    LoopbackPeer server;
    if (!server.Open()) {
        state.SkipWithError("no loopback socket");
        return;
    }
    net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", server.port};
    std::thread acceptor([&] { server.Accept(); });
    net::StartNetworkThreadJoinable();
    acceptor.join();
    shell::Shell().LoadProgress = 1.0f;
    // The loop's own news (the connection, the login's screen) first; then home, at rest.
    for (int i = 0; i < 30; ++i) shell::RunIteration();
    core::ChangeScreen(core::kScreenHome);

    std::vector<double> samples;
    for (auto _ : state) {
        for (int n = 0; n < kSamples && server.peer >= 0; ++n) {
            if (!RunUntilResting()) break;
            const std::vector<std::uint8_t> frame = NoticeFrame(n);
            const std::uint64_t sent = NowNs();
            if (write(server.peer, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) break;
            const std::uint64_t end = sent + kWaitNs;
            while (NowNs() < end) {
                if (!shell::RunIteration()) break;
                if (gfx::LastFrameLaid().changed) {
                    samples.push_back(static_cast<double>(NowNs() - sent) / 1e6);
                    break;
                }
            }
        }
    }
    net::StopAndJoinNetworkThread();
    shell::ResetClientState();
    if (samples.size() < static_cast<std::size_t>(kSamples)) {
        state.SkipWithError("the loop did not come to rest, or a frame was never shown");
        return;
    }
    state.counters["median_ms"] = benchfixture::Percentile(samples, 50);
    state.counters["p99_ms"] = benchfixture::Percentile(samples, 99);
    state.counters["samples"] = static_cast<double>(samples.size());
}
BENCHMARK(BM_FrameArrivalToPresentAtRest)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
