// Text: one TrueType font at every size from 8 to 100.
//
// A text is rasterised once: the rendered surfaces are kept (fast paths on) by text,
// size, colour, zoom and angle, least recently used out first, so a text drawn again
// the next frame costs a look-up. RenderText still hands each caller a texture of its
// own, made from the kept surface and tagged with its content, so the frame's draw list
// (gfx/draw.h) knows it for the same text; DrawText keeps the texture too and hands out
// nothing, so a text drawn again is not even uploaded again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include <SDL.h>

typedef struct _TTF_Font TTF_Font;

namespace gfx {

inline constexpr int kFontMinSize = 8;     // smallest point size held
inline constexpr int kFontMaxSize = 100;   // largest point size held
inline constexpr const char* kFontPath = "res/Arial.ttf";   // the one font file

// Point size -> the font opened at that size.
using FontTable = std::map<std::int32_t, TTF_Font*>;
FontTable& Fonts();

// Opens res/Arial.ttf at every size into the table; false (and the sizes opened so
// far kept) when one size cannot be opened.
bool OpenFonts();

// Closes every font of the table (shutdown).
void CloseFonts();

// How OpenFonts opens one size (TTF_OpenFont by default). Tests put their own here to
// make one size fail; nullptr puts the default back.
using FontOpener = std::function<TTF_Font*(const char* path, int size)>;
void SetFontOpener(FontOpener opener);

// The kept texts: at most this many entries and pixel bytes (each surface counted once
// more for DrawText's texture of it), least recently used out first.
inline constexpr std::size_t kMaxCachedTexts = 512;
inline constexpr std::size_t kMaxCachedTextBytes = 8u << 20;

// Frees every kept text and its texture (fonts opened or closed, client reset); how
// many are kept.
void ForgetRenderedTexts();
std::size_t RenderedTextCount();

// Renders text (UTF-8) into a new texture the caller owns;
// writes its size. An empty text gives nullptr and leaves width and height alone.
SDL_Texture* RenderText(const char* text, std::int32_t size, SDL_Color colour, int& width, int& height,
                        float zoomX = 1.0f, float zoomY = 1.0f, float angle = 0.0f);

// Draws texture centred at (x, y) with the given size, then destroys it; nullptr is ignored.
void DrawTextureCentered(SDL_Texture* texture, float x, float y, float width, float height);

// Where DrawText puts a text on its line: centred on x, or starting (ending) at x.
enum class TextAlign : std::uint8_t { Centre, Left, Right };

// A rendered text's size in pixels; 0 x 0 for an empty text or one that cannot be rendered.
struct TextSize {
    int w = 0;
    int h = 0;
};

// Draws text (UTF-8) at its size and colour, vertically centred on y and placed on x by
// align, at its rendered size and alpha 255: the same pixels as RenderText followed by
// DrawTextureCentered at the matching centre. Returns the size drawn.
TextSize DrawText(std::string_view text, std::int32_t size, SDL_Color colour, float x, float y,
                  TextAlign align = TextAlign::Centre);

// The size DrawText draws text at, without drawing it (the text is rendered and kept,
// so a draw that follows costs nothing more).
TextSize MeasureText(std::string_view text, std::int32_t size, SDL_Color colour);

}  // namespace gfx
