// Scaling the canvas into a window of another size on the software renderer.
//
// Bilinear filtering worked out in integers from each window pixel's own position, so a
// part of the window computed alone comes out exactly as in the whole: the present puts
// on the window only the parts the frame changed, and every pixel is the one a whole
// scaled frame would give.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace gfx {

class CanvasScaler {
public:
    // Maps a canvas of canvasW x canvasH onto the window rectangle dst (the letterbox).
    void Fit(int canvasW, int canvasH, const SDL_Rect& dst);
    const SDL_Rect& Dst() const { return dst_; }

    // The window pixels whose values read any pixel of canvasRect (empty when none).
    SDL_Rect WindowRectOf(const SDL_Rect& canvasRect) const;

    // The canvas pixels the window pixels of windowRect (inside Dst()) read.
    SDL_Rect SourceOf(const SDL_Rect& windowRect) const;

    // Computes the window pixels of windowRect, opaque ARGB8888, into out (pitch in
    // pixels), from src: the canvas pixels of SourceOf(windowRect), ARGB8888, pitch in pixels.
    void Scale(const SDL_Rect& windowRect, const std::uint32_t* src, int srcPitch, std::uint32_t* out,
               int outPitch) const;

private:
    // Where one window column (row) reads: two neighbouring canvas columns (rows) and
    // the weight of the second, out of 256.
    struct Tap {
        int first = 0;
        int second = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> Taps(int from, int to);
    static void Span(const std::vector<Tap>& taps, int lo, int hi, int& first, int& last);

    SDL_Rect dst_{};
    int canvasW_ = 0;
    int canvasH_ = 0;
    std::vector<Tap> columns_;   // by window column, from dst_.x
    std::vector<Tap> rows_;      // by window row, from dst_.y
};

}  // namespace gfx
