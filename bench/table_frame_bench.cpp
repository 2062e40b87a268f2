// The busiest table frame on the software renderer at 1280 x 760: a 14-card hand
// with a group, three discard piles, six melds (the side seats' still turning), a
// card in flight, three notices, a fight label and the round result panel. The
// table is put back to the same state before every frame (outside the timing), so
// every frame draws the same work; the clock is frozen so nothing expires.
//
// Reports the median and the 99th percentile of the frame time in milliseconds.
// Run it from a folder that holds the generated res/ (the build folder):
//   cd build && ./bench/bench_table_frame
// KORVANE_BENCH_SHOT=frame.png also writes the measured frame to look at.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "core/screen.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "shell/dispatch.h"
#include "net/net_lock.h"
#include "platform/clock.h"
#include "screens/notices.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "shell/reset.h"
#include "table/model.h"
#include "wire/frame.h"

namespace {

using core::Card;

constexpr std::uint8_t kLobby = 0xF1;
constexpr std::uint8_t kSignal = 0xF2;
constexpr std::uint8_t kPlay = 0xF3;
constexpr int kFrames = 3000;
constexpr std::uint64_t kStartMs = 1000000;

// A received frame: header written, fields put at absolute offsets, then dispatched.
class Packet {
public:
    Packet(std::uint8_t opcode, std::uint8_t sub, std::size_t length)
        : opcode_(opcode), bytes_(length), w_(wire::FrameKind::Short, opcode, sub, bytes_.data(), bytes_.size()) {}
    Packet& U8(std::size_t at, std::uint8_t v) {
        w_.U8(at, v);
        return *this;
    }
    Packet& U32(std::size_t at, std::uint32_t v) {
        w_.U32(at, v);
        return *this;
    }
    Packet& Cards(std::size_t at, std::initializer_list<Card> cards) {
        for (const Card& c : cards) {
            w_.U8(at++, c.suit);
            w_.U8(at++, c.rank);
        }
        return *this;
    }
    Packet& Text(std::size_t at, const char* text) {
        w_.Text(at, bytes_.size() - at, text);
        return *this;
    }
    void Send() { net::DispatchPacket(opcode_, bytes_.data(), bytes_.size()); }

private:
    std::uint8_t opcode_;
    std::vector<std::uint8_t> bytes_;
    wire::FrameWriter w_;
};

// Writes the frame drawn last to a PNG, to look at what is measured.
void SaveFrame(const char* path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gfx::Renderer(), &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    IMG_SavePNG(s, path);
    SDL_FreeSurface(s);
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The value below which pct per cent of the sorted samples lie.
double Percentile(const std::vector<double>& sorted, std::size_t pct) {
    return sorted[std::min(sorted.size() - 1, sorted.size() * pct / 100)];
}

bool VideoUp() {
    static const bool up = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return shell::StartVideo();
    }();
    return up;
}

void Meld(std::uint8_t id, std::uint8_t seat, std::initializer_list<Card> cards, bool atOnce) {
    Packet p(kPlay, 0x03, 12 + 2 * cards.size());
    p.U8(7, id).U8(8, seat).U8(9, atOnce ? 1 : 0).U8(10, static_cast<std::uint8_t>(cards.size())).Cards(12, cards).Send();
}

void Discard(std::uint8_t seat, Card c) { Packet(kPlay, 0x01, 11).U8(7, seat).Cards(9, {c}).Send(); }

void Name(std::uint8_t seat, const char* name) { Packet(kLobby, 0x03, 24).U8(7, seat).Text(8, name).Send(); }

// The busy table, built from the packets a server sends.
void BuildBusyTable(platform::FakeClock& clock) {
    Packet(kSignal, 0x06, 11).U8(7, 1).U8(8, 0).Send();   // set-up, seat 0
    core::Screen().CurrentState = core::kScreenTable;
    Name(0, "Ana");
    Name(1, "Ben");
    Name(2, "Cy");
    Packet(kSignal, 0x05, 10).U8(7, 1).U8(8, 1).U8(9, 1).Send();
    // The hand: 13 dealt, one drawn; then three of them grouped.
    Packet hand(kLobby, 0x00, 35);
    hand.U8(8, 13);
    for (int i = 0; i < 13; ++i) hand.U8(9 + i, 1 + i % 4).U8(22 + i, 1 + i);
    hand.Send();
    table::Model().hand.push_back(Card{5, 1});
    Packet group(kPlay, 0x05, 22);
    group.U32(8, 40).U8(12, 0).U8(13, 3).Cards(16, {{1, 1}, {2, 2}, {3, 3}}).Send();
    table::Model().hand.insert(table::Model().hand.end(), {Card{2, 1}, Card{3, 2}, Card{5, 2}});   // 14 in the row
    // Three piles of three.
    for (std::uint8_t seat = 0; seat < 3; ++seat) {
        for (std::uint8_t k = 0; k < 3; ++k) Discard(seat, Card{static_cast<std::uint8_t>(1 + k), static_cast<std::uint8_t>(8 + seat)});
    }
    // Six melds, two per seat, laid in place; the side seats' cards still turning.
    Meld(1, 0, {{4, 1}, {4, 2}, {4, 3}}, true);
    Meld(2, 0, {{4, 4}, {4, 5}, {4, 6}, {4, 7}}, true);
    Meld(3, 1, {{1, 11}, {2, 11}, {3, 11}}, true);
    Meld(4, 1, {{1, 12}, {2, 12}, {3, 12}}, true);
    Meld(5, 2, {{1, 13}, {2, 13}, {3, 13}}, true);
    Meld(6, 2, {{4, 11}, {4, 12}, {4, 13}}, true);
    // A card in flight to the right seat.
    Packet(kPlay, 0x00, 11).U8(7, 1).U8(8, 0).Send();
    // Notices, a fight label and the result panel.
    screens::PushNotice(1, 0, "Ben discarded the nine of clubs");
    screens::PushNotice(1, 0, "Cy is thinking");
    screens::PushNotice(0, 8, "Your turn");
    Packet(kPlay, 0x07, 8).U8(7, 2).Send();
    Packet result(kSignal, 0x08, 72);
    result.U8(7, 2).U32(8, 3);
    for (int s = 0; s < 3; ++s) result.U8(12 + 20 * s, static_cast<std::uint8_t>(4 - s));
    result.Send();
    // A few frames so the fight label is flying and the turning is under way.
    for (int i = 0; i < 8; ++i) {
        gfx::ResetDrawOrder();
        shell::DrawFrame();
    }
    clock.SetMs(kStartMs);
}

void BM_BusiestTableFrame(benchmark::State& state) {
    if (!std::filesystem::exists("res/images")) {
        state.SkipWithError("run from a folder that holds the generated res/");
        return;
    }
    if (!VideoUp()) {
        state.SkipWithError("no headless window");
        return;
    }
    static platform::FakeClock clock;
    clock.SetMs(kStartMs);
    platform::InstallFakeClock(&clock);
    shell::ResetClientState();
    if (!gfx::OpenFonts() || !gfx::LoadCatalogue()) {
        state.SkipWithError("the pictures or the font did not load");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    BuildBusyTable(clock);
    const table::TableModel busy = table::Model();
    if (const char* shot = std::getenv("KORVANE_BENCH_SHOT")) SaveFrame(shot);
    const std::vector<screens::Notice> notices = screens::Notices().notices;

    std::vector<double> ms;      // wall time per frame
    std::vector<double> cpu;     // this thread's CPU time per frame (the machine may be shared)
    ms.reserve(kFrames);
    cpu.reserve(kFrames);
    for (auto _ : state) {
        state.PauseTiming();
        table::Model() = busy;
        screens::Notices().notices = notices;
        gfx::ResetDrawOrder();
        state.ResumeTiming();
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        shell::DrawFrame();
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back(ThreadCpuMs() - c0);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = Percentile(ms, 50);
        state.counters["p90_ms"] = Percentile(ms, 90);
        state.counters["p99_ms"] = Percentile(ms, 99);
        state.counters["max_ms"] = ms.back();
        state.counters["cpu_median_ms"] = Percentile(cpu, 50);
        state.counters["cpu_p99_ms"] = Percentile(cpu, 99);
    }
    platform::InstallFakeClock(nullptr);
}
BENCHMARK(BM_BusiestTableFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
