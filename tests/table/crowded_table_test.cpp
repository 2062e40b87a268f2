// A crowded table: every seat with many melds, lay-offs on them and a pile, in both
// meld settings, in the canvas-sized window and in an 800 x 600 one. Nothing covers
// anything: the pixels of each meld and of each pile are the same with the other
// melds and piles drawn as without them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/button.h"
#include "gfx/canvas.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "shell/reset.h"
#include "table/layout.h"
#include "table_fixture.h"
#include "window_size.h"

namespace tabletest {
namespace {

constexpr std::uint8_t kJokerSuit = 5;

class CrowdedTableTest : public TableTest {
protected:
    void StartAt(const testsupport::WindowCase& c, bool spread) {
        capture.reset();
        shell::ResetClientState();
        testsupport::UseWindowOfSize(c.w, c.h);
        capture = std::make_unique<testsupport::SendCapture>();
        ASSERT_TRUE(gfx::OpenFonts() && gfx::LoadCatalogue());
        std::srand(1);
        table::Prefs().keepMeldsSpread = spread;
        SeatAt(0);
    }

    // Sixteen runs of three (each laid out of order), five or six at each seat; the
    // two jokers and the king of diamonds laid off onto them; the other kings on the piles.
    void Crowd() {
        std::uint8_t id = 1;
        for (std::uint8_t suit = 1; suit <= 4; ++suit) {
            for (std::uint8_t low = 1; low <= 10; low += 3) {
                const std::uint8_t seat = static_cast<std::uint8_t>((id - 1) % 3);
                SendMeldFromHand(id, seat, {{suit, static_cast<std::uint8_t>(low + 2)}, {suit, low},
                                            {suit, static_cast<std::uint8_t>(low + 1)}});
                ++id;
            }
        }
        // Meld id i lies at seat (i - 1) mod 3.
        SendLayOff(8, 0, 1, {{2, 13}});            // the diamonds' 10 J Q of seat 1
        SendLayOff(2, 2, 1, {{kJokerSuit, 1}});    // the clubs' 4 5 6 of seat 1
        SendLayOff(7, 1, 0, {{kJokerSuit, 2}});    // the diamonds' 7 8 9 of seat 0
        SendDiscard(0, {3, 13});
        SendDiscard(1, {4, 13});
        SendDiscard(2, {1, 13});
        DrawFrames(60);   // the side cards turn
        Settle();
        clock.AdvanceMs(2501);   // the melds fold (unless kept spread out)
        DrawFrames(2);
    }

    // The window's pixels of a canvas box, a pixel in from each edge (scaling blends
    // the edge with its neighbour).
    std::vector<Uint32> WindowPixels(const SDL_FRect& box) {
        gfx::CompositeCanvas();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(gfx::Renderer(), &w, &h);
        const SDL_Rect lb = gfx::LetterboxRect(w, h);
        const float sx = static_cast<float>(lb.w) / gfx::kWindowWidth;
        const float sy = static_cast<float>(lb.h) / gfx::kWindowHeight;
        SDL_Rect r{lb.x + static_cast<int>(std::ceil(box.x * sx)) + 1,
                   lb.y + static_cast<int>(std::ceil(box.y * sy)) + 1, 0, 0};
        r.w = lb.x + static_cast<int>((box.x + box.w) * sx) - 1 - r.x;
        r.h = lb.y + static_cast<int>((box.y + box.h) * sy) - 1 - r.y;
        std::vector<Uint32> out(static_cast<std::size_t>(std::max(r.w, 0) * std::max(r.h, 0)));
        if (!out.empty()) SDL_RenderReadPixels(gfx::Renderer(), &r, SDL_PIXELFORMAT_RGBA32, out.data(), r.w * 4);
        gfx::DrawOnCanvas();
        return out;
    }
};

// The box a set of card Buttons covers on the canvas.
SDL_FRect ButtonsBox(const std::vector<std::int32_t>& ids) {
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (std::int32_t id : ids) {
        const gfx::Button& btn = gfx::Buttons().at(id);
        l = std::min(l, btn.centerX - btn.width / 2);
        r = std::max(r, btn.centerX + btn.width / 2);
        t = std::min(t, btn.centerY - btn.height / 2);
        b = std::max(b, btn.centerY + btn.height / 2);
    }
    return {l, t, r - l, b - t};
}

struct Thing {
    std::string name;
    std::vector<std::int32_t> sprites;   // its cards
};

TEST_F(CrowdedTableTest, EachMeldAndEachPileLooksTheSameWithAndWithoutEverythingElse) {
    REQUIRE_ASSETS();
    for (const testsupport::WindowCase& wc : {testsupport::kWindowCases[0], testsupport::kWindowCases[1]}) {
        for (bool spread : {false, true}) {
            StartAt(wc, spread);
            Crowd();
            const std::string where = std::string(wc.name) + (spread ? ", kept spread out" : ", folded");
            testsupport::SaveWindowScreenshot(std::string("crowded_table_") + wc.name + (spread ? "_spread" : ""));

            std::vector<Thing> things;
            std::size_t melds = 0;
            for (int seat = 0; seat < table::kSeatCount; ++seat) {
                for (std::size_t m = 0; m < M().seats[seat].melds.size(); ++m) {
                    Thing t{"seat " + std::to_string(seat) + " meld " + std::to_string(m), {}};
                    for (const table::MeldCard& c : M().seats[seat].melds[m]) t.sprites.push_back(TableSprite(c.card));
                    things.push_back(t);
                    ++melds;
                }
                Thing pile{"seat " + std::to_string(seat) + " pile", {}};
                for (const table::DiscardCard& d : M().seats[seat].discards) {
                    pile.sprites.push_back(TableSprite(d.card));
                }
                things.push_back(pile);
            }
            ASSERT_EQ(melds, 16u) << where;
            ASSERT_EQ(M().seats[1].melds[2].size(), 4u) << "the lay-off joined its meld";
            ASSERT_EQ(M().seats[0].melds[2].size(), 4u) << "the lay-off joined its meld";

            for (const Thing& t : things) {
                const SDL_FRect box = ButtonsBox(t.sprites);
                const std::vector<Uint32> crowded = WindowPixels(box);
                ASSERT_FALSE(crowded.empty()) << t.name;
                // Everything else on the table hidden: the same layout, only this drawn.
                std::vector<gfx::Sprite*> hidden;
                for (const Thing& other : things) {
                    if (&other == &t) continue;
                    for (std::int32_t id : other.sprites) {
                        gfx::Sprite* s = gfx::FindSprite(id);
                        s->visible = false;
                        hidden.push_back(s);
                    }
                }
                DrawFrames();
                const std::vector<Uint32> alone = WindowPixels(box);
                for (gfx::Sprite* s : hidden) s->visible = true;
                DrawFrames();
                std::size_t differ = 0;
                for (std::size_t i = 0; i < crowded.size() && i < alone.size(); ++i) differ += crowded[i] != alone[i];
                EXPECT_EQ(differ, 0u) << where << ": " << t.name << " is covered by something";
            }
        }
    }
}

}  // namespace
}  // namespace tabletest
