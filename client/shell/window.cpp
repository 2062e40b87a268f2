#include "shell/window.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "gfx/video.h"
#include "platform/log.h"
#include "files/paths.h"

namespace shell {
namespace {

constexpr char kWindowTitle[] = "Korvane";   // as the menu entry names it
constexpr const char* kIconFile = "res/icons/korvane-64.png";   // drawn by the asset generator, not scrambled

struct WindowState {
    int w = 0, h = 0;          // last windowed size (0 = none seen)
    int x = 0, y = 0;          // last windowed position
    bool placed = false;       // x and y were seen
};

WindowState& Tracked() {
    static WindowState state;
    return state;
}

// Whether a window of w x h at (x, y) keeps its title bar on some display.
bool OnSomeDisplay(int x, int y, int w) {
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayUsableBounds(i, &b) != 0) continue;
        const SDL_Rect titleBar{x, y, w, 1};
        SDL_Rect hit{};
        if (SDL_IntersectRect(&titleBar, &b, &hit)) return true;
    }
    return false;
}

// The window flags the renderer will want. SDL re-creates a window (a new X window)
// when its OpenGL renderer finds the window made without SDL_WINDOW_OPENGL; made with
// the flag, the window the client starts with is the window it keeps.
Uint32 RendererWindowFlags() {
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || info.name == nullptr) continue;
        const bool chosen = (wanted && *wanted) ? SDL_strcasecmp(wanted, info.name) == 0
                                                : (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        if (!chosen) continue;
        return SDL_strncasecmp(info.name, "opengl", 6) == 0 ? SDL_WINDOW_OPENGL : 0;
    }
    return 0;
}

void SetIcon(SDL_Window* window) {
    SDL_Surface* icon = IMG_Load(files::ResPath(kIconFile).c_str());
    if (icon == nullptr) {
        platform::Log(platform::kLogInfo, "window icon: %s", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

WindowSize FitWindow(int usableW, int usableH, float dpi) {
    if (usableW <= 0 || usableH <= 0) return {gfx::kWindowWidth, gfx::kWindowHeight};
    double scale = std::min(static_cast<double>(usableW) / gfx::kWindowWidth,
                            static_cast<double>(usableH) / gfx::kWindowHeight);
    // An ordinary screen never gets more than 1x: a larger window would only blur.
    const double cap = dpi >= kHighDpi ? std::max(1.0, std::floor(static_cast<double>(dpi) / kBaseDpi)) : 1.0;
    scale = std::min(scale, cap);
    WindowSize s;
    // Rounded, but never past the usable area (the limiting side comes out exact).
    s.w = std::min(usableW, static_cast<int>(std::lround(gfx::kWindowWidth * scale)));
    s.h = std::min(usableH, static_cast<int>(std::lround(gfx::kWindowHeight * scale)));
    s.w = std::max(kMinWindowWidth, s.w);
    s.h = std::max(kMinWindowHeight, s.h);
    return s;
}

SDL_Window* CreateClientWindow(const Settings& settings) {
    SDL_Rect usable{0, 0, gfx::kWindowWidth, gfx::kWindowHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = 0.0f;

    WindowSize size = FitWindow(usable.w, usable.h, dpi);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (settings.windowW > 0 && settings.windowH > 0) {
        size.w = std::max(kMinWindowWidth, settings.windowW);
        size.h = std::max(kMinWindowHeight, settings.windowH);
        // A position on a display that is gone would open the window out of sight.
        if (settings.windowPlaced && OnSomeDisplay(settings.windowX, settings.windowY, size.w)) {
            x = settings.windowX;
            y = settings.windowY;
        }
    }
    constexpr Uint32 kFlags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(kWindowTitle, x, y, size.w, size.h, kFlags | RendererWindowFlags());
    // A video driver without OpenGL (the dummy one) refuses the flag: the renderer
    // will not be an OpenGL one there either.
    if (window == nullptr) window = SDL_CreateWindow(kWindowTitle, x, y, size.w, size.h, kFlags);
    if (window == nullptr) return nullptr;
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    SetIcon(window);
    WindowState& t = Tracked();
    t.w = size.w;
    t.h = size.h;
    SDL_GetWindowPosition(window, &t.x, &t.y);
    t.placed = true;
    gfx::TheVideo().window = window;
    if (settings.fullscreen) SetFullscreen(true);
    return window;
}

void SetFullscreen(bool on) {
    SDL_Window* window = gfx::TheVideo().window;
    if (window == nullptr) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        platform::Log(platform::kLogError, "full screen: %s", SDL_GetError());
    }
}

bool IsFullscreen() {
    SDL_Window* window = gfx::TheVideo().window;
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void OnWindowEvent(const SDL_WindowEvent& event) {
    SDL_Window* window = gfx::TheVideo().window;
    if (window == nullptr || SDL_GetWindowID(window) != event.windowID) return;
    // Full screen and maximised sizes are not the window the player chose.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    WindowState& t = Tracked();
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            t.w = event.data1;
            t.h = event.data2;
            break;
        case SDL_WINDOWEVENT_MOVED:
            t.x = event.data1;
            t.y = event.data2;
            t.placed = true;
            break;
        default:
            break;
    }
}

void RememberWindow(Settings& settings) {
    const WindowState& t = Tracked();
    if (t.w <= 0 || t.h <= 0) return;
    // SDL reports where the window's inside is; a new window is placed by where its
    // frame goes (a window manager adds a title bar and borders above and left of
    // the inside). The frame's place is kept, or every start would move the window
    // down and right by the title bar.
    int top = 0, left = 0;
    if (SDL_Window* window = gfx::TheVideo().window) {
        if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    }
    settings.windowW = t.w;
    settings.windowH = t.h;
    settings.windowX = t.x - left;
    settings.windowY = t.y - top;
    settings.windowPlaced = t.placed;
}

void ResetWindowState() { Tracked() = WindowState{}; }

}  // namespace shell
