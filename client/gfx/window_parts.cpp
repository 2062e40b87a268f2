#include "gfx/window_parts.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>


namespace gfx {
namespace {

// GLX's calls, reached through SDL's GL loader so the client links no GL library.
using QueryExtensionsFn = const char* (*)(Display* display, int screen);
using CurrentDrawableFn = unsigned long (*)();
using CopySubBufferFn = void (*)(Display* display, unsigned long drawable, int x, int y, int w, int h);
using FlushFn = void (*)();

struct Parts {
    SDL_Renderer* checked = nullptr;   // the renderer the look-up below was made for
    bool usable = false;
    Display* display = nullptr;
    CurrentDrawableFn currentDrawable = nullptr;
    CopySubBufferFn copySubBuffer = nullptr;
    FlushFn flush = nullptr;
};

Parts& TheParts() {
    static Parts parts;
    return parts;
}

// Looks the calls up for the window of renderer: only its OpenGL renderer on X, and
// only where GLX offers the copy.
void LookUp(Parts& p, SDL_Renderer* renderer) {
    p = Parts{};
    p.checked = renderer;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_RendererInfo info{};
    if (window == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) return;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return;
    auto query = reinterpret_cast<QueryExtensionsFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    p.currentDrawable = reinterpret_cast<CurrentDrawableFn>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    p.copySubBuffer = reinterpret_cast<CopySubBufferFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    p.flush = reinterpret_cast<FlushFn>(SDL_GL_GetProcAddress("glFlush"));
    if (query == nullptr || p.currentDrawable == nullptr || p.copySubBuffer == nullptr || p.flush == nullptr) return;
    p.display = wm.info.x11.display;
    const char* extensions = query(p.display, DefaultScreen(p.display));
    p.usable = extensions != nullptr && std::strstr(extensions, "GLX_MESA_copy_sub_buffer") != nullptr;
}

using QueryExtensionFn = int (*)(Display* display, const char* name, int* opcode, int* event, int* error);

}  // namespace

bool OpenGlDrawsInSoftware(SDL_Window* window) {
    if (const char* env = std::getenv("LIBGL_ALWAYS_SOFTWARE"); env != nullptr && *env != '\0' && *env != '0') {
        return true;
    }
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return false;
    // SDL has loaded Xlib already; its call is looked up the same way SDL does.
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return false;
    auto query = reinterpret_cast<QueryExtensionFn>(SDL_LoadFunction(xlib, "XQueryExtension"));
    bool software = false;
    if (query != nullptr) {
        int opcode = 0, event = 0, error = 0;
        auto has = [&](const char* name) { return query(wm.info.x11.display, name, &opcode, &event, &error) != 0; };
        const bool direct = has("DRI3") || has("DRI2") || has("NV-GLX");
        software = has("GLX") && !direct;
    }
    SDL_UnloadObject(xlib);
    return software;
}

bool CanShowParts(SDL_Renderer* renderer) {
    if (renderer == nullptr) return false;
    Parts& p = TheParts();
    if (p.checked != renderer) LookUp(p, renderer);
    return p.usable;
}

void ForgetShowParts() { TheParts() = Parts{}; }

bool ShowParts(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects) {
    if (!CanShowParts(renderer)) return false;
    Parts& p = TheParts();
    const unsigned long drawable = p.currentDrawable();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(SDL_RenderGetWindow(renderer), &w, &h);
    if (drawable == 0 || w <= 0 || h <= 0) return false;
    // The draws SDL has queued reach GL first, then GL's commands the back buffer.
    SDL_RenderFlush(renderer);
    p.flush();
    // GLX counts rows from the bottom.
    for (const SDL_Rect& r : rects) p.copySubBuffer(p.display, drawable, r.x, h - r.y - r.h, r.w, r.h);
    return true;
}

}  // namespace gfx
