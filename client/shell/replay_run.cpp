// The replay program and its loop. It loads the client's pictures, fonts and sounds
// through the normal start-up stages (with no network thread), then plays the file:
// each iteration moves the playback on by the wall time that passed, draws the table
// and the bar, and sleeps out the rest of a 60th of a second on the wall clock (the
// client's own clock shows the playback position).
#include "shell/replay_run.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/screen.h"
#include "gfx/canvas.h"
#include "gfx/draw.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "platform/crash_dump.h"
#include "platform/log.h"
#include "replay/bar.h"
#include "replay/player.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "table/table_frame.h"

namespace shell {
// The replay program is the shell's loop around the replay folder's player and bar.
using namespace replay;

namespace {

constexpr std::uint64_t kFrameNs = 1000000000ull / 60;   // one frame at 60 per second
constexpr std::uint64_t kNsPerMs = 1000000ull;
constexpr float kLoadedProgress = 0.85f;                  // every local start-up stage has run
constexpr char kTitlePrefix[] = "Korvane replay: ";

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

// What a replay draws over the table: the emoji floaters and the notices as they came.
// The emoji chooser, its send button and the way out of the table are not drawn: they
// would do nothing here.
void DrawReplayOnTop() {
    screens::DrawEmojiFloaters();
    screens::DrawNotices();
}

// The window takes the bar's strip as well: the canvas's shape at the window's width, or
// as large as the screen's usable area allows.
void FitReplayWindow() {
    SDL_Window* window = gfx::TheVideo().window;
    if (window == nullptr || IsFullscreen()) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Rect usable{};
    if (w <= 0 || SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return;
    // The window manager's frame takes its share of the screen too (0 where none is known).
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const double scale = std::min({static_cast<double>(w) / gfx::kWindowWidth,
                                   static_cast<double>(usable.w - left - right) / gfx::kWindowWidth,
                                   static_cast<double>(usable.h - top - bottom) / kReplayCanvasHeight});
    SDL_SetWindowSize(window, static_cast<int>(std::lround(gfx::kWindowWidth * scale)),
                      static_cast<int>(std::lround(kReplayCanvasHeight * scale)));
}

}  // namespace

std::string ReplayWindowTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return kTitlePrefix + (slash == std::string::npos ? path : path.substr(slash + 1));
}

void DrawReplayFrame(const std::string& message, bool withBar) {
    if (!core::Screen().InputLock) gfx::ResetDrawOrder();
    gfx::BeginFrame();
    gfx::ClearWindow(0, 0, 0);
    SDL_SetRenderDrawBlendMode(gfx::Renderer(), SDL_BLENDMODE_BLEND);
    table::TableOverlays overlays;
    overlays.onTop = &DrawReplayOnTop;
    overlays.playerButtons = false;
    table::DrawTableFrame(overlays);
    AdvancePulse();
    if (withBar) DrawBar(message);
    gfx::PresentFrame();
}

bool HandleReplayEvent(const SDL_Event& windowEvent) {
    const SDL_Event event = OnCanvas(windowEvent);
    switch (event.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            // Shown, exposed, resized, restored: the window may no longer hold the last
            // frame, so the next one is drawn whole.
            gfx::ForgetDrawnFrame();
            break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE: return false;
                // As in the client, for this window only: a replay changes no settings.
                case SDLK_F11: SetFullscreen(!IsFullscreen()); break;
                case SDLK_m:
                    if (event.key.repeat == 0) gfx::SetMuted(!gfx::IsMuted());
                    break;
                default: BarKey(event.key.keysym.sym); break;
            }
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
    // The table's picture with the bar's strip below it.
    gfx::CreateCanvas(kReplayCanvasHeight);
    FitReplayWindow();
    SDL_SetWindowTitle(gfx::TheVideo().window, ReplayWindowTitle(path).c_str());
    int status = 0;
    if (LoadClientResources()) {
        BeginPlayback(std::move(file));
        platform::Log(platform::kLogInfo, "replay: playing %s", path.c_str());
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
