// The frame's draw list: frames laid only where they changed must be the frames a
// whole drawing makes, whatever was drawn. Each case draws a short series of frames
// twice, with the fast paths on (the list) and off (every draw at once), and
// compares every frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/canvas.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "sdl_fixture.h"

namespace {

constexpr int kW = gfx::kWindowWidth;
constexpr int kH = gfx::kWindowHeight;
constexpr std::int32_t kBack = 1;    // a full-window picture, the backdrop
constexpr std::int32_t kCard = 2;    // a card-sized picture with a soft edge
constexpr int kCardW = 70;
constexpr int kCardH = 98;
constexpr int kFrames = 6;

using Pixels = std::vector<Uint32>;

// The window's pixels after the present (with a canvas, its scaled picture).
Pixels ReadPresented() {
    gfx::CompositeCanvas();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gfx::Renderer(), &w, &h);
    Pixels p(static_cast<std::size_t>(w) * h);
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, p.data(), w * 4);
    gfx::DrawOnCanvas();
    return p;
}

// What the window shows: the pixels of its surface as the last present left them (on
// the software renderer the present writes only the places a frame changed into it).
Pixels ReadShown() {
    SDL_Surface* surface = SDL_GetWindowSurface(gfx::TheVideo().window);
    Pixels p(static_cast<std::size_t>(surface->w) * surface->h);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_ARGB8888, p.data(), surface->w * 4);
    return p;
}

std::size_t DifferentPixels(const Pixels& a, const Pixels& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// A picture whose alpha falls off towards its rim, so blending shows in every pixel.
void MakeSoftSprite(std::int32_t id, int w, int h, SDL_Color c) {
    gfx::Sprite* s = testsupport::MakeSolidSprite(id, w, h, c);
    SDL_Texture* t = SDL_CreateTexture(gfx::Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    std::vector<Uint32> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            const Uint32 a = static_cast<Uint32>(std::min(255, 60 + edge * 20));
            px[static_cast<std::size_t>(y) * w + x] = (a << 24) | (c.r << 16) | (c.g << 8) | c.b;
        }
    }
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto sprite = std::make_unique<gfx::Sprite>(*s);
    sprite->texture = t;
    gfx::RegisterSprite(id, std::move(sprite));
}

// One frame of a case: what it draws at step k.
using FrameDraw = std::function<void(int k)>;

struct DrawListCase {
    const char* name;
    FrameDraw draw;
};

class DrawListTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        MakeSoftSprite(kBack, kW, kH, SDL_Color{20, 120, 60, 255});
        MakeSoftSprite(kCard, kCardW, kCardH, SDL_Color{230, 230, 240, 255});
    }
    void TearDown() override {
        gfx::SetFastPaths(true);
        HeadlessSdl::TearDown();
    }

    static std::vector<Pixels> Play(const FrameDraw& draw, bool fast) {
        gfx::SetFastPaths(fast);
        std::vector<Pixels> frames;
        for (int k = 0; k < kFrames; ++k) {
            gfx::BeginFrame();
            gfx::ClearWindow(0, 0, 0);
            SDL_SetRenderDrawBlendMode(gfx::Renderer(), SDL_BLENDMODE_BLEND);
            draw(k);
            gfx::PresentFrame();
            const Pixels shown = ReadShown();
            frames.push_back(ReadPresented());
            // The window got only the changed parts of the frame: it must show the whole.
            EXPECT_EQ(DifferentPixels(shown, frames.back()), 0u) << "frame " << k << " on the window";
        }
        return frames;
    }

    void ExpectSameBothWays(const FrameDraw& draw) {
        const std::vector<Pixels> slow = Play(draw, false);
        const std::vector<Pixels> fast = Play(draw, true);
        for (int k = 0; k < kFrames; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            EXPECT_EQ(DifferentPixels(slow[k], fast[k]), 0u);
        }
    }
};

void Backdrop() {
    gfx::BeginBackdrop();
    gfx::DrawSprite(kBack, kW / 2.0f, kH / 2.0f, 0, 0, 0, 250);
    gfx::EndBackdrop();
}

TEST_F(DrawListTest, FramesLaidWhereTheyChangedAreTheWholeFrames) {
    const std::vector<DrawListCase> cases = {
        {"a card moves over another",
         [](int k) {
             Backdrop();
             gfx::DrawSprite(kCard, 300, 300, 0, 0, 0, 255);
             gfx::DrawSprite(kCard, 300.0f + 9.0f * k, 310, 0, 0, 0, 255);
         }},
        {"a card turns a little more each frame, under a fill",
         [](int k) {
             Backdrop();
             gfx::DrawSprite(kCard, 600, 300, 0.0f, 0, 0, 0, 255, std::nullopt, 17.0 * k);
             gfx::FillRect(SDL_Rect{560, 280, 90, 20}, SDL_Color{0, 0, 0, 120});
         }},
        {"a card comes and goes between two others",
         [](int k) {
             Backdrop();
             gfx::DrawSprite(kCard, 200, 200, 0, 0, 0, 255);
             if (k % 2 == 1) gfx::DrawSprite(kCard, 230, 220, 0, 0, 0, 200);
             gfx::DrawSprite(kCard, 260, 240, 0, 0, 0, 255);
         }},
        {"alpha pulses under a steady card",
         [](int k) {
             Backdrop();
             gfx::DrawSprite(kCard, 900, 400, 0, 0, 0, static_cast<std::uint8_t>(100 + 30 * k));
             gfx::DrawSprite(kCard, 930, 420, 0, 0, 0, 255);
         }},
        {"a shape with a key moves, a shape without one stays",
         [](int k) {
             Backdrop();
             const SDL_Rect moving{100 + 5 * k, 600, 40, 40};
             gfx::DrawShape(moving, "box " + std::to_string(k), [moving] {
                 SDL_SetRenderDrawColor(gfx::Renderer(), 250, 200, 20, 160);
                 SDL_RenderFillRect(gfx::Renderer(), &moving);
             });
             const SDL_Rect still{400, 600, 40, 40};
             gfx::DrawShape(still, "", [still, k] {
                 SDL_SetRenderDrawColor(gfx::Renderer(), static_cast<Uint8>(40 * k), 0, 200, 255);
                 SDL_RenderFillRect(gfx::Renderer(), &still);
             });
         }},
        {"no backdrop: the clear colour is the base",
         [](int k) {
             gfx::FillRect(SDL_Rect{10 * k, 10, 50, 50}, SDL_Color{200, 10, 10, 128});
             gfx::DrawSprite(kCard, 100, 100, 0, 0, 0, 255);
         }},
        {"the backdrop changes every other frame",
         [](int k) {
             gfx::BeginBackdrop();
             gfx::DrawSprite(kBack, kW / 2.0f, kH / 2.0f, 0, 0, 0, k % 2 == 0 ? 250 : 200);
             gfx::EndBackdrop();
             gfx::DrawSprite(kCard, 640, 380, 0, 0, 0, 255);
         }},
    };
    for (const DrawListCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameBothWays(c.draw);
    }
    // A window of another size: every frame is drawn on the canvas, which keeps its
    // pixels from frame to frame as the window does, and scaled into the window.
    SDL_SetWindowSize(gfx::TheVideo().window, kW + 160, kH + 40);
    ASSERT_TRUE(gfx::CreateCanvas());
    for (const DrawListCase& c : cases) {
        SCOPED_TRACE(std::string("on the canvas: ") + c.name);
        ExpectSameBothWays(c.draw);
        EXPECT_NE(gfx::LastFrameLaid().laid, gfx::FrameLaid::Direct) << "the canvas's frames were not kept";
    }
    gfx::DestroyCanvas();
}

// draw.h promises that a draw made with the renderer set to another target, or with a
// clip, goes there at once: the texture drawn into is used later in the same frame, and
// a clipped fill is clipped. Both ways must make the same frames.
TEST_F(DrawListTest, DrawsOnAnotherTargetOrWithAClipAreDrawnAtOnce) {
    SDL_Texture* other = SDL_CreateTexture(gfx::Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 64, 64);
    ASSERT_NE(other, nullptr);
    SDL_SetTextureBlendMode(other, SDL_BLENDMODE_BLEND);
    auto draw = [other](int k) {
        Backdrop();
        gfx::DrawSprite(kCard, 300, 300, 0, 0, 0, 255);
        // Into the texture, then the texture into the frame.
        SDL_Renderer* r = gfx::Renderer();
        SDL_Texture* frameTarget = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, other);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        gfx::FillRect(SDL_Rect{0, 0, 64, 64}, SDL_Color{static_cast<Uint8>(40 * k), 200, 90, 200});
        SDL_SetRenderTarget(r, frameTarget);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        gfx::DrawTexture(other, nullptr, SDL_Rect{500, 200, 64, 64});
        // A fill across the window with a clip: only the clip's pixels take it.
        const SDL_Rect clip{280 + 10 * k, 280, 60, 40};
        SDL_RenderSetClipRect(r, &clip);
        gfx::FillRect(SDL_Rect{0, 0, kW, kH}, SDL_Color{250, 20, 20, 160});
        SDL_RenderSetClipRect(r, nullptr);
        gfx::DrawSprite(kCard, 320, 330, 0, 0, 0, 200);
    };
    ExpectSameBothWays(draw);
    // The texture got its fill at once: the frame shows it.
    const SDL_Color inside = testsupport::ReadPixel(530, 230);
    EXPECT_GT(inside.g, 100);
    // The clipped fill went to the window outside the list: even a frame the same as the
    // last is shown, and the next one is laid whole.
    auto frame = [&draw] {
        gfx::ClearWindow(0, 0, 0);
        draw(0);
        return gfx::PresentFrame();
    };
    frame();
    EXPECT_TRUE(frame());
    frame();
    EXPECT_EQ(gfx::LastFrameLaid().laid, gfx::FrameLaid::Whole);
    SDL_DestroyTexture(other);
}

// A frame that changes nothing is not shown again; one that changes a little shows only
// the places that changed.
TEST_F(DrawListTest, OnlyWhatChangedIsShownAndAnUnchangedFrameNotAtAll) {
    auto frame = [](float cardX) {
        gfx::ClearWindow(0, 0, 0);
        Backdrop();
        gfx::DrawSprite(kCard, 300, 300, 0, 0, 0, 255);
        gfx::DrawSprite(kCard, cardX, 500, 0, 0, 0, 255);
        return gfx::PresentFrame();
    };
    EXPECT_TRUE(frame(700)) << "the first frame is shown";
    frame(700);   // whole again: the backdrop is composed now
    EXPECT_FALSE(frame(700)) << "an unchanged frame was shown again";
    EXPECT_FALSE(gfx::LastFrameLaid().changed);

    gfx::ClearWindow(0, 0, 0);
    Backdrop();
    gfx::DrawSprite(kCard, 300, 300, 0, 0, 0, 255);
    gfx::DrawSprite(kCard, 720, 500, 0, 0, 0, 255);
    gfx::FinishFrame();
    const gfx::Damage damage = gfx::TakeDamage();
    ASSERT_FALSE(damage.whole);
    ASSERT_FALSE(damage.rects.empty());
    long long area = 0;
    SDL_Rect all = damage.rects[0];
    for (const SDL_Rect& r : damage.rects) {
        area += static_cast<long long>(r.w) * r.h;
        SDL_UnionRect(&all, &r, &all);
    }
    // The card's old and new places, and nothing of the still card.
    const SDL_Rect before{700 - kCardW / 2, 500 - kCardH / 2, kCardW, kCardH};
    const SDL_Rect after{720 - kCardW / 2, 500 - kCardH / 2, kCardW, kCardH};
    SDL_Rect both{};
    SDL_UnionRect(&before, &after, &both);
    SDL_Rect covered{};
    ASSERT_TRUE(SDL_IntersectRect(&all, &both, &covered));
    EXPECT_TRUE(SDL_RectEquals(&covered, &both)) << "a changed place was left out";
    EXPECT_LE(area, static_cast<long long>(both.w) * both.h);
    const SDL_Rect still{300 - kCardW / 2, 300 - kCardH / 2, kCardW, kCardH};
    EXPECT_FALSE(SDL_HasIntersection(&all, &still));
}

// A texture without a content tag may hold new pixels under the same pointer: its
// draws are laid again every frame.
TEST_F(DrawListTest, ATextureWithoutATagIsLaidAgainEveryFrame) {
    SDL_Texture* t = SDL_CreateTexture(gfx::Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
    ASSERT_NE(t, nullptr);
    for (Uint32 colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        std::vector<Uint32> px(64, colour);
        SDL_UpdateTexture(t, nullptr, px.data(), 8 * 4);
        gfx::ClearWindow(0, 0, 0);
        Backdrop();
        gfx::DrawTexture(t, nullptr, SDL_Rect{500, 500, 8, 8});
        gfx::PresentFrame();
        const SDL_Color c = testsupport::ReadPixel(503, 503);
        EXPECT_EQ((Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b, colour & 0xFFFFFFu);
    }
    SDL_DestroyTexture(t);
}

// A read in the middle of a frame (the wheel reads the pixel under its arrow) sees
// what the frame has drawn so far, and the frame still ends as a whole one.
TEST_F(DrawListTest, AReadInTheMiddleOfAFrameSeesWhatWasDrawnSoFar) {
    auto frame = [](bool fast, Uint32* middle) {
        gfx::SetFastPaths(fast);
        gfx::ClearWindow(0, 0, 0);
        Backdrop();
        gfx::DrawSprite(kCard, 700, 300, 0, 0, 0, 255);
        const SDL_Rect at{700, 300, 1, 1};
        gfx::ReadPixels(&at, SDL_PIXELFORMAT_ARGB8888, middle, kW * 4);
        gfx::FillRect(SDL_Rect{690, 290, 20, 20}, SDL_Color{255, 0, 0, 255});
        gfx::PresentFrame();
        return ReadPresented();
    };
    Uint32 slowMiddle = 0, fastMiddle = 0;
    const Pixels slow = frame(false, &slowMiddle);
    frame(true, &fastMiddle);   // a whole frame first, so the next is laid from its changes
    const Pixels fast = frame(true, &fastMiddle);
    EXPECT_EQ(fastMiddle, slowMiddle);
    EXPECT_NE(fastMiddle & 0xFFFFFFu, 0xFF0000u) << "the read saw the fill drawn after it";
    EXPECT_EQ(DifferentPixels(slow, fast), 0u);
}

// Pixels put on the window outside a frame (a draw with no frame open) are not part
// of the last frame: the next frame is drawn whole over them.
TEST_F(DrawListTest, ADrawOutsideAFrameMakesTheNextFrameWhole) {
    auto frame = [] {
        gfx::ClearWindow(0, 0, 0);
        Backdrop();
        gfx::DrawSprite(kCard, 300, 300, 0, 0, 0, 255);
        gfx::PresentFrame();
    };
    // Drawn whole, then whole again as the backdrop is composed, then from the changes.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(gfx::LastFrameLaid().laid, gfx::FrameLaid::Changes);
    gfx::FillRect(SDL_Rect{0, 0, 40, 40}, SDL_Color{255, 0, 255, 255});
    frame();
    EXPECT_EQ(gfx::LastFrameLaid().laid, gfx::FrameLaid::Whole);
    const SDL_Color c = testsupport::ReadPixel(5, 5);
    EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "the stray fill outlived the frame";
}

}  // namespace
