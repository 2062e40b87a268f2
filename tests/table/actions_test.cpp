// The card actions through the real click path: synthetic presses and releases go
// through the main loop's event handling and the click dispatcher to the Buttons the
// table frames drew; what reaches the server is read from the caught sends.
#include <gtest/gtest.h>

#include "gfx/button.h"
#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "table/actions.h"
#include "table/layout.h"
#include "frame_builder.h"
#include "screens/emojis.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace tx = net::tx;

constexpr Card kC3{1, 3}, kC4{1, 4}, kC5{1, 5}, kD9{2, 9}, kH9{3, 9}, kS9{4, 9}, kH2{3, 2};
constexpr ScreenPoint kTableTop{640, 15};   // on the table picture, clear of every card and pile

class TableActionsTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        if (!assets) return;
        SeatAt(0);
        SendHand({kC3, kC4, kC5, kD9, kH9, kS9});
        DrawFrames();
        Sent();
    }
    // Selects hand cards by clicking them, a frame between clicks as the loop would draw.
    void Select(std::initializer_list<Card> cards) {
        for (Card c : cards) {
            ClickSprite(HandSprite(c));
            DrawFrames();
        }
    }
    void ClickTable() { Click(kTableTop.x, kTableTop.y); }
    bool Visible(std::int32_t id) { return gfx::FindSprite(id)->visible; }
};

TEST_F(TableActionsTest, TableClickDiscardsOneMeldsThreeOrMoreAndIgnoresTwo) {
    REQUIRE_ASSETS();
    struct Case {
        std::vector<Card> selected;
        std::uint8_t sub;      // packet sent, or 0xFF for none
    };
    const Case cases[] = {
        {{kD9}, tx::discard::kSub},
        {{kC3, kC4}, 0xFF},
        {{kC5, kC3, kC4}, tx::meld_from_hand::kSub},
        {{kC3, kC4, kC5, kD9}, tx::meld_from_hand::kSub},
    };
    for (const Case& c : cases) {
        for (Card card : c.selected) {
            ClickSprite(HandSprite(card));
            DrawFrames();
        }
        ASSERT_EQ(M().selection, c.selected);
        ClickTable();
        const std::vector<Frame> sent = Sent();
        EXPECT_TRUE(M().selection.empty()) << c.selected.size();
        EXPECT_FALSE(Visible(gfx::kSpriteGroupButton));
        EXPECT_FALSE(Visible(gfx::kSpriteUngroupButton));
        if (c.sub == 0xFF) {
            EXPECT_TRUE(sent.empty()) << c.selected.size();
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.selected.size();
        ASSERT_TRUE(IsPacket(sent[0], op::kPlay, c.sub));
        if (c.sub == tx::discard::kSub) {
            EXPECT_EQ(CardAt(sent[0], tx::discard::kCard), c.selected[0]);
        } else {
            EXPECT_EQ(sent[0][tx::meld_from_hand::kCount], c.selected.size());
            for (std::size_t i = 0; i < c.selected.size(); ++i) {
                EXPECT_EQ(CardAt(sent[0], tx::meld_from_hand::kCards + 2 * i), c.selected[i]) << "selection order";
            }
        }
        DrawFrames();
    }
}

TEST_F(TableActionsTest, SelectingAThirdCardShowsTheGroupButtonBesideItAndTheGroupGoesOut) {
    REQUIRE_ASSETS();
    Select({kC3, kC4});
    EXPECT_FALSE(Visible(gfx::kSpriteGroupButton));
    Select({kC5});
    ASSERT_TRUE(Visible(gfx::kSpriteGroupButton));
    const gfx::Sprite* third = gfx::FindSprite(HandSprite(kC5));
    EXPECT_FLOAT_EQ(table::Actions().groupButtonX, third->centerX + third->width * third->scaleX);
    EXPECT_FLOAT_EQ(table::Actions().groupButtonY,
                    third->centerY - table::DrawnSize(gfx::kSpriteGroupButton).h);
    EXPECT_TRUE(gfx::FindSprite(HandSprite(kC5))->tintOn);
    // Back to two hides it; a third again shows it.
    Select({kC4});
    EXPECT_FALSE(Visible(gfx::kSpriteGroupButton));
    Select({kC4});
    ASSERT_TRUE(Visible(gfx::kSpriteGroupButton));

    ClickSprite(gfx::kSpriteGroupButton);
    const std::vector<Frame> sent = SentOf(op::kPlay, tx::group::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::group::kCount], 3);
    EXPECT_EQ(CardAt(sent[0], tx::group::kCards), kC3);
    EXPECT_EQ(CardAt(sent[0], tx::group::kCards + 2), kC5);
    EXPECT_EQ(CardAt(sent[0], tx::group::kCards + 4), kC4);
    EXPECT_TRUE(M().selection.empty());
    EXPECT_FALSE(Visible(gfx::kSpriteGroupButton));
}

TEST_F(TableActionsTest, GroupCardOffersTheUngroupButtonWhichSendsThatGroupsId) {
    REQUIRE_ASSETS();
    SendGroup(12, 0, {kC3, kC4, kC5});
    DrawFrames();
    Sent();
    ClickSprite(HandSprite(kC4));   // a card of the group, drawn left of the hand
    EXPECT_EQ(table::Actions().ungroupId, 12);
    EXPECT_TRUE(Visible(gfx::kSpriteUngroupButton));
    EXPECT_TRUE(Sent().empty());
    DrawFrames();
    ClickSprite(gfx::kSpriteUngroupButton);
    const std::vector<Frame> sent = SentOf(op::kPlay, tx::ungroup::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::ungroup::kGroupId], 12);
    EXPECT_FALSE(Visible(gfx::kSpriteUngroupButton));
}

TEST_F(TableActionsTest, OwnPileDiscardsOneCardPeeksWithNoneAndIgnoresTwo) {
    REQUIRE_ASSETS();
    SendDiscard(0, kC3);
    Settle();
    Sent();
    const std::int32_t pile = TableSprite(kC3);

    Select({kC4, kC5});
    ClickSprite(pile);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().selection, (std::vector<Card>{kC4, kC5})) << "two selected cards stay selected";
    Select({kC5});

    ClickSprite(pile);
    std::vector<Frame> sent = SentOf(op::kPlay, tx::discard::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CardAt(sent[0], tx::discard::kCard), kC4);
    EXPECT_TRUE(M().selection.empty());

    DrawFrames();
    ClickSprite(pile);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().peekCards, (std::vector<Card>{kC3}));
}

TEST_F(TableActionsTest, OpponentsPilePeeksWithNoneIgnoresOneAndTakesWithTwoOrMore) {
    REQUIRE_ASSETS();
    SendDiscard(1, kH2);
    Settle();
    Sent();
    const std::int32_t pile = TableSprite(kH2);

    ClickSprite(pile);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().peekCards, (std::vector<Card>{kH2}));

    Select({kH9});
    ClickSprite(pile);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().selection, (std::vector<Card>{kH9}));

    Select({kS9});
    ClickSprite(pile);
    const std::vector<Frame> sent = SentOf(op::kPlay, tx::meld_with_discard::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::meld_with_discard::kGiver], 1);
    EXPECT_EQ(CardAt(sent[0], tx::meld_with_discard::kTaken), kH2);
    EXPECT_EQ(sent[0][tx::meld_with_discard::kCount], 2);
    EXPECT_EQ(CardAt(sent[0], tx::meld_with_discard::kCards), kH9);
    EXPECT_EQ(CardAt(sent[0], tx::meld_with_discard::kCards + 2), kS9);
    EXPECT_TRUE(M().selection.empty());
}

TEST_F(TableActionsTest, MeldPeeksWithNothingSelectedAndLaysOffTheSelection) {
    REQUIRE_ASSETS();
    SendMeldFromHand(6, 1, {{2, 1}, {2, 2}, {2, 3}});
    Settle();
    Sent();
    const std::int32_t meldCard = TableSprite({2, 2});

    ClickSprite(meldCard);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().peekCards, (std::vector<Card>{{2, 1}, {2, 2}, {2, 3}}));

    DrawFrames();
    Select({kD9});
    ClickSprite(meldCard);
    const std::vector<Frame> sent = SentOf(op::kPlay, tx::lay_off::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::lay_off::kOwner], 1);
    EXPECT_EQ(sent[0][tx::lay_off::kMeldId], 6);
    EXPECT_EQ(sent[0][tx::lay_off::kCount], 1);
    EXPECT_EQ(CardAt(sent[0], tx::lay_off::kCards), kD9);
    EXPECT_TRUE(M().selection.empty());
}

TEST_F(TableActionsTest, StockClickDraws) {
    REQUIRE_ASSETS();
    Select({kC3});
    ClickSprite(gfx::kSpriteStockPile);
    EXPECT_EQ(SentOf(op::kPlay, tx::draw::kSub).size(), 1u);
    EXPECT_TRUE(M().selection.empty());
}

TEST_F(TableActionsTest, FightButtonCallsFirstSecondOrNotAtAll) {
    REQUIRE_ASSETS();
    struct Case {
        const char* what;
        int firstCaller;        // -1: nobody yet
        std::uint8_t sub;       // 0xFF: nothing sent
    };
    const Case cases[] = {
        {"nobody called yet", -1, tx::fight::kSub},
        {"another seat called first", 1, tx::fight_second::kSub},
        {"we called first", 0, 0xFF},
    };
    for (const Case& c : cases) {
        testsupport::FrameBuilder(op::kLobby, net::rx::reset::kSub, 7).Dispatch();
        SendHand({kC3, kC4});
        SendFightButton(true);
        DrawFrames();
        if (c.firstCaller >= 0) SendFight(static_cast<std::uint8_t>(c.firstCaller));
        Select({kC3});
        Sent();
        ClickSprite(gfx::kSpriteFightButton);
        const std::vector<Frame> sent = Sent();
        EXPECT_TRUE(M().selection.empty()) << c.what;
        if (c.sub == 0xFF) {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_TRUE(IsPacket(sent[0], op::kPlay, c.sub)) << c.what;
        if (c.sub == tx::fight_second::kSub) {
            EXPECT_EQ(sent[0][tx::fight_second::kSecond], 1);
        }
    }
}

TEST_F(TableActionsTest, DragOntoANeighbourAsksToMoveTheDraggedCardFirst) {
    REQUIRE_ASSETS();
    const ScreenPoint from = ButtonCentre(HandSprite(kC4));
    const ScreenPoint to = ButtonCentre(HandSprite(kD9));
    Press(from.x, from.y);
    EXPECT_EQ(M().drag.dragCard, kC4);
    DrawFrames();
    Motion(to.x, to.y);
    DrawFrames();
    Release(to.x, to.y);
    const std::vector<Frame> sent = SentOf(op::kSignal, tx::move_card::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CardAt(sent[0], tx::move_card::kDragged), kC4);
    EXPECT_EQ(CardAt(sent[0], tx::move_card::kTarget), kD9);
    EXPECT_EQ(M().drag, table::DragState{});
    EXPECT_TRUE(M().selection.empty());
}

TEST_F(TableActionsTest, ReleaseOnTheDraggedCardItselfTogglesIt) {
    REQUIRE_ASSETS();
    const ScreenPoint at = ButtonCentre(HandSprite(kC4));
    Click(at.x, at.y);
    EXPECT_TRUE(SentOf(op::kSignal, tx::move_card::kSub).empty());
    EXPECT_EQ(M().selection, (std::vector<Card>{kC4}));
    EXPECT_EQ(M().drag, table::DragState{});
}

TEST_F(TableActionsTest, APressWithin100MsOfAnUnclearedPressIsIgnored) {
    REQUIRE_ASSETS();
    const ScreenPoint a = ButtonCentre(HandSprite(kC3));
    const ScreenPoint b = ButtonCentre(HandSprite(kS9));
    constexpr ScreenPoint kEmpty{1275, 380};   // no Button here: a release leaves the drag going
    Press(a.x, a.y);
    ASSERT_EQ(M().drag.dragCard, kC3);
    Release(kEmpty.x, kEmpty.y);
    ASSERT_EQ(M().drag.dragCard, kC3) << "a release over empty space leaves the drag";
    clock.AdvanceMs(100);
    Press(b.x, b.y);
    EXPECT_EQ(M().drag.dragCard, kC3) << "within 100 ms";
    EXPECT_FALSE(gfx::FindSprite(HandSprite(kS9))->tintOn);
    Release(kEmpty.x, kEmpty.y);
    clock.AdvanceMs(1);
    Press(b.x, b.y);
    EXPECT_EQ(M().drag.dragCard, kS9);
    EXPECT_EQ(M().drag.dragX, static_cast<float>(b.x));
    EXPECT_TRUE(gfx::FindSprite(HandSprite(kS9))->tintOn);
}

TEST_F(TableActionsTest, AvatarClickOnlyEmptiesTheSelection) {
    REQUIRE_ASSETS();
    Select({kC3, kC4});
    ClickSprite(gfx::kSpriteAvatarRight + 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(M().selection.empty());
}

TEST_F(TableActionsTest, EmojiChooserPanelChoiceAndSend) {
    REQUIRE_ASSETS();
    ClickSprite(gfx::kSpriteEmojiSend);
    std::vector<Frame> sent = SentOf(op::kPlay, tx::send_emoji::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::send_emoji::kIndex], 3) << "the first send sends emoji 3";
    SendEmoji(0, 3);   // our echo: the chooser stays shut while it floats
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiSmall + 3);
    DrawFrames();
    EXPECT_FALSE(screens::Emojis().panelOpen);
    clock.AdvanceMs(2001);
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiSmall + 3);
    DrawFrames();
    ASSERT_TRUE(screens::Emojis().panelOpen);
    testsupport::SaveScreenshot("table_emoji_panel");
    ClickSprite(gfx::kSpriteEmojiSend);
    EXPECT_TRUE(Sent().empty()) << "the send button does nothing while the panel is open";
    ClickSprite(gfx::kSpriteEmojiLarge + 1);
    EXPECT_FALSE(screens::Emojis().panelOpen);
    EXPECT_EQ(screens::Emojis().chosenEmoji, 1);
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiSmall + 1);   // the chooser now shows emoji 1 ... and opens the panel again
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiLarge + 1);
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiSend);
    sent = SentOf(op::kPlay, tx::send_emoji::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::send_emoji::kIndex], 1);
}

}  // namespace
}  // namespace tabletest
