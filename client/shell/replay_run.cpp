// The replay program and its loop. It loads the client's pictures, fonts and sounds
// through the normal start-up stages (with no network thread), then plays the file:
// each iteration moves the playback on by the wall time that passed, draws the
// screen and the bar, and sleeps out the rest of a 60th of a second on the wall
// clock (the client's own clock shows the playback position).
#include "shell/replay_run.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <mutex>

#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/canvas.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "net/net_lock.h"
#include "platform/clock.h"
#include "platform/crash_dump.h"
#include "platform/log.h"
#include "replay/bar.h"
#include "replay/player.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "shell/settings_panel.h"
#include "shell/screen_state.h"
#include "shell/startup.h"

namespace shell {
// The replay program is the shell's loop around the replay folder's player and bar.
using namespace replay;

namespace {

constexpr std::uint64_t kFrameNs = 1000000000ull / 60;   // one frame at 60 per second
constexpr std::uint64_t kNsPerMs = 1000000ull;
constexpr float kLoadedProgress = 0.85f;                  // every local start-up stage has run

void NoNetwork() {}

bool LoadClientResources() {
    SetNetworkStarter(NoNetwork);
    ShellState& s = Shell();
    while (s.LoadProgress.load() < kLoadedProgress) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
        }
        if (!s.SplashReady && !StartSplash()) return false;
        if (LoadStep() == -1) return false;
    }
    return true;
}

}  // namespace

void DrawReplayFrame(const std::string& message, bool withBar) {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    if (!core::Screen().InputLock) gfx::ResetDrawOrder();
    // As the live frame draws it (the canvas, the composed backdrops, the gear), then the bar.
    gfx::BeginFrame();
    gfx::ClearWindow(0, 0, 0);
    SDL_SetRenderDrawBlendMode(gfx::Renderer(), SDL_BLENDMODE_BLEND);
    DrawScreen(core::Screen().CurrentState);
    DrawSettingsOverlay();
    AdvancePulse();
    if (withBar) DrawBar(message);
    gfx::PresentFrame();
}

bool HandleReplayEvent(const SDL_Event& windowEvent) {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    const SDL_Event event = OnCanvas(windowEvent);
    switch (event.type) {
        case SDL_QUIT: return false;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) return false;
            BarKey(event.key.keysym.sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) BarPointer(event.button.x, event.button.y, true, false);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) BarPointer(event.button.x, event.button.y, false, false);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK) BarPointer(event.motion.x, event.motion.y, true, true);
            break;
        default: break;
    }
    return true;
}

int RunReplay(const std::string& path) {
    ReplayFile file = ReadReplayFile(path);
    if (!file.message.empty()) {
        std::fprintf(stderr, "%s\n", file.message.c_str());
        platform::Log(platform::kLogError, "replay: %s", file.message.c_str());
    }
    if (!file.hasHeader) return 1;
    const std::string message = file.message;

    platform::InstallCrashDump();
    if (!StartVideo()) return -1;
    int status = 0;
    if (LoadClientResources()) {
        BeginPlayback(std::move(file));
        bool running = true;
        std::uint64_t last = platform::WallMonotonicNs();
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) running = HandleReplayEvent(e) && running;
            const std::uint64_t now = platform::WallMonotonicNs();
            Advance(static_cast<double>(now - last) / static_cast<double>(kNsPerMs));
            last = now;
            DrawReplayFrame(message);
            const std::uint64_t spent = platform::WallMonotonicNs() - now;
            if (spent < kFrameNs) platform::WallSleepMs(static_cast<std::uint32_t>((kFrameNs - spent) / kNsPerMs));
        }
        EndPlayback();
    } else {
        status = 1;
    }
    ReleaseAll();
    TTF_Quit();
    SDL_Quit();
    platform::RestoreCrashDump();
    return status;
}

}  // namespace shell
