// The table model: card pictures, seat mapping, the hand, resetTable, the set-up
// layout, and the table events that store fields.
#include "client_snapshot.h"
#include "frame_builder.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "handler_fixture.h"
#include "wire/packets.h"
#include "shell/screen_state.h"
#include "table/card.h"
#include "table/model.h"

namespace {

using handlertest::HandlerTest;
using testsupport::FrameBuilder;
using core::Card;
using table::CardSeries;
using table::SeatSide;
namespace op = net::op;
namespace rx = net::rx;

// Every test reads and writes one shared model through this reference, so a value set in one case
// stays until it is changed or ResetTableModel runs.
table::TableModel& M() { return table::Model(); }

// ---- Card pictures -----------------------------------------------------------------------------

TEST(CardSprite, BothSeriesAndTheirFallbacks) {
    // Each row pairs a card and a series with the sprite id CardSprite must return for it.
    struct Case {
        Card card;
        CardSeries series;
        std::int32_t sprite;
    };
    const Case cases[] = {
        {{5, 2}, CardSeries::Hand, 601},   {{5, 2}, CardSeries::Table, 501}, {{5, 1}, CardSeries::Group, 600},
        {{1, 1}, CardSeries::Table, 502},  {{1, 1}, CardSeries::Hand, 602},  {{4, 13}, CardSeries::Table, 553},
        {{4, 13}, CardSeries::Hand, 653},  {{3, 7}, CardSeries::Group, 634}, {{2, 1}, CardSeries::Table, 515},
        // A suit outside 1..5 shows the suit-1 picture of its rank: table series, except in groups.
        {{7, 3}, CardSeries::Table, 504},  {{0, 3}, CardSeries::Hand, 504},  {{9, 3}, CardSeries::Group, 604},
    };
    // The streamed suit, rank and series name the failing row, since the loop alone does not.
    for (const Case& c : cases) {
        EXPECT_EQ(table::CardSprite(c.card, c.series), c.sprite)
            << int(c.card.suit) << "-" << int(c.card.rank) << " series " << int(c.series);
    }
}

// ---- Seats ------------------------------------------------------------------------------------------

TEST_F(HandlerTest, SeatMappingAndAvatarsFollowTheLocalSeat) {
    struct Case {
        std::int32_t local;
        std::int32_t left, right;
        std::int32_t leftAvatar, rightAvatar;
    };
    // The rows follow left = (local + 2) mod 3 and right = (local + 1) mod 3; for example, local 1
    // gives left 0 and right 2.
    const Case cases[] = {{0, 2, 1, 4, 6}, {1, 0, 2, 2, 7}, {2, 1, 0, 3, 5}};
    for (const Case& c : cases) {
        M().localSeat = c.local;
        EXPECT_EQ(table::LeftSeat(), c.left);
        EXPECT_EQ(table::RightSeat(), c.right);
        EXPECT_EQ(table::SideOf(c.local), SeatSide::Local);
        EXPECT_EQ(table::SideOf(c.left), SeatSide::Left);
        EXPECT_EQ(table::SideOf(c.right), SeatSide::Right);
        // Seat 3 lies outside the three seats, so it has no side whatever the local seat is.
        EXPECT_EQ(table::SideOf(3), SeatSide::None);
        // The avatars are worked out from localSeat when the layout runs, so the layout is redone
        // after each change of seat.
        table::LayOutTable();
        EXPECT_EQ(M().leftAvatar, c.leftAvatar);
        EXPECT_EQ(M().rightAvatar, c.rightAvatar);
    }
    // With no local seat, every seat query falls back: the side is None, the left seat is
    // kNotSeated and the anchor is a default point.
    M().localSeat = table::kNotSeated;
    EXPECT_EQ(table::SideOf(0), SeatSide::None);
    EXPECT_EQ(table::LeftSeat(), table::kNotSeated);
    EXPECT_EQ(table::SeatAnchor(0), table::Point{});
}

TEST_F(HandlerTest, SetUpLayoutCentresTheTableAndPutsTheAvatarsBesideIt) {
    // The sprite sizes fix the geometry checked below: the table is 900 by 500, the face-down card
    // 75 by 105, and avatar sprites 2 to 7 are 120 by 120.
    testsupport::MakeSolidSprite(gfx::kSpriteCardTable, 900, 500, SDL_Color{0, 90, 0, 255});
    testsupport::MakeSolidSprite(gfx::kSpriteFaceDownCard, 75, 105, SDL_Color{0, 0, 90, 255});
    for (int id = 2; id <= 7; ++id) testsupport::MakeSolidSprite(id, 120, 120, SDL_Color{90, 0, 0, 255});
    // Byte 8 carries the seat (1 here); byte 7 is the flag that the later test shows clearing the
    // hand.
    FrameBuilder(op::kSignal, rx::table_set_up::kSub, 11).U8(7, 1).U8(8, 1).Dispatch();
    EXPECT_EQ(M().localSeat, 1);
    EXPECT_FLOAT_EQ(M().tableBottomY, 500.0f);
    // The table sprite's centre is (640, 250) and it is 900 by 500, so its bottom edge is at 250 +
    // 500 / 2 = 500, the tableBottomY checked above.
    const gfx::Sprite* tableSprite = gfx::FindSprite(gfx::kSpriteCardTable);
    EXPECT_FLOAT_EQ(tableSprite->centerX, 640.0f);
    EXPECT_FLOAT_EQ(tableSprite->centerY, 250.0f);
    // The local seat sits at the horizontal centre of the table's bottom edge.
    EXPECT_EQ(table::SeatAnchor(1), (table::Point{640.0f, 500.0f}));
    // Left seat 0 (sprite 2), right seat 2 (sprite 7), half a face-down card in from the table's edges.
    EXPECT_EQ(table::SeatAnchor(0), (table::Point{640.0f - 450.0f + 37.5f, 250.0f}));
    // The right seat mirrors the left seat: the right edge is 640 + 450 = 1090, and half of the
    // 75-wide face-down card brings the anchor in to 1052.5.
    EXPECT_EQ(table::SeatAnchor(2), (table::Point{450.0f + 640.0f - 37.5f, 250.0f}));
}

TEST_F(HandlerTest, TableSetUpKeepsTheSeatForLargeSeatBytesAndResetsOnlyWithItsFlag) {
    // A seat and a one-card hand are set first, so the test can see which of them each set-up
    // frame keeps.
    M().localSeat = 2;
    M().hand = {Card{1, 1}};
    // Seat byte 3 is outside seats 0 to 2, so localSeat stays at 2; flag byte 7 is 0, so the hand
    // survives; bytes 9 and 10 land in resumeMode and currencyMode.
    FrameBuilder(op::kSignal, rx::table_set_up::kSub, 11).U8(7, 0).U8(8, 3).U8(9, 1).U8(10, 1).Dispatch();
    EXPECT_EQ(M().localSeat, 2);
    EXPECT_TRUE(M().resumeMode);
    EXPECT_EQ(M().currencyMode, 1);
    EXPECT_EQ(M().hand.size(), 1u);
    // With flag byte 7 set, the hand is emptied, and seat byte 0 is taken as the local seat.
    FrameBuilder(op::kSignal, rx::table_set_up::kSub, 11).U8(7, 1).U8(8, 0).U8(9, 0).U8(10, 0).Dispatch();
    EXPECT_EQ(M().localSeat, 0);
    EXPECT_FALSE(M().resumeMode);
    EXPECT_TRUE(M().hand.empty());
}

// ---- The hand ---------------------------------------------------------------------------------------

TEST(RemoveFromHand, RemovesOneEqualCardPerListedCard) {
    struct Case {
        std::vector<Card> hand;
        std::vector<Card> listed;
        std::vector<Card> left;
    };
    // a and b share rank 5 and differ only in suit, so the removal must compare the whole card and
    // not just its rank.
    const Card a{1, 5}, b{2, 5}, j{5, 1};
    const Case cases[] = {
        {{a, b, a}, {a, a}, {b}},        // listed twice, held twice: both go
        {{a, b}, {a, a}, {b}},           // listed twice, held once: one goes
        {{a, b, j}, {j, {3, 3}}, {a, b}},  // a card not held is skipped
        {{b, a, b}, {b}, {a, b}},        // the first equal card goes, later ones move up
        {{}, {a}, {}},
    };
    for (const Case& c : cases) {
        // The model is reset before each row, so nothing left by the previous row affects this
        // one.
        table::ResetTableModel();
        M().hand = c.hand;
        table::RemoveFromHand(c.listed);
        EXPECT_EQ(M().hand, c.left);
    }
}

TEST_F(HandlerTest, OwnHandReplacesTheHandWithAtMostThirteenCards) {
    M().localSeat = 0;
    M().seats[0].lastDrawn = Card{3, 3};
    M().hand = {Card{4, 4}};
    M().selection = {Card{4, 4}};
    // A button placed at index 5 shows whether the hand packet clears the button map.
    gfx::Buttons()[5] = gfx::Button{};
    FrameBuilder f(op::kLobby, rx::own_hand::kSub, 35);
    // Card i has its suit at byte 9 + i, equal to 1 + i % 4, and its rank at byte 22 + i, equal to
    // 1 + i; so card 0 is {1, 1} and card 12 is {1, 13}.
    for (std::uint8_t i = 0; i < 13; ++i) f.U8(9 + i, 1 + i % 4).U8(22 + i, 1 + i);
    // Count byte 200 is capped at thirteen cards, not read as two hundred.
    f.U8(8, 200).Dispatch();
    ASSERT_EQ(M().hand.size(), 13u);
    EXPECT_EQ(M().hand[0], (Card{1, 1}));
    EXPECT_EQ(M().hand[12], (Card{1, 13}));
    // The local seat's last drawn card is cleared when a new hand arrives.
    EXPECT_EQ(M().seats[0].lastDrawn, Card{});
    EXPECT_TRUE(gfx::Buttons().empty());
    EXPECT_EQ(M().selection.size(), 1u);   // a new hand leaves the selection alone
    // The builder still holds the same card bytes, so count 2 keeps only the first two cards, {1,
    // 1} and {2, 2}.
    f.U8(8, 2).Dispatch();
    EXPECT_EQ(M().hand, (std::vector<Card>{{1, 1}, {2, 2}}));
}

// ---- resetTable -------------------------------------------------------------------------------------

TEST_F(HandlerTest, ResetTableClearsTheRoundAndKeepsWhatOutlivesIt) {
    // Both button sprites must exist, because ResetTable hides them and the test then reads their
    // visibility.
    testsupport::MakeSolidSprite(gfx::kSpriteFightButton, 10, 10, SDL_Color{1, 1, 1, 255});
    testsupport::MakeSolidSprite(gfx::kSpriteGroupButton, 10, 10, SDL_Color{1, 1, 1, 255});
    gfx::Buttons()[1] = gfx::Button{};
    table::TableModel& m = M();
    // Every field below gets a non-default value, so each one either visibly resets or visibly
    // survives.
    m.localSeat = 1;
    m.seatInfo[1] = {"Ana", 5, 900, 1};
    m.seatInfo[2].plateCount = 9;
    m.stockCount = 12;
    m.hits = 44;
    m.crownSeat = 2;
    m.selection = {Card{1, 2}};
    m.drag = table::DragState{Card{1, 2}, 40, 5.0f, 6.0f};
    m.seats[1].lastDrawn = Card{1, 2};
    m.peekCards = {Card{1, 3}};
    m.banners.push_back(table::Banner{});
    m.resultsUntil = 77;
    m.hand = {Card{1, 2}};
    m.groups.push_back({{7, {Card{2, 1}, Card{2, 2}, Card{2, 3}}}});
    m.dealQueue.push_back(table::FlyingCard{});
    m.seats[2].melds.push_back(table::Meld{table::MeldCard{}});
    m.seats[2].discards.push_back(table::DiscardCard{});
    m.seats[0].revealedCards.push_back(Card{1, 1});
    m.seats[0].revealedGroups.push_back({});
    m.revealActive = true;
    m.roundTimerStart = 5;
    m.roundTimerDuration = 6000;
    m.turnSeat = 2;
    m.turnDuration = 15000;
    m.peekUntil = 99;
    m.fightOrder = 2;
    m.lastFighter = 1;
    m.firstFighter = 0;
    m.fightButtonVisible = true;
    m.fightBanners[1] = {1, 50, 20.0f, 1, 1, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 1, 1};
    m.dealtCount = 4;

    // A single call splits the model into the per-round state, which is cleared, and the state
    // that outlives a round, which is kept.
    table::ResetTable();

    EXPECT_FALSE(m.revealActive);
    EXPECT_EQ(m.roundTimerStart, 0u);
    // The round timer's start is cleared, but its duration keeps 6000.
    EXPECT_EQ(m.roundTimerDuration, 6000u);
    EXPECT_EQ(m.turnSeat, 0);
    EXPECT_EQ(m.turnDuration, 0);
    EXPECT_EQ(m.peekUntil, 0u);
    EXPECT_EQ(m.fightOrder, 0);
    // The fighter fields go to kNoFighter rather than to 0, since 0 is a real seat.
    EXPECT_EQ(m.lastFighter, table::kNoFighter);
    EXPECT_EQ(m.firstFighter, table::kNoFighter);
    EXPECT_FALSE(m.fightButtonVisible);
    EXPECT_FALSE(gfx::FindSprite(gfx::kSpriteFightButton)->visible);
    EXPECT_FALSE(gfx::FindSprite(gfx::kSpriteGroupButton)->visible);
    EXPECT_TRUE(gfx::Buttons().empty());
    EXPECT_TRUE(m.hand.empty());
    EXPECT_TRUE(m.groups.empty());
    EXPECT_TRUE(m.dealQueue.empty());
    for (const table::Seat& s : m.seats) EXPECT_TRUE(s.melds.empty() && s.discards.empty() &&
                                                     s.revealedCards.empty() && s.revealedGroups.empty());
    // Plate counts are cleared for every seat, even though names and balances are kept.
    for (const table::SeatInfo& i : m.seatInfo) EXPECT_EQ(i.plateCount, 0);
    EXPECT_EQ(m.fightBanners[1].active, 0);
    EXPECT_EQ(m.fightBanners[1].holdUntil, 0u);
    EXPECT_EQ(m.fightBanners[1].fontSize, 0.0f);
    EXPECT_EQ(m.fightBanners[1].done, 0);
    EXPECT_EQ(m.fightBanners[1].order, 0);
    EXPECT_EQ(m.dealtCount, 0);
    // Nothing picked in the last round carries over.
    EXPECT_TRUE(m.selection.empty());
    EXPECT_EQ(m.drag, table::DragState{});
    EXPECT_EQ(m.seats[1].lastDrawn, Card{});
    // What outlives a round.
    EXPECT_EQ(m.localSeat, 1);
    EXPECT_EQ(m.seatInfo[1].name, "Ana");
    EXPECT_EQ(m.seatInfo[1].balance, 900u);
    EXPECT_EQ(m.stockCount, 12);
    EXPECT_EQ(m.hits, 44);
    EXPECT_EQ(m.crownSeat, 2);
    // The peek cards, banners and results deadline are all kept, as the checks below show.
    EXPECT_EQ(m.peekCards.size(), 1u);
    EXPECT_EQ(m.banners.size(), 1u);
    EXPECT_EQ(m.resultsUntil, 77u);
}

TEST_F(HandlerTest, TableResetLocksInputUntilTheSeatBytesArrive) {
    M().hand = {Card{1, 1}};
    // A table reset on the play opcode empties the hand and locks input on the screen state.
    FrameBuilder(op::kPlay, rx::table_reset::kSub, 7).Dispatch();
    EXPECT_TRUE(M().hand.empty());
    EXPECT_TRUE(core::Screen().InputLock);
    // The seat bytes unlock input and store bytes 7, 8 and 9 as the status bytes of seats 0, 1 and
    // 2.
    FrameBuilder(op::kSignal, rx::seat_bytes::kSub, 10).U8(7, 0).U8(8, 1).U8(9, 2).Dispatch();
    EXPECT_FALSE(core::Screen().InputLock);
    EXPECT_EQ(M().seatInfo[0].statusByte, 0);
    EXPECT_EQ(M().seatInfo[1].statusByte, 1);
    EXPECT_EQ(M().seatInfo[2].statusByte, 2);
    // A lobby reset after this leaves input unlocked.
    FrameBuilder(op::kLobby, rx::reset::kSub, 7).Dispatch();
    EXPECT_FALSE(core::Screen().InputLock);
}

// ---- Stored fields ------------------------------------------------------------------------------

TEST_F(HandlerTest, BalanceIsKeptForTheLocalSeatUnlessItJumpsTooFar) {
    struct Case {
        std::uint32_t stored;
        std::uint8_t seat;
        std::uint32_t sent;
        std::uint32_t kept;
    };
    const Case cases[] = {
        {0, 1, 50000, 50000},     // nothing stored yet: any value
        {1000, 1, 10999, 10999},  // a rise of 9999
        {1000, 1, 11000, 1000},   // a rise of 10000 is not believed
        {1000, 1, 5, 5},          // any fall
        {1000, 2, 1200, 1000},    // another seat's balance is never stored
    };
    for (const Case& c : cases) {
        // The model is reset for each row, and seat 1 is made local before the stored balance is
        // planted.
        table::ResetTableModel();
        M().localSeat = 1;
        M().seatInfo[1].balance = c.stored;
        // Byte 7 names the seat and bytes 8 to 11 carry the balance.
        FrameBuilder(op::kLobby, rx::seat_balance::kSub, 12).U8(7, c.seat).U32(8, c.sent).Dispatch();
        EXPECT_EQ(M().seatInfo[1].balance, c.kept) << c.stored << " -> " << c.sent << " seat " << int(c.seat);
        // Seat 2's slot stays 0 in every row, including the row that sends a balance for seat 2.
        EXPECT_EQ(M().seatInfo[2].balance, 0u);
    }
}

TEST_F(HandlerTest, SeatNameStopsAtItsTerminatorOrTheFrameEnd) {
    // In a 16-byte frame, bytes 8 to 15 can hold the name; it ends at the first zero byte, so
    // "junk" is dropped.
    FrameBuilder(op::kLobby, rx::seat_name::kSub, 16).U8(7, 0).Raw(8, "Ana\0junk").Dispatch();
    EXPECT_EQ(M().seatInfo[0].name, "Ana");
    // "Bert" fills bytes 8 to 11 of a 12-byte frame with no terminator, so the name ends where the
    // frame ends.
    FrameBuilder(op::kLobby, rx::seat_name::kSub, 12).U8(7, 2).Raw(8, "Bert").Dispatch();
    EXPECT_EQ(M().seatInfo[2].name, "Bert");
    // An 8-byte frame has no name bytes at all, which stores an empty name.
    FrameBuilder(op::kLobby, rx::seat_name::kSub, 8).U8(7, 2).Dispatch();
    EXPECT_EQ(M().seatInfo[2].name, "");
}

TEST_F(HandlerTest, TurnStoresItsFieldsAndClearsButtonsOnTheLocalTurn) {
    M().localSeat = 2;
    gfx::Buttons()[3] = gfx::Button{};
    FrameBuilder f(op::kLobby, rx::turn::kSub, 32);
    // Byte 7 is the seat, bytes 8 to 11 the duration, the I32 at byte 16 the crown seat, and the
    // U32 at byte 24 the hits.
    f.U8(7, 1).U32(8, 15000).I32(16, 2).U32(24, 0xFFFFFFF0u).U32(28, 1).Dispatch();
    EXPECT_EQ(M().turnSeat, 1);
    EXPECT_EQ(M().turnDuration, 15000);
    // The turn start is taken from the current time, which reads 1000000 in this fixture.
    EXPECT_EQ(M().turnStart, 1000000u);
    EXPECT_EQ(M().hits, 0xFFFFFFF0ll);   // widened, never negative
    EXPECT_EQ(M().crownSeat, 2);
    // The turn belongs to seat 1, not to local seat 2, so the button is kept.
    EXPECT_EQ(gfx::Buttons().size(), 1u);
    // The same bytes with seat 2 make it the local turn, which clears every button.
    f.U8(7, 2).Dispatch();
    EXPECT_TRUE(gfx::Buttons().empty());
}

TEST_F(HandlerTest, TurnForNoSeatIsIgnoredWhole) {
    M().turnSeat = 1;
    const std::int32_t screen = core::Screen().CurrentState;
    // Seat byte 3 names no seat, so neither the turn fields nor the screen change.
    FrameBuilder(op::kLobby, rx::turn::kSub, 32).U8(7, 3).U32(8, 9).U8(12, 1).Dispatch();
    EXPECT_EQ(M().turnSeat, 1);
    EXPECT_EQ(M().turnDuration, 0);
    EXPECT_EQ(core::Screen().CurrentState, screen) << "a frame whose seat names no seat switches nothing";
    // A valid seat switches the screen to the table.
    FrameBuilder(op::kLobby, rx::turn::kSub, 32).U8(7, 2).U32(8, 9).U8(12, 1).Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable);
}

TEST_F(HandlerTest, ATurnLongerThanAnyRealOneShowsNoBar) {
    struct Case {
        std::uint32_t ms;
        std::int32_t stored;
    };
    // Durations up to 3600000 ms are stored as sent; anything longer, including values that would
    // be negative as int32, is stored as 0.
    for (const Case c : {Case{20000, 20000}, Case{3600000, 3600000}, Case{3600001, 0}, Case{0x80000000u, 0},
                         Case{0xFFFFFFFFu, 0}}) {
        FrameBuilder(op::kLobby, rx::turn::kSub, 32).U8(7, 2).U32(8, c.ms).U32(28, 1).Dispatch();
        EXPECT_EQ(M().turnDuration, c.stored) << c.ms;
        EXPECT_EQ(M().turnSeat, 2);
    }
}

TEST_F(HandlerTest, RevealedCardsSkipEmptySlotsAndAnEmptyGroupStillCounts) {
    FrameBuilder cards(op::kSignal, rx::revealed_cards::kSub, 32);
    // Suits are at byte 8 + k and ranks at byte 20 + k; slot 2 has suit 0, so it is skipped even
    // though its rank is 9.
    cards.U8(7, 2).U8(8, 1).U8(20, 4).U8(19, 5).U8(31, 2).U8(10, 0).U8(22, 9);
    cards.Dispatch();
    EXPECT_EQ(M().seats[2].revealedCards, (std::vector<Card>{{1, 4}, {5, 2}}));
    // A group frame with no cards still appends a group, and that group is empty.
    FrameBuilder(op::kSignal, rx::revealed_group::kSub, 32).U8(7, 0).Dispatch();
    // The second group has its suits at bytes 8 and 9 and its ranks at bytes 20 and 21, giving {3,
    // 7} and {3, 8}.
    FrameBuilder(op::kSignal, rx::revealed_group::kSub, 32).U8(7, 0).U8(8, 3).U8(20, 7).U8(9, 3).U8(21, 8).Dispatch();
    ASSERT_EQ(M().seats[0].revealedGroups.size(), 2u);
    EXPECT_TRUE(M().seats[0].revealedGroups[0].empty());
    EXPECT_EQ(M().seats[0].revealedGroups[1], (std::vector<Card>{{3, 7}, {3, 8}}));
}

TEST_F(HandlerTest, FightButtonPacketShowsAndHidesSprite63) {
    gfx::Sprite* button = testsupport::MakeSolidSprite(gfx::kSpriteFightButton, 10, 10, SDL_Color{1, 1, 1, 255});
    button->visible = false;
    // Any non-zero byte 7 (5 here) shows the button and sets the flag; zero hides both.
    FrameBuilder(op::kLobby, rx::fight_button::kSub, 8).U8(7, 5).Dispatch();
    EXPECT_TRUE(button->visible);
    EXPECT_TRUE(M().fightButtonVisible);
    FrameBuilder(op::kLobby, rx::fight_button::kSub, 8).U8(7, 0).Dispatch();
    EXPECT_FALSE(button->visible);
    EXPECT_FALSE(M().fightButtonVisible);
}

TEST_F(HandlerTest, RoundCountdownAndResultTakeTheirTimesFromNow) {
    // Bytes 8 to 11 give a duration of 8000, and the countdown starts at the current time.
    FrameBuilder(op::kLobby, rx::round_countdown::kSub, 12).U32(8, 8000).Dispatch();
    EXPECT_EQ(M().roundTimerStart, 1000000u);
    EXPECT_EQ(M().roundTimerDuration, 8000u);
    FrameBuilder r(op::kSignal, rx::round_result::kSub, 72);
    // Byte 7 is the winner seat and bytes 8 to 11 the hits awarded; the 20-byte seat records begin
    // at 12, 32 and 52.
    r.U8(7, 2).U32(8, 30);
    // Seat 1's record starts at 12 + 20.
    r.U8(32, 4).U16(36, 11).U16(38, 12).U16(40, 13).U16(42, 14).U16(44, 15).U16(46, 16).U16(48, 17).U16(50, 18);
    // Seat 2's part in the ending and its points, in bytes 1 and 2..3 of its record.
    r.U8(52 + 1, rx::round_result::kRoleWentOut).U16(52 + 2, 0);
    // In seat 0's record, byte 1 holds the role and bytes 2 to 3 hold 27 points.
    r.U8(12 + 1, rx::round_result::kRoleNone).U16(12 + 2, 27);
    r.Dispatch();
    EXPECT_EQ(M().winnerSeat, 2);
    EXPECT_EQ(M().hitsAwarded, 30u);
    // Seat 1's record gives 4 from byte 0, zero role and points, then the eight U16 values from
    // bytes 36 to 50.
    EXPECT_EQ(M().seatResults[1], (table::SeatResult{4, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(M().seatResults[0], (table::SeatResult{0, rx::round_result::kRoleNone, 27}));
    EXPECT_EQ(M().seatResults[2].role, rx::round_result::kRoleWentOut);
    // Results stay up for 7500 ms counted from the current time.
    EXPECT_EQ(M().resultsUntil, 1000000u + 7500u);
}

}  // namespace
