// Frames on the software renderer at 1280 x 760, measured against one full-window
// opaque copy (clear, copy, present) in the same run, so that the machine's load
// cancels out of the ratios: the busiest table frame (see tests/support/busy_table.h,
// with the local seat's turn bar running) and the idle screens (connecting, home, sign-in). Every frame is timed in this
// thread's CPU time.
//
// The client draws one screen frame after frame, 60 times a second, while its clock
// runs on (the pulse, the turn bar, the caret); a frame after a screen change is the
// rare one. So each scene is drawn as a run of kRunFrames consecutive frames with the
// clock advancing one frame's time each, and the scenes take turns run after run, so
// a busy moment of the machine falls on all of them alike. The first frame of every
// run (the screen change) is counted apart.
//
// The run is made twice: with the drawing fast paths off (every picture blended as
// it always was) and on. Each prints its table; the counters hold the ratios.
// Run it from a folder that holds the generated res/ (the build folder):
//   cd build && ./bench/bench_table_frame
// KORVANE_BENCH_SHOT=frame.png also writes the busiest table frame to look at.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench_fixture.h"
#include "core/screen.h"
#include "gfx/catalogue.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "account/account.h"
#include "shell/dispatch.h"
#include "platform/clock.h"
#include "screens/notices.h"
#include "shell/frame.h"
#include "shell/reset.h"
#include "shell/screen_state.h"
#include "shell/startup.h"
#include "table/model.h"
#include "tests/support/busy_table.h"

namespace {

constexpr int kRounds = 4;                     // runs of every scene
constexpr int kRunFrames = 200;                // consecutive frames of one scene: 3.2 s of the client's time
constexpr std::uint64_t kFrameMs = 16;         // the clock moves on one frame at 60 a second
constexpr std::uint64_t kStartMs = 1000000;    // where the clock stands at the start of every run
constexpr std::int32_t kTurnMs = 30000;        // the turn running at the busy table
constexpr int kBytesPerPixel = 4;

// Writes the frame drawn last to a PNG, to look at what is measured.
void SaveFrame(const char* path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gfx::Renderer(), &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    IMG_SavePNG(s, path);
    SDL_FreeSurface(s);
}

// An opaque picture of the whole window, copied without blending: the unit of cost.
SDL_Texture* OpaqueWindowPicture() {
    std::vector<Uint8> pixels(static_cast<std::size_t>(gfx::kWindowWidth) * gfx::kWindowHeight * kBytesPerPixel);
    const int pitch = gfx::kWindowWidth * kBytesPerPixel;
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), pitch);
    SDL_Texture* t = SDL_CreateTexture(gfx::Renderer(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                       gfx::kWindowWidth, gfx::kWindowHeight);
    SDL_UpdateTexture(t, nullptr, pixels.data(), pitch);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

// One measured picture: how to put its state back and how to draw it.
struct Scene {
    const char* name;
    std::int32_t screen;             // the screen state drawn; -1 for the plain copy
    std::vector<double> cpu;         // thread CPU per frame, ms, but for each run's first
    std::vector<double> first;       // thread CPU of each run's first frame (the screen change), ms
};

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
};

struct World {
    table::TableModel busy;
    std::vector<screens::Notice> notices;
    SDL_Texture* copy = nullptr;
};

void DrawScene(const Scene& scene, const World& w) {
    // The pulse runs on from frame to frame as in the client (the connecting picture
    // and the hits text pulse).
    if (scene.screen < 0) {
        SDL_SetRenderDrawColor(gfx::Renderer(), 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(gfx::Renderer());
        SDL_RenderCopy(gfx::Renderer(), w.copy, nullptr, nullptr);
        SDL_RenderPresent(gfx::Renderer());
        return;
    }
    table::Model() = w.busy;
    screens::Notices().notices = scene.screen == core::kScreenTable ? w.notices : std::vector<screens::Notice>{};
    core::Screen().CurrentState = scene.screen;
    gfx::ResetDrawOrder();
    shell::DrawFrame();
}

// Draws every scene in turn, a run of kRunFrames frames each, for kRounds rounds and
// prints their table.
void MeasureRun(const World& w, platform::FakeClock& clock, bool fast, benchmark::State& state) {
    gfx::SetFastPaths(fast);
    std::vector<Scene> scenes = {{"one full-window opaque copy", -1, {}, {}},
                                 {"busiest table frame", core::kScreenTable, {}, {}},
                                 {"connecting", core::kScreenConnecting, {}, {}},
                                 {"home", core::kScreenHome, {}, {}},
                                 {"sign-in", core::kScreenMobile, {}, {}}};
    for (Scene& s : scenes) s.cpu.reserve(kRounds * kRunFrames);
    for (int round = 0; round < kRounds; ++round) {
        for (Scene& s : scenes) {
            for (int frame = 0; frame < kRunFrames; ++frame) {
                clock.SetMs(kStartMs + static_cast<std::uint64_t>(frame) * kFrameMs);
                const double c0 = benchfixture::ThreadCpuMs();
                DrawScene(s, w);
                const double spent = benchfixture::ThreadCpuMs() - c0;
                (frame == 0 ? s.first : s.cpu).push_back(spent);
            }
        }
    }
    std::vector<Figures> f(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        f[i].median = benchfixture::Percentile(scenes[i].cpu, 50);
        f[i].p99 = benchfixture::Percentile(scenes[i].cpu, 99);
    }
    const Figures& copy = f[0];
    const char* tag = fast ? "fast paths on" : "fast paths off";
    std::printf("\n%-30s %12s %10s %14s %12s %16s   (%s, thread CPU, %d runs of %d frames)\n", "frame",
                "median ms", "p99 ms", "median / copy", "p99 / copy", "change ms, med", tag, kRounds, kRunFrames);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        std::printf("%-30s %12.3f %10.3f %14.2f %12.2f %16.3f\n", scenes[i].name, f[i].median, f[i].p99,
                    f[i].median / copy.median, f[i].p99 / copy.p99, benchfixture::Percentile(scenes[i].first, 50));
    }
    double idleWorst = 0.0;
    for (std::size_t i = 2; i < scenes.size(); ++i) idleWorst = std::max(idleWorst, f[i].median / copy.median);
    std::printf("%-30s %12s %10s %14.2f\n", "idle screens, worst", "", "", idleWorst);
    std::fflush(stdout);

    const std::string prefix = fast ? "" : "off_";
    state.counters[prefix + "copy_ms"] = copy.median;
    state.counters[prefix + "table_ms"] = f[1].median;
    state.counters[prefix + "table_ratio"] = f[1].median / copy.median;
    state.counters[prefix + "table_p99_ratio"] = f[1].p99 / copy.p99;
    state.counters[prefix + "idle_ratio"] = idleWorst;
}

// A clean client on a fake clock with the build's pictures and font loaded and start-up
// done; false (the benchmark skipped with the reason) when it cannot draw.
bool StartClient(benchmark::State& state, platform::FakeClock& clock) {
    if (!benchfixture::ReadyToDraw(state)) return false;
    clock.SetMs(kStartMs);
    platform::InstallFakeClock(&clock);
    shell::ResetClientState();
    if (!shell::StartSplash() || !gfx::OpenFonts() || !gfx::LoadCatalogue()) {
        state.SkipWithError("the pictures or the font did not load");
        return false;
    }
    shell::Shell().LoadProgress = 1.0f;
    return true;
}

void BM_FramesAgainstOpaqueCopy(benchmark::State& state) {
    static platform::FakeClock clock;
    if (!StartClient(state, clock)) return;
    net::Account().nickname = "Mara";
    net::Account().eCoins = 12.5f;
    busytable::Build();
    clock.SetMs(kStartMs);
    World w;
    w.busy = table::Model();
    // The local seat's turn is running: its bar shrinks a little every frame.
    w.busy.turnSeat = 0;
    w.busy.turnStart = static_cast<std::uint32_t>(kStartMs);
    w.busy.turnDuration = kTurnMs;
    w.notices = screens::Notices().notices;
    if (const char* shot = std::getenv("KORVANE_BENCH_SHOT")) SaveFrame(shot);
    w.copy = OpaqueWindowPicture();

    for (auto _ : state) {
        MeasureRun(w, clock, false, state);
        MeasureRun(w, clock, true, state);
    }
    SDL_DestroyTexture(w.copy);
    shell::ResetClientState();
    platform::InstallFakeClock(nullptr);
}
BENCHMARK(BM_FramesAgainstOpaqueCopy)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// Resident set size of this process in MB.
double ResidentMb() {
    std::ifstream in("/proc/self/statm");
    unsigned long long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Memory over many rounds: each round is the busy table dealt afresh from its packets
// (the set-up resets the table), a notice with a text never seen before (so the
// kept texts are pushed against their bound) and a few drawn frames. The resident
// size after the last round is compared with the one after the first.
void BM_ThousandRoundsMemory(benchmark::State& state) {
    constexpr int kRoundsPlayed = 1000;
    constexpr int kFramesAfterTheDeal = 2;
    static platform::FakeClock clock;
    if (!StartClient(state, clock)) return;
    double afterFirst = 0.0, afterLast = 0.0;
    for (auto _ : state) {
        for (int round = 1; round <= kRoundsPlayed; ++round) {
            busytable::Build(kFramesAfterTheDeal);
            const std::string line = "Round " + std::to_string(round) + " is over";
            screens::PushNotice(1, 0, line);
            for (int f = 0; f < kFramesAfterTheDeal; ++f) {
                gfx::ResetDrawOrder();
                shell::DrawFrame();
            }
            if (round == 1) afterFirst = ResidentMb();
        }
        afterLast = ResidentMb();
    }
    std::printf("\n%-44s %10.1f MB\n%-44s %10.1f MB (%+.1f %%)\n", "resident after the first round", afterFirst,
                "resident after 1000 rounds", afterLast, 100.0 * (afterLast - afterFirst) / afterFirst);
    std::fflush(stdout);
    state.counters["rss_first_mb"] = afterFirst;
    state.counters["rss_last_mb"] = afterLast;
    state.counters["rss_growth_pct"] = 100.0 * (afterLast - afterFirst) / afterFirst;
    shell::ResetClientState();
    platform::InstallFakeClock(nullptr);
}
BENCHMARK(BM_ThousandRoundsMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

}  // namespace
