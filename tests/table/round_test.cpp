// One whole round played from the server's frames and drawn frame by frame: the
// deal, draws and discards, melds, a lay-off, a group, fight, the result, the
// revealed hands and emojis. It keeps a picture of every stage under screenshots/.
#include <gtest/gtest.h>

#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "screens/emojis.h"
#include "frame_builder.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace tx = net::tx;
using testsupport::SaveScreenshot;

class TableRoundTest : public TableTest {};

TEST_F(TableRoundTest, AWholeRoundFromTheServersFrames) {
    REQUIRE_ASSETS();
    SeatAt(0);
    M().seatInfo[0].balance = 2500;
    M().crownSeat = 1;

    // The deal: thirteen cards to each seat, the local ones face up when they land.
    const Card mine[13] = {{1, 1}, {1, 2}, {1, 3}, {2, 7}, {2, 8}, {2, 9}, {3, 11},
                           {3, 12}, {3, 13}, {4, 5}, {4, 6}, {5, 1}, {4, 10}};
    for (int i = 0; i < 13; ++i) {
        SendCardFromStock(0, 1, mine[i]);
        SendCardFromStock(1, 1, {});
        SendCardFromStock(2, 1, {});
    }
    DrawFrames(20);
    SaveScreenshot("round_01_deal");
    Settle();
    ASSERT_EQ(M().hand.size(), 13u);
    EXPECT_EQ(M().stockCount, 54 - 39);
    EXPECT_EQ(SentOf(op::kSignal, tx::deal_done::kSub).size(), 1u);

    // The right seat draws, melds three queens and discards.
    SendTurn(1, 15000);
    SendCardFromStock(1, 0, {});
    SendMeldFromHand(1, 1, {{1, 12}, {2, 12}, {4, 12}});
    SendDiscard(1, {2, 4});
    Settle();
    // The left seat draws and discards.
    SendTurn(2, 15000);
    SendCardFromStock(2, 0, {});
    SendDiscard(2, {3, 5});
    Settle();
    // Our turn: draw, group three hearts, lay the diamonds down, lay a card off on the
    // right seat's queens, discard.
    SendTurn(0, 15000);
    SendCardFromStock(0, 0, {3, 12 - 2});
    Settle();
    SendGroup(40, 0, {{3, 10}, {3, 11}, {3, 12}});
    SendMeldFromHand(2, 0, {{2, 7}, {2, 8}, {2, 9}});
    Settle();
    SendLayOff(1, 0, 1, {{3, 13}});
    SendDiscard(0, {4, 10});
    DrawFrames(8);
    SaveScreenshot("round_02_play_in_motion");
    Settle();
    SendTurn(1, 15000);
    clock.AdvanceMs(4000);
    SendBanner("Ana", 2);
    DrawFrames(2);
    SaveScreenshot("round_03_mid_game");

    // Fight: the left seat calls first, then us.
    SendFightButton(true);
    SendFight(2);
    DrawFrames(12);
    SendFight(0);
    DrawFrames(14);
    SaveScreenshot("round_04_fight");
    DrawFrames(40);

    // Emojis at the seats, once the labels and the banner have gone.
    clock.AdvanceMs(2100);
    DrawFrames(2);
    SendEmoji(1, 1);
    SendEmoji(2, 4);
    screens::RunEmojiAction(screens::kActEmojiSend);
    SendEmoji(0, 3);
    DrawFrames(6);
    SaveScreenshot("round_05_emojis");

    // Round over: the hands are revealed and the result comes.
    SendRevealedGroup(1, {{4, 1}, {4, 2}, {4, 3}});
    SendRevealedCards(1, {{1, 9}, {2, 2}});
    SendRevealedGroup(2, {{1, 6}, {2, 6}, {3, 6}});
    SendRevealedGroup(2, {{4, 7}, {4, 8}, {4, 9}});
    SendRevealedCards(2, {{5, 2}});
    SendReveal();
    SendResult(2, 3, {4, 2, 1});
    clock.AdvanceMs(2500);
    DrawFrames(2);
    SaveScreenshot("round_06_result");
    clock.AdvanceMs(7501);
    DrawFrames(2);
    SaveScreenshot("round_07_revealed_hands");
    EXPECT_EQ(M().resultsUntil, 0u);
    EXPECT_TRUE(M().revealActive);

    // The next round clears the table but keeps the names and the balance.
    testsupport::FrameBuilder(op::kPlay, net::rx::table_reset::kSub, 7).Dispatch();
    EXPECT_TRUE(M().hand.empty());
    EXPECT_EQ(M().seatInfo[0].name, "Ana");
    EXPECT_EQ(M().seatInfo[0].balance, 2500u);
}

}  // namespace
}  // namespace tabletest
