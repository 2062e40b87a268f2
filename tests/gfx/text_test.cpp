// Text: the font table, RenderText's UTF-8, zoom and angle rules, and the centred
// draw's truncation.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "res_fixture.h"
#include "sdl_fixture.h"
#include "texture_spy.h"

namespace {

namespace fs = std::filesystem;

constexpr SDL_Color kWhite = {255, 255, 255, 255};

class TextTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        const fs::path dir = fixture::ScratchDir();
        fs::create_directories(dir / "res");
        fs::copy_file(fixture::FontSource(), dir / "res/Arial.ttf");
        cwd = std::make_unique<fixture::WorkingDir>(dir);
    }
    void TearDown() override {
        gfx::CloseFonts();
        cwd.reset();
        HeadlessSdl::TearDown();
    }

    // The pixels of a texture as it draws on a black window at the origin.
    std::vector<Uint32> Pixels(SDL_Texture* t, int w, int h) {
        SDL_SetRenderDrawColor(gfx::Renderer(), 0, 0, 0, 255);
        SDL_RenderClear(gfx::Renderer());
        SDL_Rect dst{0, 0, w, h};
        SDL_RenderCopy(gfx::Renderer(), t, nullptr, &dst);
        std::vector<Uint32> px(static_cast<std::size_t>(w) * h);
        SDL_RenderReadPixels(gfx::Renderer(), &dst, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
        return px;
    }

    std::unique_ptr<fixture::WorkingDir> cwd;
};

TEST_F(TextTest, OpensEverySizeFromEightToOneHundred) {
    ASSERT_TRUE(gfx::OpenFonts());
    ASSERT_EQ(gfx::Fonts().size(), 93u);
    EXPECT_EQ(gfx::Fonts().begin()->first, 8);
    EXPECT_EQ(gfx::Fonts().rbegin()->first, 100);
    // Each entry is the font opened at its own size.
    EXPECT_LT(TTF_FontHeight(gfx::Fonts().at(8)), TTF_FontHeight(gfx::Fonts().at(30)));
    EXPECT_LT(TTF_FontHeight(gfx::Fonts().at(30)), TTF_FontHeight(gfx::Fonts().at(100)));
}

TEST_F(TextTest, MissingFontFileFailsAtTheFirstSize) {
    fs::remove("res/Arial.ttf");
    EXPECT_FALSE(gfx::OpenFonts());
    EXPECT_TRUE(gfx::Fonts().empty());
}

TEST_F(TextTest, EmptyTextRendersNothingAndLeavesTheSizesAlone) {
    ASSERT_TRUE(gfx::OpenFonts());
    int w = 1234, h = 5678;
    EXPECT_EQ(gfx::RenderText("", 20, kWhite, w, h), nullptr);
    EXPECT_EQ(w, 1234);
    EXPECT_EQ(h, 5678);
    // Callers hand the missing texture on; drawing it does nothing.
    gfx::DrawTextureCentered(nullptr, 10.0f, 10.0f, 5.0f, 5.0f);
}

TEST_F(TextTest, TextIsUtf8) {
    ASSERT_TRUE(gfx::OpenFonts());
    TTF_Font* font = gfx::Fonts().at(30);

    // The two UTF-8 bytes of e-acute are one character: the font's own UTF-8 picture.
    int w = 0, h = 0;
    SDL_Texture* text = gfx::RenderText("caf\xC3\xA9", 30, kWhite, w, h);
    ASSERT_NE(text, nullptr);
    int uw = 0, uh = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, "caf\xC3\xA9", &uw, &uh), 0);
    EXPECT_EQ(w, uw);
    EXPECT_EQ(h, uh);
    SDL_Surface* utf8 = TTF_RenderUTF8_Blended(font, "caf\xC3\xA9", kWhite);
    SDL_Texture* utf8Texture = SDL_CreateTextureFromSurface(gfx::Renderer(), utf8);
    SDL_FreeSurface(utf8);
    EXPECT_EQ(Pixels(text, w, h), Pixels(utf8Texture, w, h));
    SDL_DestroyTexture(text);
    SDL_DestroyTexture(utf8Texture);

    // Read a byte at a time they would be two characters ("\xC3" and "\xA9"), wider.
    int tw = 0, th = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, "caf\xC3\x83\xC2\xA9", &tw, &th), 0);
    EXPECT_LT(uw, tw);
}

TEST_F(TextTest, ZoomScalesAndOnlyAZoomedTextTurns) {
    ASSERT_TRUE(gfx::OpenFonts());
    int w = 0, h = 0;
    SDL_DestroyTexture(gfx::RenderText("Fight!", 20, kWhite, w, h));
    ASSERT_GT(w, h);

    struct Case {
        const char* name;
        float zx, zy, angle;
        int wantW, wantH;
        int slack;   // pixels a rotated bounding box may differ by
    };
    const Case cases[] = {
        {"no zoom, no angle", 1.0f, 1.0f, 0.0f, w, h, 0},
        {"an angle without zoom does nothing", 1.0f, 1.0f, 90.0f, w, h, 0},
        {"double zoom", 2.0f, 2.0f, 0.0f, 2 * w, 2 * h, 0},
        {"zoom on one side", 1.5f, 1.0f, 0.0f, fixture::ZoomedSide(w, 1.5f), h, 0},
        {"a zoomed text turns", 2.0f, 2.0f, 90.0f, 2 * h, 2 * w, 2},
    };
    for (const Case& c : cases) {
        int cw = -1, ch = -1;
        SDL_Texture* t = gfx::RenderText("Fight!", 20, kWhite, cw, ch, c.zx, c.zy, c.angle);
        ASSERT_NE(t, nullptr) << c.name;
        int qw = 0, qh = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &qw, &qh);
        EXPECT_EQ(cw, qw) << c.name << ": the reported size is the texture's";
        EXPECT_EQ(ch, qh) << c.name;
        EXPECT_NEAR(cw, c.wantW, c.slack) << c.name;
        EXPECT_NEAR(ch, c.wantH, c.slack) << c.name;
        SDL_DestroyTexture(t);
    }
}

TEST_F(TextTest, CentredDrawTruncatesTowardZeroAndFreesTheTexture) {
    SDL_Surface* s = fixture::MakeSurface(101, 21, [](int, int) { return SDL_Color{0, 255, 0, 255}; });
    SDL_Texture* t = SDL_CreateTextureFromSurface(gfx::Renderer(), s);
    SDL_FreeSurface(s);
    SDL_SetTextureAlphaMod(t, 10);   // the draw is always opaque
    SDL_SetRenderDrawColor(gfx::Renderer(), 0, 0, 0, 255);
    SDL_RenderClear(gfx::Renderer());
    spy::ClearDestroyedTextures();

    gfx::DrawTextureCentered(t, 50.0f, 10.0f, 101.0f, 21.0f);
    testsupport::SaveScreenshot("text_centred_truncation");
    EXPECT_TRUE(spy::WasDestroyed(t));

    // -0.5 truncates to 0: the rectangle is x 0..100, y 0..20.
    struct Probe {
        int x, y;
        bool green;
    };
    const Probe probes[] = {{0, 0, true}, {100, 0, true}, {0, 20, true}, {100, 20, true},
                            {101, 10, false}, {50, 21, false}};
    for (const Probe& p : probes) {
        const SDL_Color c = testsupport::ReadPixel(p.x, p.y);
        EXPECT_EQ(c.g == 255 && c.r == 0, p.green) << p.x << "," << p.y << " g=" << int(c.g);
    }
}

TEST_F(TextTest, SampleLinesLookRight) {
    ASSERT_TRUE(gfx::OpenFonts());
    SDL_SetRenderDrawColor(gfx::Renderer(), 20, 30, 50, 255);
    SDL_RenderClear(gfx::Renderer());
    const char* lines[] = {"Korvane 14 pt", "Caf\xC3\xA9 cr\xC3\xA8me \xC3\xA0 la carte, \xC2\xA3 5",
                           "\xC3\x85ngstr\xC3\xB6m \xC3\x91" "and\xC3\xBA", "Hits 12"};
    const int sizes[] = {14, 30, 30, 60};
    float y = 60.0f;
    for (int i = 0; i < 4; ++i) {
        int w = 0, h = 0;
        SDL_Texture* t = gfx::RenderText(lines[i], sizes[i], SDL_Color{245, 245, 245, 255}, w, h);
        ASSERT_NE(t, nullptr);
        gfx::DrawTextureCentered(t, 640.0f, y, static_cast<float>(w), static_cast<float>(h));
        y += static_cast<float>(h) + 30.0f;
    }
    int w = 0, h = 0;
    SDL_Texture* turned = gfx::RenderText("FIGHT", 40, SDL_Color{250, 200, 40, 255}, w, h, 1.5f, 1.5f, 20.0f);
    gfx::DrawTextureCentered(turned, 640.0f, 600.0f, static_cast<float>(w), static_cast<float>(h));
    const std::string path = testsupport::SaveScreenshot("text_samples");
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace

namespace {

// Kept texts are bounded, and a text drawn from the cache has the pixels of a fresh
// rendering, including a text rendered again after it was pushed out.
TEST_F(TextTest, KeptTextsStayWithinTheirBoundAndDrawLikeFreshOnes) {
    ASSERT_TRUE(gfx::OpenFonts());
    int w = 0, h = 0;
    gfx::SetFastPaths(false);
    SDL_Texture* fresh = gfx::RenderText("Hits 42", 15, SDL_Color{248, 211, 25, 180}, w, h);
    ASSERT_NE(fresh, nullptr);
    const std::vector<Uint32> want = Pixels(fresh, w, h);
    SDL_DestroyTexture(fresh);
    EXPECT_EQ(gfx::RenderedTextCount(), 0u) << "nothing is kept with the fast paths off";

    gfx::SetFastPaths(true);
    for (std::size_t i = 0; i < gfx::kMaxCachedTexts + 100; ++i) {
        const std::string text = (i == 0 ? std::string("Hits 42") : "line " + std::to_string(i));
        int tw = 0, th = 0;
        SDL_Texture* t = gfx::RenderText(text.c_str(), 15, SDL_Color{248, 211, 25, 180}, tw, th);
        ASSERT_NE(t, nullptr);
        SDL_DestroyTexture(t);
        ASSERT_LE(gfx::RenderedTextCount(), gfx::kMaxCachedTexts);
    }
    EXPECT_EQ(gfx::RenderedTextCount(), gfx::kMaxCachedTexts);
    for (int pass = 0; pass < 2; ++pass) {   // pushed out and rendered again, then from the cache
        int tw = 0, th = 0;
        SDL_Texture* t = gfx::RenderText("Hits 42", 15, SDL_Color{248, 211, 25, 180}, tw, th);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(tw, w);
        EXPECT_EQ(th, h);
        EXPECT_EQ(Pixels(t, tw, th), want) << "pass " << pass;
        SDL_DestroyTexture(t);
    }
    gfx::CloseFonts();
    EXPECT_EQ(gfx::RenderedTextCount(), 0u);
}

}  // namespace

namespace {

// What each of the client's own text helpers does: a text rendered, then drawn centred
// on a point (the common case), with its left edge at x, or with its right edge at x.
std::vector<Uint32> DrawnTheOldWay(const char* text, int size, SDL_Color colour, float x, float y,
                                   gfx::TextAlign align) {
    int w = 0, h = 0;
    SDL_Texture* t = gfx::RenderText(text, size, colour, w, h);
    const float cx = align == gfx::TextAlign::Left ? x + w / 2.0f : align == gfx::TextAlign::Right ? x - w / 2.0f : x;
    gfx::DrawTextureCentered(t, cx, y, static_cast<float>(w), static_cast<float>(h));
    std::vector<Uint32> px(static_cast<std::size_t>(gfx::kWindowWidth) * gfx::kWindowHeight);
    gfx::ReadPixels(nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), gfx::kWindowWidth * 4);
    return px;
}

// DrawText replaces the helpers pixel for pixel, at half-pixel points too, with the
// fast paths on (its texture kept and drawn again) and off, and reports the size drawn.
TEST_F(TextTest, DrawTextLaysTheSamePixelsAsRenderingAndDrawingCentredAtEveryAlignment) {
    ASSERT_TRUE(gfx::OpenFonts());
    struct Case {
        const char* text;
        int size;
        SDL_Color colour;
        float x, y;
        gfx::TextAlign align;
    };
    const Case cases[] = {
        {"Volume", 20, SDL_Color{245, 245, 245, 255}, 640.5f, 380.5f, gfx::TextAlign::Centre},
        {"Server address", 18, SDL_Color{200, 210, 220, 255}, 101.0f, 60.25f, gfx::TextAlign::Left},
        {"Caf\xC3\xA9 3:41", 16, SDL_Color{255, 180, 60, 255}, 1200.75f, 700.0f, gfx::TextAlign::Right},
        {"eCoins: 12.500", 15, SDL_Color{248, 211, 25, 150}, 33.5f, 18.5f, gfx::TextAlign::Left},
    };
    for (bool fast : {false, true}) {
        gfx::SetFastPaths(fast);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (fast ? ", fast paths on" : ", fast paths off"));
            gfx::ClearWindow(10, 20, 30);
            const std::vector<Uint32> want = DrawnTheOldWay(c.text, c.size, c.colour, c.x, c.y, c.align);
            gfx::FinishFrame();
            for (int pass = 0; pass < 2; ++pass) {   // rendered, then from what was kept
                gfx::ClearWindow(10, 20, 30);
                const gfx::TextSize drawn = gfx::DrawText(c.text, c.size, c.colour, c.x, c.y, c.align);
                std::vector<Uint32> got(want.size());
                gfx::ReadPixels(nullptr, SDL_PIXELFORMAT_RGBA32, got.data(), gfx::kWindowWidth * 4);
                gfx::FinishFrame();
                EXPECT_EQ(got, want) << "pass " << pass;
                const gfx::TextSize measured = gfx::MeasureText(c.text, c.size, c.colour);
                int w = 0, h = 0;
                SDL_DestroyTexture(gfx::RenderText(c.text, c.size, c.colour, w, h));
                EXPECT_EQ(drawn.w, w);
                EXPECT_EQ(drawn.h, h);
                EXPECT_EQ(measured.w, w);
                EXPECT_EQ(measured.h, h);
            }
        }
    }
    gfx::SetFastPaths(true);
    const gfx::TextSize none = gfx::DrawText("", 20, kWhite, 10.0f, 10.0f);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
}

// A text drawn again unchanged is the same draw to the frame's list: nothing is laid
// again and nothing is shown.
TEST_F(TextTest, AKeptTextDrawnAgainChangesNothingInTheFrame) {
    ASSERT_TRUE(gfx::OpenFonts());
    gfx::SetFastPaths(true);
    for (int i = 0; i < 3; ++i) {
        gfx::ClearWindow(0, 0, 0);
        gfx::DrawText("Hits 7", 30, SDL_Color{248, 211, 25, 255}, 640.0f, 300.0f);
        gfx::FinishFrame();
        gfx::TakeDamage();
    }
    EXPECT_EQ(gfx::LastFrameLaid().laid, gfx::FrameLaid::Changes);
    EXPECT_EQ(gfx::LastFrameLaid().drawnAgain, 0u);
    EXPECT_FALSE(gfx::LastFrameLaid().changed);
    // Forgetting the kept texts (fonts closed) leaves no texture behind in the next frame.
    gfx::ForgetRenderedTexts();
    EXPECT_EQ(gfx::RenderedTextCount(), 0u);
}

}  // namespace
