// The spin wheel and its pointer.
//
// The client reads the colour of the pixel 3 px below the pointer's tip, which
// lies at radius 213 of the 560 px wheel. So the wheel keeps a band of radii
// (kWheelBandInner .. kWheelBandOuter) free of labels, lines, gradients and
// antialiasing: after the picture is drawn, every pixel of that band is set to
// its segment's exact colour.
#include <algorithm>
#include <cmath>

#include "asset_list.h"
#include "pictures.h"
#include "shapes.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float C = kWheelSize / 2.0f;
constexpr float kRimInner = 256, kRimOuter = 279, kFaceR = 255;

Rgba SegmentColor(int i) {
  const WheelSegment& s = kWheelSegmentList[i];
  return {s.r, s.g, s.b, 255};
}

// Segment under a point: angles clockwise from straight up.
int SegmentAt(float x, float y) {
  float a = std::atan2(x - C, -(y - C)) * 180 / kPi;  // 0 at the top, clockwise positive
  if (a < 0) a += 360;
  return std::min(kWheelSegments - 1, int(a / (360.0f / kWheelSegments)));
}

// A point at (dx, dy) from the centre, turned by the segment's angle (degrees
// clockwise), so every symbol stands upright when its segment is at the top.
Vec2 Turned(float cx, float cy, float dx, float dy, float deg) {
  const float t = deg * kPi / 180, cs = std::cos(t), sn = std::sin(t);
  return {cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
}

void DrawSymbol(Canvas& c, WheelSymbol symbol, float x, float y, float deg, Rgba ink) {
  constexpr float S = 24;  // the symbols' half size
  auto poly = [&](std::initializer_list<Vec2> pts) {
    std::vector<Vec2> v;
    for (const Vec2& p : pts) v.push_back(Turned(x, y, p.x, p.y, deg));
    c.Poly(v);
  };
  switch (symbol) {
    case WheelSymbol::Crown:
      poly({{-S, S * 0.6f}, {S, S * 0.6f}, {S, -S * 0.7f}, {S * 0.5f, 0}, {0, -S}, {-S * 0.5f, 0}, {-S, -S * 0.7f}});
      c.Shadow({0, 0, 0, 140}, 2, 0, 1);
      c.Fill(Gold(y - S, y + S));
      return;
    case WheelSymbol::Star: IconStar(c, x, y, S, {0, 0, 0, 0}); break;
    case WheelSymbol::Diamond: poly({{0, -S}, {S * 0.7f, 0}, {0, S}, {-S * 0.7f, 0}}); break;
    case WheelSymbol::Heart:
      c.Disc(Turned(x, y, -S * 0.45f, -S * 0.3f, deg).x, Turned(x, y, -S * 0.45f, -S * 0.3f, deg).y, S * 0.5f);
      c.Disc(Turned(x, y, S * 0.45f, -S * 0.3f, deg).x, Turned(x, y, S * 0.45f, -S * 0.3f, deg).y, S * 0.5f);
      poly({{-S * 0.93f, -S * 0.12f}, {S * 0.93f, -S * 0.12f}, {0, S * 0.95f}});
      break;
    case WheelSymbol::Disc: c.Disc(x, y, S * 0.8f); break;
    case WheelSymbol::Triangle: poly({{0, -S}, {S * 0.9f, S * 0.7f}, {-S * 0.9f, S * 0.7f}}); break;
    case WheelSymbol::Square: poly({{-S * 0.7f, -S * 0.7f}, {S * 0.7f, -S * 0.7f}, {S * 0.7f, S * 0.7f}, {-S * 0.7f, S * 0.7f}}); break;
    case WheelSymbol::Ring: c.Ring(x, y, S * 0.45f, S * 0.85f); break;
  }
  c.Shadow({0, 0, 0, 110}, 1.5f, 0, 1);
  c.Fill(ink);
}

}  // namespace

SDL_Surface* MakeSpinWheel() {
  Canvas c(kWheelSize, kWheelSize, 3);
  // Rim with a drop shadow.
  c.Disc(C, C, kRimOuter);
  c.Shadow({0, 0, 0, 190}, 4, 0, 1);
  c.Fill(Gold(C - kRimOuter, C + kRimOuter));
  c.Ring(C, C, kRimOuter - 2.5f, kRimOuter);
  c.Fill({120, 80, 6, 255});
  c.Ring(C, C, kRimInner - 4, kRimInner + 1);
  c.Fill({70, 40, 4, 255});
  // Segments (their band is made exact below).
  const float seg = 360.0f / kWheelSegments;
  for (int i = 0; i < kWheelSegments; ++i) {
    // Pie angles here are clockwise from +x; segment 0 starts straight up.
    c.Pie(C, C, kFaceR, -90 + i * seg, -90 + (i + 1) * seg);
    Rgba col = SegmentColor(i);
    c.Fill(Radial(C, C, kWheelBandInner - 8, Shade(col, 0.8f), col));  // flat from the band outwards
  }
  // Thin separators between the hub and the band only.
  for (int i = 0; i < kWheelSegments; ++i) {
    float a = (-90 + i * seg) * kPi / 180;
    c.StadiumLine(C + 56 * std::cos(a), C + 56 * std::sin(a), C + (kWheelBandInner - 4) * std::cos(a),
                  C + (kWheelBandInner - 4) * std::sin(a), 2.2f);
  }
  c.Fill({255, 255, 255, 200});
  // Symbols, never amounts: the server draws each spin's prize and its notice says
  // what was won, so the picture must not promise the amount under the pointer.
  for (int i = 0; i < kWheelSegments; ++i) {
    float mid = (i + 0.5f) * seg;  // clockwise from the top
    float a = (mid - 90) * kPi / 180;
    const float r = 126;
    Rgba col = SegmentColor(i);
    float lum = 0.3f * col.r + 0.59f * col.g + 0.11f * col.b;
    const Rgba ink = lum > 150 ? Rgba{60, 36, 6, 255} : Rgba{255, 255, 255, 235};
    DrawSymbol(c, kWheelSegmentList[i].symbol, C + r * std::cos(a), C + r * std::sin(a), mid, ink);
  }
  // Bulbs on the rim, at every segment edge and middle.
  for (int i = 0; i < kWheelSegments * 2; ++i) {
    float a = (-90 + i * seg / 2) * kPi / 180;
    float bx = C + 267.5f * std::cos(a), by = C + 267.5f * std::sin(a);
    c.Disc(bx, by, 6.5f);
    c.Shadow({255, 240, 160, 160}, 3, 0, 0);
    c.Fill(Radial(bx - 1.5f, by - 1.5f, 7, {255, 255, 240, 255}, {250, 190, 40, 255}));
  }
  // Hub.
  c.Disc(C, C, 54);
  c.Shadow({0, 0, 0, 160}, 4, 0, 3);
  c.Fill(Gold(C - 54, C + 54));
  c.Disc(C, C, 44);
  c.Fill(Radial(C - 12, C - 14, 70, {220, 40, 50, 255}, {90, 6, 14, 255}));
  GoldCaption(c, "SPIN", C, C, 26, 76);
  SDL_Surface* s = c.Finish();

  // The exact band.
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = std::hypot(px - C, py - C);
      if (d < kWheelBandInner || d > kWheelBandOuter) continue;
      SetPixel(s, x, y, SegmentColor(SegmentAt(px, py)));
    }
  return s;
}

SDL_Surface* MakeSpinArrow() {
  const float W = kArrowW, H = kArrowH;
  Canvas c(kArrowW, kArrowH, 6);
  const float cx = W / 2, cy = 22, r = 19;
  // Body: a disc that narrows to the tip on the bottom edge.
  auto body = [&](Canvas& cv, float grow) {
    cv.Disc(cx, cy, r + grow);
    // A slightly blunt tip, so that its last row is solid.
    cv.Poly({{cx - (r + grow) * 0.86f, cy + (r + grow) * 0.5f}, {cx + (r + grow) * 0.86f, cy + (r + grow) * 0.5f},
             {cx + 1.6f, H + 0.5f}, {cx - 1.6f, H + 0.5f}});
  };
  body(c, 0);
  c.Shadow({0, 0, 0, 160}, 2, 0, 0);  // only around the sides: the tip row is the image's last row
  c.Fill({90, 56, 4, 255});
  c.Disc(cx, cy, r - 2.2f);
  c.Poly({{cx - (r - 2.2f) * 0.86f, cy + (r - 2.2f) * 0.5f}, {cx + (r - 2.2f) * 0.86f, cy + (r - 2.2f) * 0.5f},
          {cx, H - 4.5f}});
  c.Fill(Gold(0, H));
  c.Disc(cx, cy, 9);
  c.Shadow({0, 0, 0, 120}, 1.5f, 0, 1);
  c.Fill(Radial(cx - 3, cy - 3, 12, {255, 120, 130, 255}, {160, 0, 20, 255}));
  c.Disc(cx - 3, cy - 3, 2.5f);
  c.Fill({255, 255, 255, 200});
  return c.Finish();
}

}  // namespace assetgen
