#include "gfx/text.h"

#include <SDL2_rotozoom.h>
#include <SDL_ttf.h>

#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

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
    std::size_t bytes = 0;            // its pixel bytes (twice once it has a texture), counted against the bound
    std::uint64_t tag = 0;            // the content tag of every texture made from it
    SDL_Texture* texture = nullptr;   // DrawText's own texture of it, made at its first draw
    SDL_Renderer* owner = nullptr;    // the renderer that texture belongs to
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

std::size_t SurfaceBytes(const SDL_Surface* surface) {
    return static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h);
}

void DropOldest(TextCache& c) {
    CachedText& last = c.entries.back();
    c.bytes -= last.bytes;
    if (last.texture != nullptr) {
        // A kept draw of this frame may still use it. A texture of a renderer that is
        // gone went with it.
        FlushDraws();
        if (last.owner == Renderer()) SDL_DestroyTexture(last.texture);
    }
    SDL_FreeSurface(last.surface);
    c.index.erase(last.key);
    c.entries.pop_back();
}

// The text up to its first NUL, as the C string it is rendered from.
std::string_view Bytes(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string CacheKey(std::string_view text, std::int32_t size, SDL_Color colour, float zoomX, float zoomY,
                     float angle) {
    std::string key;
    key.resize(sizeof size + sizeof colour + 3 * sizeof(float) + text.size());
    char* at = key.data();
    std::memcpy(at, &size, sizeof size);
    at += sizeof size;
    std::memcpy(at, &colour, sizeof colour);
    at += sizeof colour;
    for (float f : {zoomX, zoomY, angle}) {
        std::memcpy(at, &f, sizeof f);
        at += sizeof f;
    }
    std::memcpy(at, text.data(), text.size());
    return key;
}

// The cached text of this key, now the most recently used; nullptr when none.
CachedText* FindCached(const std::string& key) {
    TextCache& c = Text().cache;
    auto it = c.index.find(key);
    if (it == c.index.end()) return nullptr;
    c.entries.splice(c.entries.begin(), c.entries, it->second);
    return &*it->second;
}

// Takes the surface into the cache, or leaves it to the caller when it alone is past
// the bound. Returns the entry, or nullptr when the cache did not keep it.
CachedText* Keep(std::string key, SDL_Surface* surface) {
    TextCache& c = Text().cache;
    const std::size_t bytes = SurfaceBytes(surface);
    if (bytes > kMaxCachedTextBytes / 4) return nullptr;
    while (!c.entries.empty() && (c.entries.size() >= kMaxCachedTexts || c.bytes + bytes > kMaxCachedTextBytes)) {
        DropOldest(c);
    }
    c.entries.push_front(CachedText{std::move(key), surface, bytes, NewTextureTag(), nullptr, nullptr});
    c.index.emplace(c.entries.front().key, c.entries.begin());
    c.bytes += bytes;
    return &c.entries.front();
}

// Rasterises text with the font of that size (zoomed and turned when a zoom is given);
// nullptr when it cannot.
SDL_Surface* Rasterise(std::string_view text, std::int32_t size, SDL_Color colour, float zoomX, float zoomY,
                       float angle) {
    auto it = Fonts().find(size);
    if (it == Fonts().end()) return nullptr;
    // Texts are UTF-8 (typed, and the server's): "\xC3\xA9" is one e with an acute
    // accent, not the two glyphs a byte-per-character call would draw.
    const std::string terminated(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(it->second, terminated.c_str(), colour);
    if (surface == nullptr) return nullptr;
    // The angle turns the text only together with a zoom.
    if (zoomX != 1.0f || zoomY != 1.0f) {
        SDL_Surface* zoomed = rotozoomSurfaceXY(surface, angle, zoomX, zoomY, SMOOTHING_ON);
        SDL_FreeSurface(surface);
        surface = zoomed;
    }
    return surface;
}

// The kept text, rendered now when it is not kept yet; nullptr when it cannot be
// rendered or kept (fast paths off, past the bound).
CachedText* KeptText(std::string_view text, std::int32_t size, SDL_Color colour) {
    if (!FastPaths() || text.empty()) return nullptr;
    std::string key = CacheKey(text, size, colour, 1.0f, 1.0f, 0.0f);
    if (CachedText* kept = FindCached(key)) return kept;
    SDL_Surface* surface = Rasterise(text, size, colour, 1.0f, 1.0f, 0.0f);
    if (surface == nullptr) return nullptr;
    CachedText* kept = Keep(std::move(key), surface);
    if (kept == nullptr) SDL_FreeSurface(surface);
    return kept;
}

// The centre DrawTextureCentered is given for a text of width w placed by align.
float CentreX(float x, int w, TextAlign align) {
    switch (align) {
        case TextAlign::Left: return x + w / 2.0f;
        case TextAlign::Right: return x - w / 2.0f;
        case TextAlign::Centre: break;
    }
    return x;
}

// DrawTextureCentered's rectangle, truncated part by part.
SDL_Rect CentredRect(float x, float y, float width, float height) {
    SDL_Rect dst;
    dst.x = static_cast<int>(x - width / 2.0f);
    dst.y = static_cast<int>(y - height / 2.0f);
    dst.w = static_cast<int>(width);
    dst.h = static_cast<int>(height);
    return dst;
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
    if (Fonts().find(size) == Fonts().end()) return nullptr;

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
    SDL_Surface* surface = Rasterise(text, size, colour, zoomX, zoomY, angle);
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(Renderer(), surface);
    width = surface->w;
    height = surface->h;
    const CachedText* kept = cached ? Keep(std::move(key), surface) : nullptr;
    if (kept == nullptr) SDL_FreeSurface(surface);
    else TagTextureAs(texture, kept->tag);
    return texture;
}

void DrawTextureCentered(SDL_Texture* texture, float x, float y, float width, float height) {
    if (texture == nullptr) return;
    SDL_SetTextureAlphaMod(texture, 255);
    DrawOwnedTexture(texture, CentredRect(x, y, width, height));
}

TextSize DrawText(std::string_view text, std::int32_t size, SDL_Color colour, float x, float y, TextAlign align) {
    text = Bytes(text);
    if (text.empty()) return TextSize{};
    CachedText* kept = KeptText(text, size, colour);
    if (kept == nullptr) {
        // Not kept: a texture for this one draw, as RenderText gives.
        TextSize t;
        SDL_Texture* texture = RenderText(std::string(text).c_str(), size, colour, t.w, t.h);
        if (texture == nullptr) return TextSize{};
        DrawTextureCentered(texture, CentreX(x, t.w, align), y, static_cast<float>(t.w), static_cast<float>(t.h));
        return t;
    }
    const TextSize t{kept->surface->w, kept->surface->h};
    if (kept->texture == nullptr || kept->owner != Renderer()) {
        kept->texture = SDL_CreateTextureFromSurface(Renderer(), kept->surface);
        if (kept->texture == nullptr) return TextSize{};
        kept->owner = Renderer();
        TagTextureAs(kept->texture, kept->tag);
        TextCache& c = Text().cache;
        c.bytes += kept->bytes;
        kept->bytes *= 2;
    }
    SDL_SetTextureAlphaMod(kept->texture, 255);
    DrawTexture(kept->texture, nullptr,
                CentredRect(CentreX(x, t.w, align), y, static_cast<float>(t.w), static_cast<float>(t.h)));
    return t;
}

TextSize MeasureText(std::string_view text, std::int32_t size, SDL_Color colour) {
    text = Bytes(text);
    if (text.empty()) return TextSize{};
    if (const CachedText* kept = KeptText(text, size, colour)) return TextSize{kept->surface->w, kept->surface->h};
    SDL_Surface* surface = Rasterise(text, size, colour, 1.0f, 1.0f, 0.0f);
    if (surface == nullptr) return TextSize{};
    const TextSize t{surface->w, surface->h};
    SDL_FreeSurface(surface);
    return t;
}

}  // namespace gfx
