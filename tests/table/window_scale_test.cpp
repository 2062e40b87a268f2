// Hand cards at three window sizes: a click and a drag, given where the player sees
// the cards in the scaled window, select and move the cards they do at 1x.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gfx/catalogue.h"
#include "gfx/text.h"
#include "wire/packets.h"
#include "shell/reset.h"
#include "table_fixture.h"
#include "window_size.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace tx = net::tx;

constexpr Card kC3{1, 3}, kC4{1, 4}, kC5{1, 5}, kD9{2, 9};

class TableWindowScaleTest : public TableTest {
protected:
    // A fresh client in a window of the case's size, seated with a hand.
    void StartAt(const testsupport::WindowCase& c) {
        capture.reset();
        shell::ResetClientState();
        testsupport::UseWindowOfSize(c.w, c.h);
        capture = std::make_unique<testsupport::SendCapture>();
        ASSERT_TRUE(gfx::OpenFonts() && gfx::LoadCatalogue());
        std::srand(1);
        SeatAt(0);
        SendHand({kC3, kC4, kC5, kD9});
        DrawFrames();
        Settle();
        Sent();
    }
    // Input at the window point over a sprite's Button centre.
    SDL_Point At(Card card) {
        const ScreenPoint p = ButtonCentre(HandSprite(card));
        return testsupport::OnWindow(p.x, p.y);
    }
};

TEST_F(TableWindowScaleTest, AHandCardClickAndADragLandOnTheSameCardsAsAt1x) {
    REQUIRE_ASSETS();
    for (const testsupport::WindowCase& c : testsupport::kWindowCases) {
        StartAt(c);
        const SDL_Point card = At(kC4);
        Click(card.x, card.y);
        EXPECT_EQ(M().selection, (std::vector<Card>{kC4})) << c.name;
        DrawFrames();
        testsupport::SaveWindowScreenshot(std::string("window_table_") + c.name);
        Click(card.x, card.y);   // and off again
        EXPECT_TRUE(M().selection.empty()) << c.name;
        DrawFrames();

        const SDL_Point from = At(kC3);
        const SDL_Point to = At(kD9);
        Press(from.x, from.y);
        EXPECT_EQ(M().drag.dragCard, kC3) << c.name;
        DrawFrames();
        Motion(to.x, to.y);
        DrawFrames();
        Release(to.x, to.y);
        const std::vector<Frame> sent = SentOf(op::kSignal, tx::move_card::kSub);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(CardAt(sent[0], tx::move_card::kDragged), kC3) << c.name;
        EXPECT_EQ(CardAt(sent[0], tx::move_card::kTarget), kD9) << c.name;
    }
}

}  // namespace
}  // namespace tabletest
