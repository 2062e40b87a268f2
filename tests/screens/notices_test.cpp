// The notices overlay: styles, the shared line counter, expiry and erasure, the
// backdrop, and a drawn frame.
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>

#include "gfx/text.h"
#include "gfx/video.h"
#include "screens/notices.h"
#include "sdl_fixture.h"

namespace {

namespace fs = std::filesystem;
using screens::Notice;
using screens::NoticeLayout;
using screens::NoticeStyle;
using screens::TextSize;

class NoticesTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        // The clock is pinned at 50000 ms, so every notice a test pushes is created then. Expiry
        // checks add a style's lifetime to this base: a style 0 notice (5000 ms) still lays out at
        // 55000 and is gone at 55001.
        clock.SetMs(50000);
    }

    // A stand-in for text rendering: every line w x h, with each call recorded.
    NoticeLayout Lay(std::uint64_t now, int w = 200, int h = 20) {
        // Cleared before each layout pass, so `measured` holds only the calls of the latest `Lay`.
        // The erasing test counts exactly two calls on its second pass because of this.
        measured.clear();
        // The callback returns one fixed size for every line. Each expected position below is then
        // plain arithmetic on w and h, with no font involved.
        return screens::LayOutNotices(now, [&](std::size_t index, const Notice&, const NoticeStyle& style) {
            measured.push_back({index, style});
            return TextSize{w, h};
        });
    }

    // Pairs of queue index and style handed to the measure callback during the latest `Lay` call.
    std::vector<std::pair<std::size_t, NoticeStyle>> measured;
};

// The live queue, including notices already marked removed but not yet erased.
const std::vector<Notice>& Queue() { return screens::Notices().notices; }

// Style numbers map to lifetime, font size, colour and row; a number missing from the table gives
// an empty optional.
TEST_F(NoticesTest, StyleTableGivesLifetimeSizeColourAndRow) {
    struct Case {
        std::uint8_t style;
        std::uint32_t lifetime;
        std::int32_t size;
        SDL_Color colour;
        screens::NoticeRow row;
    };
    const SDL_Color gold{248, 211, 25, 220}, sand{240, 205, 156, 220};
    const Case cases[] = {
        {0, 5000, 20, gold, screens::NoticeRow::Centre},  {1, 10000, 20, sand, screens::NoticeRow::Centre},
        {2, 10000, 30, gold, screens::NoticeRow::Centre}, {3, 10000, 30, sand, screens::NoticeRow::Centre},
        {5, 10000, 16, gold, screens::NoticeRow::Centre}, {6, 10000, 16, gold, screens::NoticeRow::Centre},
        {7, 2000, 16, gold, screens::NoticeRow::Centre},  {8, 5000, 20, gold, screens::NoticeRow::Top},
    };
    for (const Case& c : cases) {
        const auto s = screens::NoticeStyleOf(c.style);
        ASSERT_TRUE(s.has_value()) << int(c.style);
        EXPECT_EQ(s->lifetimeMs, c.lifetime) << int(c.style);
        EXPECT_EQ(s->fontSize, c.size) << int(c.style);
        EXPECT_EQ(s->colour.r, c.colour.r);
        EXPECT_EQ(s->colour.g, c.colour.g);
        EXPECT_EQ(s->colour.b, c.colour.b);
        EXPECT_EQ(s->colour.a, c.colour.a);
        EXPECT_EQ(s->row, c.row) << int(c.style);
    }
    // These numbers have no style. The style-four test shows that notices pushed with them stay
    // queued and undrawn.
    for (const int never : {4, 9, 10, 128, 255}) {
        EXPECT_FALSE(screens::NoticeStyleOf(static_cast<std::uint8_t>(never)).has_value()) << never;
    }
}

// The boundary is inclusive. At creation plus lifetime the notice still lays out. One ms later the
// layout pass drops it and marks it removed, but it stays in the queue.
TEST_F(NoticesTest, EachStyleLivesExactlyItsLifetime) {
    for (const std::uint8_t style : {0, 1, 2, 3, 5, 6, 7, 8}) {
        screens::ResetNotices();
        screens::PushNotice(0, style, "x");
        const std::uint32_t life = screens::NoticeStyleOf(style)->lifetimeMs;
        EXPECT_EQ(Lay(50000 + life).lines.size(), 1u) << int(style);
        EXPECT_FALSE(Queue()[0].removed);
        EXPECT_TRUE(Lay(50000 + life + 1).lines.empty()) << int(style);
        EXPECT_TRUE(Queue()[0].removed);
    }
}

// Top-row line i sits at i * h * 1.2 + h / 1.5, giving about 13.3, 37.3 and 61.3 for h = 20. The
// shared backdrop pads w / 1.8 (about 111.1) either side of x = 640, and h / 1.8 (about 11.1)
// above and below.
TEST_F(NoticesTest, ThreeTopNoticesStackUnderOneBackdropAndGoTogether) {
    for (const char* t : {"one", "two", "three"}) screens::PushNotice(0, 8, t);
    const NoticeLayout l = Lay(50000);
    ASSERT_EQ(l.lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(l.lines[i].index, i);
        EXPECT_FLOAT_EQ(l.lines[i].x, 640.0f);
        EXPECT_FLOAT_EQ(l.lines[i].y, static_cast<float>(i * 20 * 1.2 + 20 / 1.5));
    }
    EXPECT_LT(l.lines[0].y, l.lines[1].y);
    EXPECT_EQ(l.top.lines, 3);
    EXPECT_EQ(l.centre.lines, 0);
    EXPECT_FLOAT_EQ(l.top.minX, static_cast<float>(640 - 200 / 1.8));
    EXPECT_FLOAT_EQ(l.top.maxX, static_cast<float>(640 + 200 / 1.8));
    EXPECT_FLOAT_EQ(l.top.minY, static_cast<float>(20 / 1.5 - 20 / 1.8));
    // The bottom edge is the last line's y plus h / 1.8: 48 + 13.33 + 11.11, about 72.44.
    EXPECT_FLOAT_EQ(l.top.maxY, static_cast<float>(2 * 20 * 1.2 + 20 / 1.5 + 20 / 1.8));

    // After 5000 ms all three are marked in one frame and erased in the next.
    clock.SetMs(55001);
    // At 55001, one ms past style 8's 5000 ms lifetime, the first draw only marks all three. The
    // second draw erases them.
    screens::DrawNotices();
    ASSERT_EQ(Queue().size(), 3u);
    for (const Notice& n : Queue()) EXPECT_TRUE(n.removed);
    screens::DrawNotices();
    EXPECT_TRUE(Queue().empty());
}

// The centre row starts at 380 - h whatever the top row holds. With h = 30 its lines fall at 350
// and 386, and the top line falls at 20.
TEST_F(NoticesTest, EachRowCountsItsOwnLinesUnderItsOwnBackdrop) {
    // A centre line before a top line no longer pushes the top row down towards the
    // forms, and no backdrop spans the gap between the rows.
    screens::PushNotice(0, 0, "centre");
    screens::PushNotice(0, 8, "top");
    screens::PushNotice(0, 0, "centre two");
    const NoticeLayout l = Lay(50000, 300, 30);
    ASSERT_EQ(l.lines.size(), 3u);
    // The first centre notice lands at 380 - 30 = 350, even though a top notice was pushed between
    // the two centre notices.
    EXPECT_FLOAT_EQ(l.lines[0].y, static_cast<float>(380 - 30));
    EXPECT_FLOAT_EQ(l.lines[1].y, static_cast<float>(30 / 1.5)) << "the first line of the top row";
    EXPECT_FLOAT_EQ(l.lines[2].y, static_cast<float>(380 - 30 + 30 * 1.2));
    EXPECT_EQ(l.top.lines, 1);
    EXPECT_FLOAT_EQ(l.top.minY, static_cast<float>(30 / 1.5 - 30 / 1.8));
    EXPECT_FLOAT_EQ(l.top.maxY, static_cast<float>(30 / 1.5 + 30 / 1.8));
    EXPECT_EQ(l.centre.lines, 2);
    EXPECT_FLOAT_EQ(l.centre.minY, static_cast<float>(380 - 30 - 30 / 1.8));
    EXPECT_FLOAT_EQ(l.centre.maxY, static_cast<float>(380 - 30 + 30 * 1.2 + 30 / 1.8));
}

// Styles 4 and 200 have no style entry, so their notices are never measured and never expire. Only
// the style 7 notice (2000 ms) ages out and is erased across the repeated draws.
TEST_F(NoticesTest, StyleFourIsNeverDrawnNorErased) {
    screens::PushNotice(0, 4, "hidden");
    screens::PushNotice(0, 200, "hidden too");
    screens::PushNotice(0, 7, "short");
    for (const std::uint64_t later : {50000ull, 60000ull, 5000000ull}) {
        clock.SetMs(later);
        screens::DrawNotices();
    }
    // Even far in the future the layout yields no lines, and the measure callback is never called.
    EXPECT_TRUE(Lay(9000000).lines.empty());
    EXPECT_TRUE(measured.empty());   // nothing was even rendered
    ASSERT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Queue()[0].text, "hidden");
    EXPECT_EQ(Queue()[1].text, "hidden too");
    EXPECT_FALSE(Queue()[0].removed);
}

// By 53000 the 2000 ms notice has passed its end at 52000, so `Lay` marks it. The erase then drops
// it and keeps A before B.
TEST_F(NoticesTest, ErasingKeepsTheOrderOfTheOthersAndTheirLines) {
    screens::PushNotice(0, 2, "long A");    // 10 s
    screens::PushNotice(0, 7, "short");     // 2 s
    screens::PushNotice(0, 3, "long B");    // 10 s
    Lay(53000);
    screens::EraseRemovedNotices();
    ASSERT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Queue()[0].text, "long A");
    EXPECT_EQ(Queue()[1].text, "long B");
    const NoticeLayout l = Lay(53000, 100, 30);
    ASSERT_EQ(l.lines.size(), 2u);
    // The second surviving line moves up to 350 + 36 = 386. Row position follows the live order,
    // not the order in which notices were first pushed.
    EXPECT_FLOAT_EQ(l.lines[1].y, static_cast<float>(380 - 30 + 30 * 1.2));
    // Each live notice is rendered once per frame, in its style.
    ASSERT_EQ(measured.size(), 2u);
    // The first measure call uses style 2's 30 px size. The second uses style 3's sand colour,
    // whose blue channel is 156.
    EXPECT_EQ(measured[0].second.fontSize, 30);
    EXPECT_EQ(measured[1].second.colour.b, 156);
}

// Pushed at 50000 with a 5000 ms life, the notice is marked by the first draw at 56000 and erased
// by the second. Missed frames give it no extra time.
TEST_F(NoticesTest, LifetimeCountsFromCreationNotFromTheFirstDraw) {
    screens::PushNotice(0, 0, "missed");
    clock.SetMs(56000);   // a long phase without frames
    screens::DrawNotices();
    screens::DrawNotices();
    EXPECT_TRUE(Queue().empty());
}

// Clears to grey, then checks that drawing an empty queue leaves the centre pixel (640, 380)
// untouched.
TEST_F(NoticesTest, EmptyQueueDrawsNoBackdrop) {
    SDL_SetRenderDrawColor(gfx::Renderer(), 128, 128, 128, 255);
    SDL_RenderClear(gfx::Renderer());
    screens::DrawNotices();
    const SDL_Color c = testsupport::ReadPixel(640, 380);
    EXPECT_EQ(c.r, 128);
    EXPECT_TRUE(Lay(50000).lines.empty());
}

// ---- Drawn -------------------------------------------------------------------------------------

class DrawnNoticesTest : public NoticesTest {
protected:
    void SetUp() override {
        NoticesTest::SetUp();
        // Copies the build's generated font, or Liberation Sans as a fallback, to res/Arial.ttf
        // under the working directory before the fonts are opened.
        const fs::path generated = fs::path(KORVANE_BUILD_DIR) / "res" / "Arial.ttf";
        const fs::path font = fs::exists(generated)
                                  ? generated
                                  : fs::path("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
        fs::create_directories("res");
        // `overwrite_existing` keeps `copy_file` from throwing when an earlier run left the copy
        // in place.
        fs::copy_file(font, "res/Arial.ttf", fs::copy_options::overwrite_existing);
        // Keeps the result of `OpenFonts` so the drawn test can skip rather than fail on a machine
        // without a usable font.
        fontsOpen = gfx::OpenFonts();
    }
    void TearDown() override {
        gfx::CloseFonts();
        NoticesTest::TearDown();
    }
    bool fontsOpen = false;
};

TEST_F(DrawnNoticesTest, EachRowDrawsOverItsOwnTranslucentBackdrop) {
    // Style 8 goes in the top row, style 2 in the centre row at 30 px, and style 4 must not
    // appear.
    if (!fontsOpen) GTEST_SKIP() << "no font to render notices with";
    screens::PushNotice(0, 8, "You need to set your nick name to play.");
    screens::PushNotice(3, 2, "Server maintenance at midnight");
    screens::PushNotice(0, 4, "never shown");

    // What the layout pass will give: the real text sizes.
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    // Renders both texts at their styles' sizes (20 and 30) to learn the real widths and heights
    // the layout pass will use. Each texture is freed at once; only the sizes are kept.
    SDL_DestroyTexture(gfx::RenderText(Queue()[0].text.c_str(), 20, SDL_Color{248, 211, 25, 220}, w0, h0));
    SDL_DestroyTexture(gfx::RenderText(Queue()[1].text.c_str(), 30, SDL_Color{248, 211, 25, 220}, w1, h1));
    ASSERT_GT(w0, 0);
    ASSERT_GT(h1, 0);

    SDL_SetRenderDrawColor(gfx::Renderer(), 128, 128, 128, 255);
    SDL_RenderClear(gfx::Renderer());
    // With blending on, the translucent backdrop darkens the grey rather than replacing it.
    SDL_SetRenderDrawBlendMode(gfx::Renderer(), SDL_BLENDMODE_BLEND);
    screens::DrawNotices();
    testsupport::SaveScreenshot("notices_two_rows");

    // The top line sits at h0 / 1.5, the centre line first in its own row.
    const float topY = static_cast<float>(h0 / 1.5);
    const float centreY = static_cast<float>(380 - h1);
    // Scans a rectangle for any pixel in a broad gold range, meaning the text's colour shows
    // somewhere inside it.
    auto goldIn = [](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const SDL_Color c = testsupport::ReadPixel(x, y);
                if (c.r > 150 && c.g > 120 && c.b < 100) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(goldIn(640 - w0 / 2, static_cast<int>(topY - h0 / 2), 640 + w0 / 2, static_cast<int>(topY + h0 / 2)));
    EXPECT_TRUE(goldIn(640 - w1 / 2, static_cast<int>(centreY - h1 / 2), 640 + w1 / 2,
                       static_cast<int>(centreY + h1 / 2)));
    // Each line is darkened behind it; the gap between the rows and the window
    // outside them are not.
    const SDL_Color behindTop = testsupport::ReadPixel(640 + w0 / 2 + 2, static_cast<int>(topY));
    EXPECT_LT(behindTop.r, 60);
    EXPECT_GT(behindTop.r, 20);
    const SDL_Color behindCentre = testsupport::ReadPixel(640 + w1 / 2 + 2, static_cast<int>(centreY));
    EXPECT_LT(behindCentre.r, 60);
    // The midpoint between the rows has no backdrop, so it keeps the cleared grey.
    const SDL_Color gap = testsupport::ReadPixel(640, static_cast<int>((topY + centreY) / 2));
    EXPECT_EQ(gap.r, 128);
    const SDL_Color outside = testsupport::ReadPixel(5, 700);
    EXPECT_EQ(outside.r, 128);
}

}  // namespace
