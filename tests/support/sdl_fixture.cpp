/*
 * Keeps a hidden SDL window and renderer in gfx::TheVideo() for drawing tests. The fixture builds
 * them, with a fake clock and reset client state, and tears them down in reverse order.
 * UseRenderer can swap in another driver's renderer on the same window. The free helpers make
 * sprites, read RGBA pixels back through gfx::Renderer(), save PNGs and build input events.
 */
#include "sdl_fixture.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>
#include <filesystem>

#include "gfx/canvas.h"
#include "gfx/video.h"
#include "shell/reset.h"

namespace testsupport {

void HeadlessSdl::SetUp() {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // TTF may still be up from an earlier test, so it is initialised only when it is not.
    if (!TTF_WasInit()) TTF_Init();
    gfx::Video& v = gfx::TheVideo();
    v.window = SDL_CreateWindow("test", 0, 0, gfx::kWindowWidth, gfx::kWindowHeight, SDL_WINDOW_HIDDEN);
    // A failed ASSERT ends SetUp early; gtest then skips the test body but still runs TearDown,
    // which copes with null handles.
    ASSERT_NE(v.window, nullptr) << SDL_GetError();
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(v.renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_BLEND);
    // The fixture's clock is installed before the state reset, and TearDown resets the state again
    // before removing the clock.
    platform::InstallFakeClock(&clock);
    shell::ResetClientState();
}

void HeadlessSdl::TearDown() {
    shell::ResetClientState();
    platform::InstallFakeClock(nullptr);
    gfx::Video& v = gfx::TheVideo();
    if (v.renderer) SDL_DestroyRenderer(v.renderer);
    if (v.window) SDL_DestroyWindow(v.window);
    // Clearing the global leaves no stale handles for the next test's SetUp.
    v = gfx::Video{};
    SDL_Quit();
}

std::vector<std::string> RenderDriverNames() {
    std::vector<std::string> names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        // Drivers whose info cannot be read are left out of the list.
        if (SDL_GetRenderDriverInfo(i, &info) == 0) names.emplace_back(info.name);
    }
    return names;
}

bool UseRenderer(const std::string& name, std::string& error) {
    gfx::Video& v = gfx::TheVideo();
    int index = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        // There is no break, so when two drivers share a name the last one wins.
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) index = i;
    }
    if (index < 0) {
        error = "no render driver " + name;
        return false;
    }
    // The canvas is destroyed before the renderer it was made with.
    gfx::DestroyCanvas();
    if (v.renderer) SDL_DestroyRenderer(v.renderer);
    v.renderer = SDL_CreateRenderer(v.window, index, 0);
    if (v.renderer == nullptr) {
        error = "renderer " + name + " cannot start with video driver " + SDL_GetCurrentVideoDriver() + ": " +
                SDL_GetError();
        // Falls back to a software renderer so the fixture still has one to draw with and to tear
        // down.
        v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
        return false;
    }
    SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(v.renderer, &info);
    // Only a renderer without the software flag needs the canvas. If the canvas fails, the new
    // renderer stays installed but the call reports false.
    if ((info.flags & SDL_RENDERER_SOFTWARE) == 0 && !gfx::CreateCanvas()) {
        error = "renderer " + name + " cannot draw into a texture";
        return false;
    }
    return true;
}

gfx::Sprite* MakeSolidSprite(std::int32_t id, int w, int h, SDL_Color colour) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The surface is RGBA32, so the mapped fill colour is laid out in memory as r, g, b, a.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a));
    auto sprite = std::make_unique<gfx::Sprite>();
    sprite->texture = SDL_CreateTextureFromSurface(gfx::Renderer(), surface);
    sprite->width = static_cast<float>(w);
    sprite->height = static_cast<float>(h);
    // The texture now holds its own copy of the pixels, so the surface is freed. Ownership of the
    // sprite passes to RegisterSprite, whose pointer is returned.
    SDL_FreeSurface(surface);
    return gfx::RegisterSprite(id, std::move(sprite));
}

SDL_Color ReadPixel(int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(gfx::Renderer(), &r, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_Color c;
    // RGBA32 is SDL's byte-order format, so the four bytes map straight onto SDL_Color's r, g, b,
    // a.
    std::memcpy(&c, &pixel, 4);
    return c;
}

std::vector<SDL_Color> ReadRect(const SDL_Rect& r) {
    std::vector<SDL_Color> out(static_cast<std::size_t>(r.w * r.h));
    // The pitch is r.w * 4 bytes, one RGBA32 pixel per colour, so the rows land back to back in
    // the vector.
    SDL_RenderReadPixels(gfx::Renderer(), &r, SDL_PIXELFORMAT_RGBA32, out.data(), r.w * 4);
    return out;
}

int CountPixels(const SDL_Rect& r, const std::function<bool(SDL_Color)>& pick) {
    int n = 0;
    for (SDL_Color c : ReadRect(r)) n += pick(c) ? 1 : 0;
    return n;
}

std::string SaveScreenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVANE_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".png")).string();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gfx::Renderer(), &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // A null rectangle reads the whole output, which is written straight into the surface at its
    // own pitch.
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

SDL_Event MouseEvent(Uint32 type, int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    // Motion events carry only a position; every other type is filled in as a button event.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
    }
    return e;
}

SDL_Event KeyEvent(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event TextEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event is zeroed and at most size - 1 bytes are copied, so the text stays terminated;
    // longer text is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

}  // namespace testsupport
