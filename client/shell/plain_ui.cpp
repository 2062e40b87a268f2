/*
 * Small helpers for panels drawn with rounded boxes and text. DrawFrame passes gfx::DrawShape a
 * drawing lambda together with a ShapeKey built from every value that lambda uses. DrawPanelButton
 * combines DrawFrame with centred text. Inside is the hit test that matches the area DrawFrame
 * covers.
 */
#include "shell/plain_ui.h"

#include <SDL2_gfxPrimitives.h>

#include "gfx/draw.h"
#include "gfx/text.h"
#include "gfx/video.h"

namespace shell {
namespace {

// Folds a colour's four channels into one int, so the key carries one number per colour.
int Packed(SDL_Color c) { return (c.r << 24) | (c.g << 16) | (c.b << 8) | c.a; }

}  // namespace

std::string ShapeKey(const char* kind, std::initializer_list<int> values) {
    std::string key = kind;
    // ShapeKey("frame", {1, 2, 3}) yields "frame 1 2 3".
    for (int v : values) key += ' ' + std::to_string(v);
    return key;
}

void DrawFrame(const SDL_Rect& r, SDL_Color fill, SDL_Color rim, int radius) {
    gfx::DrawShape(r, ShapeKey("frame", {r.x, r.y, r.w, r.h, radius, Packed(fill), Packed(rim)}), [=] {
        SDL_Renderer* ren = gfx::Renderer();
        // The gfx primitives take inclusive end points, so x + w - 1 keeps the shape within r's w
        // by h pixels. The fill is drawn before the rim so the rim stays visible on top.
        roundedBoxRGBA(ren, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, radius, fill.r, fill.g, fill.b, fill.a);
        roundedRectangleRGBA(ren, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, radius, rim.r, rim.g, rim.b, rim.a);
    });
}

void DrawTextCentred(const std::string& text, int size, SDL_Color colour, float cx, float cy) {
    gfx::DrawText(text, size, colour, cx, cy);
}

void DrawTextLeft(const std::string& text, int size, SDL_Color colour, int x, float cy) {
    gfx::DrawText(text, size, colour, static_cast<float>(x), cy, gfx::TextAlign::Left);
}

void DrawPanelButton(const SDL_Rect& r, const std::string& label, bool on) {
    DrawFrame(r, on ? kPanelButtonOn : kPanelButton, kPanelRim, 8);
    DrawTextCentred(label, kPanelLabelSize, kPanelText, r.x + r.w / 2.0f, r.y + r.h / 2.0f);
}

// Half-open bounds: for r {10, 10, 200, 50}, x = 209 is inside and x = 210 is not.
bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace shell
