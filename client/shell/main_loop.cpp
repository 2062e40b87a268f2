// The entry point and main loop.
//
//   RunClient     options, crash dump, StartVideo, the loop, shutdown
//   HandleEvent   the event table, then the text-field routing
//   hover cursor  cached system cursors, the uncovered-Button search
//   RunIteration  rest, events, start-up stage or frame, pacing
//   resting       waiting for an event or the picture's next change while nothing moves
//   PaceFrame     the adaptive delay
//   ReleaseAll    the shutdown order
#include "shell/main_loop.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <limits>
#include <mutex>

#include "gfx/button.h"
#include "gfx/canvas.h"
#include "gfx/catalogue.h"
#include "gfx/draw.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "gfx/window_parts.h"
#include "account/account.h"
#include "core/wake.h"
#include "net/connection.h"
#include "net/inbox.h"
#include "platform/clock.h"
#include "platform/crash_dump.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "files/paths.h"
#include "replay/recorder.h"
#include "shell/replay_here.h"
#include "shell/replay_run.h"
#include "screens/input.h"
#include "screens/panels.h"
#include "screens/text_field.h"
#include "screens/wheel.h"
#include "shell/connection_screens.h"
#include "shell/escape.h"
#include "shell/frame.h"
#include "shell/money_ask_box.h"
#include "shell/options.h"
#include "shell/practice_room.h"
#include "shell/screen_state.h"
#include "shell/settings.h"
#include "shell/settings_panel.h"
#include "shell/wiring.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "table/model.h"

namespace shell {
namespace {

constexpr std::int32_t kTargetFps = 60;            // frames per pacing window the delay aims for
constexpr std::uint64_t kPacingWindowMs = 1000;    // length of one pacing window
constexpr std::uint64_t kMaxSleepMs = 86400000;    // longest single sleep call
constexpr std::int32_t kQuietFramesBeforeRest = 30;   // half a second of frames that changed nothing
constexpr std::uint32_t kMaxRestMs = 1000;         // a resting loop still draws a frame this often
constexpr std::uint64_t kMinFrameNs = 1000000000ull / kTargetFps;   // events never drive frames faster
constexpr std::uint64_t kNsPerMs = 1000000ull;
constexpr const char* kLockFileName = "korvane.lock";            // in the data folder
constexpr const char* kAlreadyRunningTitle = "Korvane is already running";

// ---- hover cursor -------------------------------------------------------------------

// System cursors are created once per kind and kept for the whole run.
std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> g_cursors{};

SDL_Cursor* SystemCursor(int kind) {
    if (kind < 0 || kind >= SDL_NUM_SYSTEM_CURSORS) kind = SDL_SYSTEM_CURSOR_ARROW;
    if (g_cursors[kind] == nullptr) g_cursors[kind] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(kind));
    return g_cursors[kind];
}

// ---- events ---------------------------------------------------------------------------

void OnMouseMotion(const SDL_MouseMotionEvent& m) {
    table::NotePointer(static_cast<float>(m.x), static_cast<float>(m.y));
    if (!core::Screen().InputLock) {
        table::DragState& drag = table::Model().drag;
        if (drag.dragCard.suit != table::kSuitNone) {
            drag.dragX = static_cast<float>(m.x);
            drag.dragY = static_cast<float>(m.y);
        } else {
            SDL_SetCursor(SystemCursor(HoverCursorKind(m.x, m.y)));
        }
    }
    if (core::Screen().CurrentState == core::kScreenSpinWheel) Callouts().swipeMotion(m.x, m.y);
}

void OnMouseDown(const SDL_MouseButtonEvent& b) {
    ShellState& s = Shell();
    // One press at a time: a second press before the left release is not dispatched.
    if (s.PressLatch) return;
    s.PressLatch = true;
    Callouts().dispatchClick(b.x, b.y, 1);
    if (core::Screen().CurrentState == core::kScreenSpinWheel) Callouts().swipePress(b.x, b.y);
}

void OnMouseUp(const SDL_MouseButtonEvent& b) {
    if (b.button != SDL_BUTTON_LEFT) return;
    ShellState& s = Shell();
    Callouts().dispatchClick(b.x, b.y, 0);
    s.PressLatch = false;
    if (core::Screen().CurrentState == core::kScreenSpinWheel) Callouts().swipeRelease(b.x, b.y);
}

void OnKeyDown(const SDL_KeyboardEvent& k) {
    core::ScreenState& s = core::Screen();
    switch (k.keysym.sym) {
        case SDLK_F11:
            ChangeFullscreen(!IsFullscreen());
            break;
        case SDLK_m: {
            // Only where no field takes typing: an "m" typed into a field is a letter.
            const bool typing = SettingsPanel().open ? SettingsPanel().editingServer
                                                     : screens::FirstFieldOf(s.CurrentState) != nullptr;
            if (k.repeat == 0 && !typing) ChangeMute(!gfx::IsMuted());
            break;
        }
        case SDLK_ESCAPE: {
            // Back to the screen this one was opened from: a plain assignment that keeps
            // the fields' texts. The wheel stops when its screen is left, and a form
            // returned to takes typing again. Where there is no such screen (home, the
            // forms of the sign-in, the table, connecting), Escape opens the settings. An open
            // panel of the home screen closes first.
            if (screens::CloseOpenPanel()) break;
            const std::int32_t back = BackScreen(s.CurrentState, s.PreviousState);
            if (back != kNoBackScreen) {
                if (s.CurrentState == core::kScreenSpinWheel) screens::StopWheel();
                s.CurrentState = back;
                screens::KeepTypingTarget();
            } else {
                OpenSettingsPanel();
            }
            break;
        }
        case SDLK_F8:
            // From a signed-in screen with a way back only: not again from the add-eCoins
            // screen itself, which would make it its own previous screen.
            if (net::Account().masterAgentFlag && F8OpensFrom(s.CurrentState)) {
                ChangeScreen(core::kScreenAddECoins);
            }
            break;
        default:
            break;
    }
}

// Keys and typed text go to the fields of the current screen, if it has any.
void RouteToFields(const SDL_Event& event) {
    if (screens::FirstFieldOf(core::Screen().CurrentState) == nullptr) return;
    if (event.type == SDL_TEXTINPUT) {
        Callouts().editField(event.text.text);
        return;
    }
    if (event.type != SDL_KEYDOWN) return;
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            Callouts().editField(nullptr);
            break;
        case SDLK_TAB:
            // To the next input of the form (Shift+Tab: the one before), round the end.
            screens::FocusNextInput((event.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            Callouts().submitFields();
            break;
        default:
            break;
    }
}

// One client per data folder: a second one says so and ends. A lock that cannot be
// taken for another reason (a read-only folder) does not keep the client from running.
bool TakeDataFolder() {
    std::string why;
    if (!files::EnsureDir(files::DataDir(), why)) {
        platform::Log(platform::kLogError, "data folder: %s", why.c_str());
        return true;
    }
    switch (platform::TakeInstanceLock(files::DataPath(kLockFileName), why)) {
        case platform::LockOutcome::Taken: return true;
        case platform::LockOutcome::Failed:
            platform::Log(platform::kLogError, "cannot lock the data folder (%s); going on", why.c_str());
            return true;
        case platform::LockOutcome::HeldElsewhere: break;
    }
    const std::string folder = files::DataDir().empty() ? std::filesystem::current_path().string() : files::DataDir();
    const std::string text = "Korvane is already running with the files in " + folder +
                             ".\nUse the window that is open, or start this one with --data-dir DIR.";
    std::fprintf(stderr, "korvane: %s\n", text.c_str());
    // Started from the menu, there is no terminal to read that: the message shows too.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kAlreadyRunningTitle, text.c_str(), nullptr);
    return false;
}

}  // namespace

namespace {
LoopCallouts RealCallouts() {
    return LoopCallouts{screens::DispatchClick, screens::SwipePress, screens::SwipeMotion,
                        screens::SwipeRelease,  screens::EditField,  screens::SubmitFields};
}
}  // namespace

LoopCallouts& Callouts() {
    static LoopCallouts callouts = RealCallouts();
    return callouts;
}

void ResetCallouts() { Callouts() = RealCallouts(); }

void FreeCursors() {
    for (SDL_Cursor*& c : g_cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
}

int HoverCursorKind(int x, int y) {
    const gfx::Button* b = gfx::FindHoverButton(static_cast<float>(x), static_cast<float>(y));
    return b ? b->cursor : gfx::kCursorArrow;
}

// Pointer positions arrive in window coordinates; every hit test, drag and swipe
// works on the canvas, so they are mapped onto it first.
SDL_Event OnCanvas(const SDL_Event& event) {
    SDL_Event e = event;
    if (e.type == SDL_MOUSEMOTION) {
        const SDL_Point p = gfx::WindowToCanvas(e.motion.x, e.motion.y);
        e.motion.x = p.x;
        e.motion.y = p.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        const SDL_Point p = gfx::WindowToCanvas(e.button.x, e.button.y);
        e.button.x = p.x;
        e.button.y = p.y;
    }
    return e;
}

// Input the player gives: the decorative pulse runs again for a while.
bool IsInput(Uint32 type) {
    switch (type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT: return true;
        default: return false;
    }
}

void HandleEvent(const SDL_Event& windowEvent) {
    // Another thread's wake: it only ends a rest, and the next one may be queued.
    if (windowEvent.type == core::WakeEventType()) {
        core::WakeTaken();
        return;
    }
    if (ReplayHereTakes(windowEvent)) return;
    const SDL_Event event = OnCanvas(windowEvent);
    // Shown, exposed, resized or moved: the window may no longer hold the last frame,
    // so the next one is drawn and shown whole.
    if (event.type == SDL_WINDOWEVENT) gfx::ForgetDrawnFrame();
    if (IsInput(event.type)) WakePulse();
    // The settings panel, while open, and the gear take their input before anything else.
    if (SettingsPanelTakes(event) || ConnectionScreensTake(event) || MoneyAskTakes(event)) {
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) Shell().PressLatch = false;
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
        case SDL_QUIT: Shell().QuitRequested = true; break;
        case SDL_MOUSEMOTION: OnMouseMotion(event.motion); break;
        case SDL_MOUSEBUTTONDOWN: OnMouseDown(event.button); break;
        case SDL_MOUSEBUTTONUP: OnMouseUp(event.button); break;
        case SDL_KEYDOWN: OnKeyDown(event.key); break;
        default: break;
    }
    RouteToFields(event);
}

// ---- resting ----------------------------------------------------------------------------

namespace {

// Waits until an event is queued or ms have passed; on a fake clock the time passes
// on it at once unless an event is queued already.
void WaitForEvent(std::uint32_t ms) {
    if (ms == 0) return;
    if (platform::FakeClockInstalled()) {
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE) platform::SleepMs(ms);
        return;
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

// A resting loop waits for an event, the moment the last frame said its picture
// changes, or kMaxRestMs, whichever comes first; and never draws faster than 60 frames
// a second, however fast events come.
void Rest() {
    ShellState& s = Shell();
    if (!s.Resting) return;
    std::uint32_t wait = kMaxRestMs;
    if (s.RedrawAt) {
        const std::int32_t until = static_cast<std::int32_t>(*s.RedrawAt - platform::TicksMs());
        wait = until <= 0 ? 0 : std::min(wait, static_cast<std::uint32_t>(until));
    }
    WaitForEvent(wait);
    const std::uint64_t since = platform::MonotonicNs() - s.LastFrameNs;
    if (since < kMinFrameNs) {
        platform::SleepMs(static_cast<std::uint32_t>((kMinFrameNs - since + kNsPerMs - 1) / kNsPerMs));
    }
}

// After a frame: a frame that showed something new keeps the loop at its pace; after
// kQuietFramesBeforeRest frames that changed nothing it rests, unless the picture is
// due to change now.
void NoteFrame() {
    ShellState& s = Shell();
    const gfx::LastFrame f = gfx::LastFrameLaid();
    s.RedrawAt = f.redrawAt;
    if (f.changed) {
        s.QuietFrames = 0;
        ++s.PresentedThisSecond;
    } else if (s.QuietFrames < kQuietFramesBeforeRest) {
        ++s.QuietFrames;
    }
    const bool due = s.RedrawAt && static_cast<std::int32_t>(*s.RedrawAt - platform::TicksMs()) <= 0;
    s.Resting = s.QuietFrames >= kQuietFramesBeforeRest && !due;
    if (s.Resting) s.RestedThisSecond = true;
}

// Closes the pacing window when a second has passed: one log line; a slow window
// without a rest shortens the delay by one millisecond.
void EndPacingWindowIfDue() {
    ShellState& s = Shell();
    if (platform::Ticks64() - s.SecondStart < kPacingWindowMs) return;
    platform::Log(platform::kLogInfo, "pacing: %d iterations in the last window, delay %d ms, %d frames presented",
                  s.FramesThisSecond, s.FrameDelayMs, s.PresentedThisSecond);
    if (s.FramesThisSecond < kTargetFps && !s.RestedThisSecond) {
        s.FrameDelayMs -= 1;
        if (s.FrameDelayMs < 0) s.FrameDelayMs = 0;
    }
    s.FramesThisSecond = 0;
    s.PresentedThisSecond = 0;
    s.RestedThisSecond = s.Resting;
    s.SecondStart = platform::Ticks64();
}

}  // namespace

// ---- iteration and pacing ---------------------------------------------------------------

bool RunIteration() {
    KeepPanelTyping();
    Rest();
    // What the network brought since the last look: every handler runs here, on this
    // thread, before the input and the frame that shows it. While a recorded session
    // plays in the window the live session waits: its frames stay queued until then.
    if (!ReplayHereActive()) net::DrainInbox();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);

    ShellState& s = Shell();
    if (!s.SplashReady) {
        SDL_RenderSetViewport(gfx::Renderer(), nullptr);
        if (!StartSplash()) return false;
    }
    s.LastFrameNs = platform::MonotonicNs();
    if (ReplayHereActive()) {
        DrawReplayHere();
    } else if (s.LoadProgress.load() >= 1.0f) {
        DrawFrame();
    } else if (LoadStep() == -1) {
        return false;
    }
    NoteFrame();
    // A replay plays on the wall clock: its frames come due whatever the last one changed.
    if (ReplayHereActive()) s.Resting = false;
    if (s.Resting) {
        // No sleep: the next iteration waits for what ends the rest.
        EndPacingWindowIfDue();
        s.FramesThisSecond += 1;
    } else if (!LocalStagePending()) {
        // The start-up's stages follow each other at once (each has drawn its loading
        // screen): a frame's sleep between them would only make the player wait.
        PaceFrame();
    }
    return true;
}

void PaceFrame() {
    ShellState& s = Shell();
    const std::uint64_t now = platform::Ticks64();
    if (now - s.SecondStart < kPacingWindowMs) {
        // Every frame past the 60th within a window lengthens the delay at once.
        if (s.FramesThisSecond >= kTargetFps) s.FrameDelayMs += 1;
    } else {
        EndPacingWindowIfDue();
    }
    if (s.FrameDelayMs > 0) {
        const std::uint64_t start = platform::MonotonicNs();
        const std::uint64_t span = static_cast<std::uint64_t>(s.FrameDelayMs) * 1000000ull;
        const std::uint64_t target =
            start > std::numeric_limits<std::uint64_t>::max() - span ? std::numeric_limits<std::uint64_t>::max()
                                                                   : start + span;
        for (std::uint64_t t = platform::MonotonicNs(); t < target; t = platform::MonotonicNs()) {
            std::uint64_t ms = (target - t + 999999ull) / 1000000ull;
            if (ms > kMaxSleepMs) ms = kMaxSleepMs;
            // Woken (a new screen, or the start-up is over): the frame that shows it is drawn now.
            if (!platform::SleepMs(static_cast<std::uint32_t>(ms))) break;
        }
    }
    s.FramesThisSecond += 1;
}

// ---- start-up and shutdown -----------------------------------------------------------------

bool StartVideo() {
    gfx::Video& v = gfx::TheVideo();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        platform::Log(platform::kLogError, "SDL could not initialize! SDL Error: %s", SDL_GetError());
        return false;
    }
    // On X the software renderer's window pixels would otherwise go to the screen through
    // an OpenGL texture, uploaded and drawn whole at every present; X's own shared-memory
    // images put only the changed places on the screen. (The environment still wins.)
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    v.window = CreateClientWindow(CurrentSettings());
    if (v.window == nullptr) {
        platform::Log(platform::kLogError, "SDL_CreateWindow failed! SDL Error: %s", SDL_GetError());
        return false;
    }
    // Where OpenGL would be Mesa's software rasteriser, SDL's own software renderer draws
    // the same pictures for less CPU and memory (docs/performance.md). A renderer asked
    // for by name in the environment is left to SDL.
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    if ((named == nullptr || *named == '\0') && gfx::OpenGlDrawsInSoftware(v.window)) {
        platform::Log(platform::kLogInfo, "no direct rendering here: OpenGL would draw in software, so SDL's "
                                          "software renderer draws");
        v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (v.renderer == nullptr) v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_ACCELERATED);
    if (v.renderer == nullptr) {
        // No accelerated renderer on this machine: say why, then draw in software.
        platform::Log(platform::kLogError, "GPU_Init failed! SDL Error: %s", SDL_GetError());
        v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
        if (v.renderer == nullptr) {
            platform::Log(platform::kLogError, "GPU_Init failed! SDL Error: %s", SDL_GetError());
            return false;
        }
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(v.renderer, &info) == 0) platform::Log(platform::kLogInfo, "renderer: %s", info.name);
    // Every frame is drawn on the canvas and scaled into the window; without one (a
    // renderer that cannot draw into textures) the picture stays 1280 x 760 at the top left.
    gfx::CreateCanvas();
    SDL_RenderSetViewport(v.renderer, nullptr);
    if (TTF_Init() == -1) {
        platform::Log(platform::kLogError, "TTF_Init failed! SDL_ttf Error: %s", SDL_GetError());
        return false;
    }
    ShellState& s = Shell();
    s.SecondStart = platform::Ticks64();
    s.FrameDelayMs = 30;
    s.FramesThisSecond = 0;
    return true;
}

void ReleaseAll() {
    // A start-up that ended before its catalogue stage may still be decoding.
    gfx::StopCataloguePrefetch();
    table::ClearHand();
    gfx::Buttons().clear();
    table::ClearTableLists();
    gfx::CloseFonts();
    // Textures belong to the renderer: destroy them before it, and it before the window.
    gfx::FreeSprites();
    gfx::DestroyCanvas();
    gfx::Video& v = gfx::TheVideo();
    if (v.renderer) SDL_DestroyRenderer(v.renderer);
    v.renderer = nullptr;
    if (v.window) SDL_DestroyWindow(v.window);
    v.window = nullptr;
    gfx::FreeSounds();
    screens::FreeTextFields();
    FreeCursors();
}

int RunClient(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "%s\n%s", options.error.c_str(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("korvane %s\n", kVersion);
        return 0;
    }
    platform::SetLogLevel(options.logLevel);
    files::SetLocations(files::ResolveLocations(files::ExecutablePath(), options.dataDir, std::getenv));
    LoadRunSettings(options);
    Options effective = options;
    if (!options.serverGiven) {
        // No address on the command line or in the environment: the settings' one.
        effective.server = CurrentSettings().server;
    }
    ApplyOptions(effective);
    // A replay reads one file and writes nothing: it may run beside the client.
    if (!options.replayFile.empty()) return shell::RunReplay(options.replayFile);
    if (!TakeDataFolder()) return kExitAlreadyRunning;
    replay::SetRecordingEnabled(true);

    platform::InstallCrashDump();
    InstallClientWiring();
    if (!StartVideo()) return -1;

    do {
        if (!RunIteration()) break;
    } while (!Shell().QuitRequested);

    // Wait for the network thread: it must not write to a connection or queue a frame
    // while the state is freed, nor outlive the process's static state.
    net::StopAndJoinNetworkThread();
    CloseReplayHere();
    // The practice room this client started goes with it.
    StopPracticeRoom();
    replay::StopRecording();
    RememberWindow(SavedSettings());
    StoreSettingsIfChanged();
    ReleaseAll();
    TTF_Quit();
    SDL_Quit();
    platform::RestoreCrashDump();
    platform::ReleaseInstanceLock();
    return 0;
}

}  // namespace shell
