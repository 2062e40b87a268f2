// Panels drawn with plain shapes and text over whatever the screen drew: the
// settings panel, the connecting screen's trouble box, the signed-in-elsewhere
// screen. They need no sprite and no Button: their owners answer their own hit tests.
#pragma once

#include <SDL.h>

#include <initializer_list>
#include <string>

namespace shell {

inline constexpr SDL_Color kPanelFill{12, 18, 16, 235};
inline constexpr SDL_Color kPanelRim{248, 211, 25, 255};
inline constexpr SDL_Color kPanelText{245, 245, 245, 255};
inline constexpr SDL_Color kPanelDim{170, 170, 170, 255};
inline constexpr SDL_Color kPanelError{235, 80, 70, 255};
inline constexpr SDL_Color kPanelShade{0, 0, 0, 140};
inline constexpr SDL_Color kPanelButton{30, 90, 60, 255};
inline constexpr SDL_Color kPanelButtonOn{40, 140, 80, 255};
inline constexpr int kPanelLabelSize = 20;

// What decides a drawn shape's pixels, as its key (gfx::DrawShape).
std::string ShapeKey(const char* kind, std::initializer_list<int> values);

// A rounded box filled and rimmed.
void DrawFrame(const SDL_Rect& r, SDL_Color fill, SDL_Color rim, int radius);

// One line of text centred on (cx, cy), or starting at x and centred on cy.
void DrawTextCentred(const std::string& text, int size, SDL_Color colour, float cx, float cy);
void DrawTextLeft(const std::string& text, int size, SDL_Color colour, int x, float cy);

// A button: a rounded box with its label centred, brighter when on.
void DrawPanelButton(const SDL_Rect& r, const std::string& label, bool on);

// Whether (x, y) lies in r.
bool Inside(const SDL_Rect& r, int x, int y);

}  // namespace shell
