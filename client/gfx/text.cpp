#include "gfx/text.h"

#include <SDL2_rotozoom.h>
#include <SDL_ttf.h>

#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "gfx/backdrop.h"
#include "gfx/draw.h"
#include "gfx/video.h"
#include "platform/log.h"
#include "files/paths.h"

namespace gfx {
namespace {

// A rendered text, kept so that a text drawn again the next frame is not rasterised
// again: the same surface makes the same texture.
struct CachedText {
    std::string key;                  // size, colour, zoom, angle and the text's bytes
    SDL_Surface* surface = nullptr;   // owned
    std::size_t bytes = 0;            // its pixel bytes, counted against the bound
    std::uint64_t tag = 0;            // the content tag of every texture made from it
};

struct TextCache {
    std::list<CachedText> entries;    // most recently used first
    std::unordered_map<std::string, std::list<CachedText>::iterator> index;
    std::size_t bytes = 0;            // pixel bytes held by all entries
};

struct TextState {
    FontTable fonts;      // point size -> open font, filled at start-up
    FontOpener opener;    // how one size is opened; empty = TTF_OpenFont
    TextCache cache;      // rendered texts, bounded by kMaxCachedTexts and kMaxCachedTextBytes
};

TextState& Text() {
    static TextState state;
    return state;
}

void DropOldest(TextCache& c) {
    CachedText& last = c.entries.back();
    c.bytes -= last.bytes;
    SDL_FreeSurface(last.surface);
    c.index.erase(last.key);
    c.entries.pop_back();
}

std::string CacheKey(const char* text, std::int32_t size, SDL_Color colour, float zoomX, float zoomY, float angle) {
    std::string key;
    const std::size_t length = std::strlen(text);
    key.resize(sizeof size + sizeof colour + 3 * sizeof(float) + length);
    char* at = key.data();
    std::memcpy(at, &size, sizeof size);
    at += sizeof size;
    std::memcpy(at, &colour, sizeof colour);
    at += sizeof colour;
    for (float f : {zoomX, zoomY, angle}) {
        std::memcpy(at, &f, sizeof f);
        at += sizeof f;
    }
    std::memcpy(at, text, length);
    return key;
}

// The cached text of this key, now the most recently used; nullptr when none.
const CachedText* FindCached(const std::string& key) {
    TextCache& c = Text().cache;
    auto it = c.index.find(key);
    if (it == c.index.end()) return nullptr;
    c.entries.splice(c.entries.begin(), c.entries, it->second);
    return &*it->second;
}

// Takes the surface into the cache, or frees it when it alone is past the bound.
// Returns its content tag when the cache kept it, else 0.
std::uint64_t Keep(std::string key, SDL_Surface* surface) {
    TextCache& c = Text().cache;
    const std::size_t bytes = static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h);
    if (bytes > kMaxCachedTextBytes / 4) return 0;
    while (!c.entries.empty() && (c.entries.size() >= kMaxCachedTexts || c.bytes + bytes > kMaxCachedTextBytes)) {
        DropOldest(c);
    }
    const std::uint64_t tag = NewTextureTag();
    c.entries.push_front(CachedText{std::move(key), surface, bytes, tag});
    c.index.emplace(c.entries.front().key, c.entries.begin());
    c.bytes += bytes;
    return tag;
}

TTF_Font* OpenOne(const char* path, int size) {
    const FontOpener& opener = Text().opener;
    return opener ? opener(path, size) : TTF_OpenFont(files::ResPath(path).c_str(), size);
}

}  // namespace

FontTable& Fonts() { return Text().fonts; }

void SetFontOpener(FontOpener opener) { Text().opener = std::move(opener); }

void ForgetRenderedTexts() {
    TextCache& c = Text().cache;
    while (!c.entries.empty()) DropOldest(c);
}

std::size_t RenderedTextCount() { return Text().cache.entries.size(); }

bool OpenFonts() {
    ForgetRenderedTexts();
    FontTable& fonts = Fonts();
    for (int size = kFontMinSize; size <= kFontMaxSize; ++size) {
        TTF_Font* font = OpenOne(kFontPath, size);
        if (font == nullptr) {
            platform::Log(platform::kLogError, "TTF_OpenFont failed! SDL_ttf Error: %s", SDL_GetError());
            return false;
        }
        auto [it, inserted] = fonts.emplace(size, font);
        if (!inserted) {
            TTF_CloseFont(it->second);
            it->second = font;
        }
    }
    return true;
}

void CloseFonts() {
    ForgetRenderedTexts();
    FontTable& fonts = Fonts();
    // Fonts hold the library's state: once it has been shut down they are gone with it.
    if (TTF_WasInit()) {
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
    }
    fonts.clear();
}

SDL_Texture* RenderText(const char* text, std::int32_t size, SDL_Color colour, int& width, int& height, float zoomX,
                        float zoomY, float angle) {
    if (text == nullptr || text[0] == '\0') return nullptr;
    auto it = Fonts().find(size);
    if (it == Fonts().end()) return nullptr;

    const bool cached = FastPaths();
    std::string key;
    if (cached) {
        key = CacheKey(text, size, colour, zoomX, zoomY, angle);
        if (const CachedText* kept = FindCached(key)) {
            width = kept->surface->w;
            height = kept->surface->h;
            SDL_Texture* texture = SDL_CreateTextureFromSurface(Renderer(), kept->surface);
            TagTextureAs(texture, kept->tag);
            return texture;
        }
    }

    // Texts are UTF-8 (typed, and the server's): "\xC3\xA9" is one e with an acute
    // accent, not the two glyphs a byte-per-character call would draw.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(it->second, text, colour);
    if (surface == nullptr) return nullptr;
    // The angle turns the text only together with a zoom.
    if (zoomX != 1.0f || zoomY != 1.0f) {
        SDL_Surface* zoomed = rotozoomSurfaceXY(surface, angle, zoomX, zoomY, SMOOTHING_ON);
        SDL_FreeSurface(surface);
        if (zoomed == nullptr) return nullptr;
        surface = zoomed;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(Renderer(), surface);
    width = surface->w;
    height = surface->h;
    const std::uint64_t tag = cached ? Keep(std::move(key), surface) : 0;
    if (tag == 0) SDL_FreeSurface(surface);
    else TagTextureAs(texture, tag);
    return texture;
}

void DrawTextureCentered(SDL_Texture* texture, float x, float y, float width, float height) {
    if (texture == nullptr) return;
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_Rect dst;
    dst.x = static_cast<int>(x - width / 2.0f);
    dst.y = static_cast<int>(y - height / 2.0f);
    dst.w = static_cast<int>(width);
    dst.h = static_cast<int>(height);
    DrawOwnedTexture(texture, dst);
}

}  // namespace gfx
