// The card actions through the real click path: synthetic presses and releases go
// through the main loop's event handling and the click dispatcher to the Buttons the
// table frames drew; what reaches the server is read from the caught sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "gfx/button.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "table/actions.h"
#include "table/layout.h"
#include "frame_builder.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace tx = net::tx;

constexpr Card kC3{1, 3}, kC4{1, 4}, kC5{1, 5}, kD9{2, 9}, kH9{3, 9}, kS9{4, 9}, kH2{3, 2};
constexpr ScreenPoint kTableTop{640, 15};
constexpr int kW = gfx::kWindowWidth, kH = gfx::kWindowHeight;
constexpr std::uint8_t kJokerSuit = 5;   // on the table picture, clear of every card and pile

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
    bool Visible(std::int32_t id) {
        const gfx::Sprite* s = gfx::FindSprite(id);   // the new-meld place has no sprite before it first shows
        return s != nullptr && s->visible;
    }
};

// The bare felt never plays picked cards: it says where they go and keeps them. The
// new-meld place, shown while cards are picked, lays three or more as a meld and says
// why not for fewer.
TEST_F(TableActionsTest, TheFeltSaysWhereCardsGoAndKeepsThemTheNewMeldPlaceLaysThem) {
    REQUIRE_ASSETS();
    struct Case {
        std::vector<Card> selected;
        const char* feltSays;   // a word of the felt's notice
        bool melds;             // the new-meld place sends them as a meld
    };
    const Case cases[] = {
        {{kD9}, "discard pile", false},
        {{kC3, kC4}, "no meld", false},
        {{kC5, kC3, kC4}, "New meld", true},
        {{kC3, kC4, kC5, kD9}, "New meld", true},
    };
    DrawFrames();
    EXPECT_FALSE(Visible(gfx::kSpriteMeldDropZone)) << "no place shown while nothing is picked";
    for (const Case& c : cases) {
        const std::size_t n = c.selected.size();
        for (Card card : c.selected) {
            ClickSprite(HandSprite(card));
            DrawFrames();
        }
        ASSERT_EQ(M().selection, c.selected);
        ASSERT_TRUE(Visible(gfx::kSpriteMeldDropZone)) << n;

        screens::Notices().notices.clear();
        ClickTable();
        EXPECT_TRUE(Sent().empty()) << n << ": the felt sends nothing";
        EXPECT_EQ(M().selection, c.selected) << n << ": and keeps the picked cards";
        EXPECT_EQ(Visible(gfx::kSpriteGroupButton), n >= 3) << n << ": the group button stays where it showed";
        ASSERT_FALSE(screens::Notices().notices.empty()) << n << ": it says why";
        EXPECT_NE(screens::Notices().notices.back().text.find(c.feltSays), std::string::npos)
            << screens::Notices().notices.back().text;
        DrawFrames();

        if (n == 3) testsupport::SaveScreenshot("table_new_meld_place_and_a_refused_click");
        // The place lies on the felt beside the own melds, clear of the piles.
        const gfx::Button& zone = gfx::Buttons().at(gfx::kSpriteMeldDropZone);
        EXPECT_GT(zone.centerY, table::CentreOf(gfx::kSpriteCardTable).y) << "the own side of the table";
        screens::Notices().notices.clear();
        ClickSprite(gfx::kSpriteMeldDropZone);
        const std::vector<Frame> sent = Sent();
        if (!c.melds) {
            EXPECT_TRUE(sent.empty()) << n;
            EXPECT_EQ(M().selection, c.selected) << n;
            ASSERT_FALSE(screens::Notices().notices.empty()) << n;
            EXPECT_NE(screens::Notices().notices.back().text.find("three cards or more"), std::string::npos);
            M().selection.clear();
            DrawFrames();
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << n;
        ASSERT_TRUE(IsPacket(sent[0], op::kPlay, tx::meld_from_hand::kSub));
        EXPECT_EQ(sent[0][tx::meld_from_hand::kCount], n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(CardAt(sent[0], tx::meld_from_hand::kCards + 2 * i), c.selected[i]) << "selection order";
        }
        EXPECT_TRUE(M().selection.empty());
        EXPECT_TRUE(screens::Notices().notices.empty()) << "a click that was used says nothing";
        DrawFrames();
        EXPECT_FALSE(Visible(gfx::kSpriteMeldDropZone));
    }
}

TEST_F(TableActionsTest, TheNewMeldPlaceGoesWhenTheHandsAreRevealed) {
    REQUIRE_ASSETS();
    Select({kC3, kC4, kC5});
    ASSERT_TRUE(Visible(gfx::kSpriteMeldDropZone));
    SendReveal();
    DrawFrames();
    EXPECT_FALSE(Visible(gfx::kSpriteMeldDropZone)) << "no place to lay a meld once the round is over";
}

TEST_F(TableActionsTest, SelectingAThirdCardShowsTheGroupButtonAboveItAndTheGroupGoesOut) {
    REQUIRE_ASSETS();
    Select({kC3, kC4});
    EXPECT_FALSE(Visible(gfx::kSpriteGroupButton));
    Select({kC5});
    ASSERT_TRUE(Visible(gfx::kSpriteGroupButton));
    const gfx::Sprite* third = gfx::FindSprite(HandSprite(kC5));
    EXPECT_FLOAT_EQ(table::Actions().groupButtonX, third->centerX);
    // Above the row: it covers no corner of any hand card.
    DrawFrames();
    const gfx::Button& button = gfx::Buttons().at(gfx::kSpriteGroupButton);
    for (const Card c : M().hand) {
        const gfx::Button& card = gfx::Buttons().at(HandSprite(c));
        EXPECT_LE(button.centerY + button.height / 2, card.centerY - card.height / 2) << "over a card's corner";
    }
    testsupport::SaveScreenshot("table_group_button");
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

// The table's leave button asks the server to seat the player out (F1/05) and sends
// nothing else; the server decides when (now between rounds, else at the round's end).
TEST_F(TableActionsTest, TheLeaveButtonSendsTheLeaveRequestAndNothingElse) {
    REQUIRE_ASSETS();
    ASSERT_TRUE(Visible(gfx::kSpriteLeaveTable));
    ClickSprite(gfx::kSpriteLeaveTable);
    const std::vector<Frame> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], op::kLobby, tx::leave_waiting::kSub));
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
    screens::Notices().notices.clear();
    ClickSprite(pile);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().selection, (std::vector<Card>{kC4, kC5})) << "two selected cards stay selected";
    ASSERT_FALSE(screens::Notices().notices.empty()) << "and the player is told why";
    EXPECT_EQ(screens::Notices().notices.back().text, "Discard one card at a time.");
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
    screens::Notices().notices.clear();
    ClickSprite(pile);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(M().selection, (std::vector<Card>{kH9}));
    ASSERT_FALSE(screens::Notices().notices.empty()) << "one card cannot take a discard: said, not silent";
    EXPECT_EQ(screens::Notices().notices.back().text,
              "To take Ben's discard, pick two cards or more that meld with it.");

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

TEST_F(TableActionsTest, AHandCardDraggedOntoTheOwnPileIsDiscarded) {
    REQUIRE_ASSETS();
    const ScreenPoint from = ButtonCentre(HandSprite(kC4));
    const table::Point pile = table::PileRestOf(0);
    // Dropped on an opponent's pile first: nothing is sent, the drag goes on.
    const table::Point other = table::PileRestOf(1);
    Press(from.x, from.y);
    DrawFrames();
    Motion(static_cast<int>(other.x), static_cast<int>(other.y));
    Release(static_cast<int>(other.x), static_cast<int>(other.y));
    EXPECT_TRUE(SentOf(op::kPlay, tx::discard::kSub).empty());
    Sent();
    clock.AdvanceMs(200);

    Press(from.x, from.y);
    EXPECT_EQ(M().drag.dragCard, kC4);
    DrawFrames();
    Motion(static_cast<int>(pile.x), static_cast<int>(pile.y));
    DrawFrames();
    Release(static_cast<int>(pile.x), static_cast<int>(pile.y));
    const std::vector<Frame> sent = SentOf(op::kPlay, tx::discard::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CardAt(sent[0], tx::discard::kCard), kC4);
    EXPECT_EQ(M().drag, table::DragState{});
}

// A lay-off goes only to the meld under the pointer: a side seat's turned stack takes a
// click where it is drawn, and the felt beside it takes none as a lay-off.
TEST_F(TableActionsTest, ALayOffGoesOnlyToTheMeldUnderThePointer) {
    REQUIRE_ASSETS();
    SendMeldFromHand(6, 1, {{2, 1}, {2, 2}, {2, 3}}, /*atOnce=*/true);
    SendMeldFromHand(7, 1, {{1, 7}, {3, 7}, {4, 7}}, /*atOnce=*/true);
    DrawFrames(50);   // turned
    clock.AdvanceMs(2501);
    DrawFrames();
    Sent();
    const gfx::Button& stack = gfx::Buttons().at(TableSprite({2, 3}));
    const gfx::Button& other = gfx::Buttons().at(TableSprite({4, 7}));
    ASSERT_GT(stack.width, stack.height) << "the Button lies across, as the turned card is drawn";
    EXPECT_FALSE(std::abs(stack.centerX - other.centerX) < (stack.width + other.width) / 2 &&
                 std::abs(stack.centerY - other.centerY) < (stack.height + other.height) / 2)
        << "the two stacks apart";

    // Just beside the stack's drawn edge (where an upright card's Button used to reach): the felt.
    Select({kD9});
    screens::Notices().notices.clear();
    const int beside = static_cast<int>(stack.centerY + stack.height / 2 + 3);
    const int x = static_cast<int>(stack.centerX);
    ASSERT_FALSE(std::abs(x - other.centerX) <= other.width / 2 &&
                 std::abs(beside - other.centerY) <= other.height / 2);
    Click(x, beside);
    EXPECT_TRUE(SentOf(op::kPlay, tx::lay_off::kSub).empty()) << "no lay-off off the meld";
    EXPECT_EQ(M().selection, (std::vector<Card>{kD9}));
    EXPECT_FALSE(screens::Notices().notices.empty());

    // On the stack's far end, where only the turned card lies.
    Click(static_cast<int>(stack.centerX + stack.width / 2 - 3), static_cast<int>(stack.centerY));
    const std::vector<Frame> sent = SentOf(op::kPlay, tx::lay_off::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::lay_off::kMeldId], 6);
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
    ClickSprite(gfx::kSpriteEmojiPanel + 1);
    EXPECT_FALSE(screens::Emojis().panelOpen);
    EXPECT_EQ(screens::Emojis().chosenEmoji, 1);
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiSmall + 1);   // the chooser now shows emoji 1 ... and opens the panel again
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiPanel + 1);
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiSend);
    sent = SentOf(op::kPlay, tx::send_emoji::kSub);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][tx::send_emoji::kIndex], 1);
}

// ---- Nothing under the open emoji panel takes a click ----------------------------------------

// A point inside the Button of `under` and of `over`, clear of every Button in `avoid`.
std::optional<ScreenPoint> PointOnBoth(std::int32_t under, std::int32_t over, std::vector<std::int32_t> avoid) {
    const gfx::Button& a = gfx::Buttons().at(under);
    const gfx::Button& b = gfx::Buttons().at(over);
    for (int y = 0; y < kH; y += 2) {
        for (int x = 0; x < kW; x += 2) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (!gfx::Contains(a, fx, fy) || !gfx::Contains(b, fx, fy)) continue;
            const bool clear = std::none_of(avoid.begin(), avoid.end(), [&](std::int32_t id) {
                return gfx::Contains(gfx::Buttons().at(id), fx, fy);
            });
            if (clear) return ScreenPoint{x, y};
        }
    }
    return std::nullopt;
}

TEST_F(TableActionsTest, TheOpenEmojiPanelTakesEveryClickThatFallsOnIt) {
    REQUIRE_ASSETS();
    // A local meld lies under the panel's middle, the local pile under its right end.
    SendMeldFromHand(4, 0, {kC3, kC4, kC5}, /*atOnce=*/true);
    SendDiscard(0, kH9);
    Settle();
    DrawFrames();
    Sent();   // the landing's report
    std::vector<std::int32_t> emojis;
    for (int i = 0; i < gfx::kEmojiCount; ++i) emojis.push_back(gfx::kSpriteEmojiPanel + i);
    struct Case {
        const char* what;
        std::int32_t under;   // a card Button the click also lies on
        std::int32_t over;    // the panel Button clicked
        int chosen;           // the emoji chosen, or -1: the backdrop swallows the click
    };
    const Case cases[] = {
        {"an emoji over a meld card", TableSprite(kC4), gfx::kSpriteEmojiPanel + 1, 1},
        {"an emoji over the table", gfx::kSpriteCardTable, gfx::kSpriteEmojiPanel + 0, 0},
        {"the backdrop between two emojis over the table", gfx::kSpriteCardTable, gfx::kSpriteEmojiPanelBackdrop, -1},
        {"the backdrop over a meld card", TableSprite(kC4), gfx::kSpriteEmojiPanelBackdrop, -1},
        {"the backdrop over the own pile", TableSprite(kH9), gfx::kSpriteEmojiPanelBackdrop, -1},
    };
    for (const Case& c : cases) {
        screens::Emojis().chosenEmoji = 5;
        DrawFrames();
        ClickSprite(gfx::kSpriteEmojiSmall + 5);   // open the panel
        DrawFrames();
        ASSERT_TRUE(screens::Emojis().panelOpen) << c.what;
        Select({kD9});   // one card picked: a table or pile click would discard it, a meld click lay it off
        ASSERT_EQ(M().selection.size(), 1u) << c.what;
        if (&c == &cases[0]) testsupport::SaveScreenshot("table_emoji_panel_over_cards");
        const std::optional<ScreenPoint> p =
            PointOnBoth(c.under, c.over, c.chosen < 0 ? emojis : std::vector<std::int32_t>{});
        ASSERT_TRUE(p.has_value()) << c.what << ": the layout no longer puts it under the panel";
        Click(p->x, p->y);
        EXPECT_TRUE(Sent().empty()) << c.what << ": nothing reaches the server";
        EXPECT_TRUE(M().peekCards.empty() || M().peekUntil == 0) << c.what << ": no peek";
        if (c.chosen >= 0) {
            EXPECT_FALSE(screens::Emojis().panelOpen) << c.what;
            EXPECT_EQ(screens::Emojis().chosenEmoji, c.chosen) << c.what;
        } else {
            EXPECT_TRUE(screens::Emojis().panelOpen) << c.what << ": the panel stays open";
            EXPECT_EQ(screens::Emojis().chosenEmoji, 5) << c.what;
            ClickSprite(gfx::kSpriteEmojiPanel + 5);   // close it for the next case
        }
        DrawFrames();
        M().selection.clear();
        DrawFrames();
    }
}

TEST_F(TableActionsTest, AFloaterNeitherFixesNorHidesThePanelsEmojis) {
    REQUIRE_ASSETS();
    SendEmoji(1, 2);   // emoji 2 floats at the right seat before the panel ever showed it
    DrawFrames();
    clock.AdvanceMs(2001);
    DrawFrames();
    ASSERT_TRUE(screens::Emojis().floaters.empty());
    ClickSprite(gfx::kSpriteEmojiSmall + screens::Emojis().chosenEmoji);
    DrawFrames();
    ASSERT_TRUE(screens::Emojis().panelOpen);
    SendEmoji(2, 4);   // a floater that expires while the panel is open
    DrawFrames();
    clock.AdvanceMs(2001);
    DrawFrames();
    EXPECT_TRUE(gfx::FindSprite(gfx::kSpriteEmojiPanel + 4)->visible) << "the expiry hid a panel emoji";
    SendEmoji(1, 1);
    DrawFrames();
    ClickSprite(gfx::kSpriteEmojiPanel + 2);
    EXPECT_EQ(screens::Emojis().chosenEmoji, 2) << "the emoji that floated first can be chosen";
    EXPECT_TRUE(gfx::FindSprite(gfx::kSpriteEmojiLarge + 1)->visible) << "a choice hid a live floater";
}

// ---- A new round starts clean ----------------------------------------------------------------

TEST_F(TableActionsTest, TheNextRoundInheritsNoSelectionUngroupButtonDrawnCardOrDrag) {
    REQUIRE_ASSETS();
    enum class Start { SetUp, FirstDealtCard, CountdownOut };
    struct Case {
        const char* how;
        Start start;
    };
    const Case cases[] = {
        {"table set-up with its reset flag", Start::SetUp},
        {"the first dealt card", Start::FirstDealtCard},
        {"the countdown running out", Start::CountdownOut},
    };
    for (const Case& c : cases) {
        // Round one, by clicks: a card drawn, a group offered for ungrouping, one card
        // picked and another pressed (a drag that never ends).
        SeatAt(0);
        SendHand({kC3, kC4, kC5, kD9, kH9});
        SendCardFromStock(0, 0, kS9);
        Settle();
        ASSERT_EQ(M().seats[0].lastDrawn, kS9) << c.how;
        SendGroup(12, 0, {kC3, kC4, kC5});
        DrawFrames();
        ClickSprite(HandSprite(kC4));
        ASSERT_TRUE(Visible(gfx::kSpriteUngroupButton)) << c.how;
        DrawFrames();
        Select({kD9});
        const ScreenPoint h9 = ButtonCentre(HandSprite(kH9));
        Press(h9.x, h9.y);
        ASSERT_NE(M().drag.dragCard.suit, 0) << c.how;
        Sent();

        switch (c.start) {
            case Start::SetUp: SeatAt(0); break;
            case Start::FirstDealtCard: SendCardFromStock(0, 1, Card{}); break;
            case Start::CountdownOut:
                SendCountdown(1000);
                clock.AdvanceMs(1001);
                DrawFrames();
                break;
        }
        // Round two deals last round's drawn card again.
        SendHand({kS9, kD9, kH9, kC3});
        DrawFrames();
        EXPECT_TRUE(M().selection.empty()) << c.how;
        EXPECT_EQ(M().drag, table::DragState{}) << c.how;
        EXPECT_EQ(M().seats[0].lastDrawn, Card{}) << c.how;
        EXPECT_FALSE(Visible(gfx::kSpriteUngroupButton)) << c.how;
        // The hand lies evenly spaced: no card sits half a card over its neighbour.
        const float step = gfx::FindSprite(HandSprite(kD9))->centerX - gfx::FindSprite(HandSprite(kS9))->centerX;
        EXPECT_FLOAT_EQ(gfx::FindSprite(HandSprite(kH9))->centerX - gfx::FindSprite(HandSprite(kD9))->centerX, step)
            << c.how;
        // The first pick and a click on the own pile in the new round discard exactly that card.
        SendDiscard(0, kC5);
        Settle();
        Sent();
        Select({kS9});
        ClickSprite(TableSprite(kC5));
        const std::vector<Frame> sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << c.how;
        ASSERT_TRUE(IsPacket(sent[0], op::kPlay, tx::discard::kSub)) << c.how;
        EXPECT_EQ(CardAt(sent[0], tx::discard::kCard), kS9) << c.how;
        DrawFrames();
    }
}

// ---- Hostile values --------------------------------------------------------------------------

TEST_F(TableActionsTest, ARankNoSuitHasDrawsTheUnknownCardAndMovesNoOtherCardsButton) {
    REQUIRE_ASSETS();
    SendDiscard(1, kC3);   // a real card on the right seat's pile, in the table series
    Settle();
    const gfx::Button before = gfx::Buttons().at(TableSprite(kC3));
    struct Case {
        Card card;
    };
    for (const Case c : {Case{{1, 0}}, Case{{1, 14}}, Case{{4, 60}}, Case{{5, 3}}, Case{{2, 255}}, Case{{9, 0}}}) {
        EXPECT_EQ(TableSprite(c.card), gfx::kSpriteUnknownCard) << int(c.card.suit) << "-" << int(c.card.rank);
        EXPECT_EQ(HandSprite(c.card), gfx::kSpriteUnknownCard) << int(c.card.suit) << "-" << int(c.card.rank);
    }
    // Rank 100 of suit 1 would be table sprite 601: a hand card's Button.
    SendHand({kC3, kC4, {1, 100}});
    SendMeldFromHand(3, 2, {{1, 100}, {4, 60}, {1, 0}}, /*atOnce=*/true);
    DrawFrames();
    const gfx::Button& after = gfx::Buttons().at(TableSprite(kC3));
    EXPECT_EQ(after.centerX, before.centerX);
    EXPECT_EQ(after.centerY, before.centerY);
    EXPECT_EQ(gfx::Buttons().count(gfx::HandCardSpriteId(kJokerSuit, 2)), 0u) << "no joker is in the hand";
    EXPECT_TRUE(gfx::Buttons().count(gfx::kSpriteUnknownCard));
}

}  // namespace
}  // namespace tabletest
