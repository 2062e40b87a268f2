/*
 * Draws the application icon on a supersampled canvas: a rounded tile filled with a gold gradient,
 * an inner rounded rectangle inset by the rim and filled with a radial felt gradient, then two
 * cards turned opposite ways. Card turns each face corner about its centre before shading and
 * filling it, and MakeAppIcon returns the surface Finish produces.
 */
#include "app_icon.h"

#include "canvas.h"
#include "shapes.h"

namespace assetgen {
namespace {

constexpr int kSupersample = 4;

// One card of the icon: white face with a suit in the middle, turned by angle.
void Card(Canvas& c, float s, float cx, float cy, float angleDeg, int suit) {
  const float w = s * 0.36f, h = s * 0.50f;
  const float rad = angleDeg * 3.14159265f / 180.0f;
  const float cs = SDL_cosf(rad), sn = SDL_sinf(rad);
  // Turns a card-local offset (x, y) by the angle and moves it to (cx, cy), so the face stays a
  // true rectangle at any tilt.
  auto at = [&](float x, float y) { return Vec2{cx + x * cs - y * sn, cy + x * sn + y * cs}; };
  const std::vector<Vec2> face = {at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)};
  c.Poly(face);
  c.Shadow({0, 0, 0, 140}, s * 0.02f, s * 0.01f, s * 0.02f);
  c.Fill(kWhite);
  DrawSuit(c, suit, cx, cy, s * 0.2f);
}

}  // namespace

const char* AppIconPathFormat() { return "res/icons/korvane-%d.png"; }

SDL_Surface* MakeAppIcon(int size) {
  const float s = static_cast<float>(size);
  Canvas c(size, size, kSupersample);
  const float inset = s * 0.04f;
  const float radius = s * 0.2f;
  c.RoundRectExact(inset, inset, s - 2 * inset, s - 2 * inset, radius);
  c.Fill(Gold(inset, s - inset));
  const float rim = s * 0.06f;
  c.RoundRectExact(inset + rim, inset + rim, s - 2 * (inset + rim), s - 2 * (inset + rim), radius - rim);
  c.Fill(Radial(s / 2, s / 2, s * 0.6f, kFeltCentre, kFeltEdge));
  Card(c, s, s * 0.42f, s * 0.52f, -14.0f, kSpades);
  Card(c, s, s * 0.58f, s * 0.50f, 12.0f, kDiamonds);
  return c.Finish();
}

}  // namespace assetgen
