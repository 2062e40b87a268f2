// The table plays as the server sends them: where cards start and end, what leaves
// the hand, which sounds play and when the report goes out; and the bounds on every
// list a packet appends to.
#include <gtest/gtest.h>

#include "frame_builder.h"
#include "gfx/button.h"
#include "gfx/sprite_ids.h"
#include "wire/packets.h"
#include "screens/emojis.h"
#include "table/layout.h"
#include "table/meld_layout.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace rx = net::rx;
using gfx::SoundSlot;
using testsupport::FrameBuilder;

constexpr Card kC2{1, 2}, kC6{1, 6}, kC3{1, 3}, kC4{1, 4}, kC5{1, 5}, kD9{2, 9}, kH9{3, 9}, kS9{4, 9}, kJoker{5, 1};

table::Point TableCentre() { return table::CentreOf(gfx::kSpriteCardTable); }

std::size_t Reports(const std::vector<Frame>& sent) {
    std::size_t n = 0;
    for (const Frame& f : sent) n += IsPacket(f, op::kSignal, net::tx::report::kSub) ? 1 : 0;
    return n;
}

class TableEventsTest : public TableTest {};

// In resume mode the discard is placed on its pile target at once, yet the report waits for the
// first drawn frame, where the card counts as settled; frames after that send no second report.
TEST_F(TableEventsTest, LocalDiscardInResumeModeIsOnThePileAtOnceAndReportedWhenAtRest) {
    REQUIRE_ASSETS();
    SeatAt(0, /*resume=*/true);
    SendHand({kC3, kC4, kD9});
    // A selected card other than the one discarded: the discard still clears the whole selection,
    // as checked below.
    M().selection = {kC3};
    // Sent() and TakeSounds() are called for their side effect here, so the checks that follow see
    // only the frames and sounds of the discard.
    Sent();
    TakeSounds();

    // The local seat discards kC4 from its own hand; the remaining cards keep their order.
    SendDiscard(0, kC4);
    ASSERT_EQ(M().seats[0].discards.size(), 1u);
    const table::DiscardCard& d = M().seats[0].discards[0];
    EXPECT_EQ(d.x, d.targetX);
    EXPECT_EQ(d.y, d.targetY);
    EXPECT_EQ(M().hand, (std::vector<Card>{kC3, kD9}));
    EXPECT_TRUE(M().selection.empty());
    EXPECT_EQ(TakeSounds(), std::vector<SoundSlot>{SoundSlot::Down});
    EXPECT_EQ(Reports(Sent()), 0u) << "the landing reports, not the event";

    // One frame is enough to land the card: settled turns to 1 and the single report goes out in
    // that frame.
    DrawFrames();
    EXPECT_EQ(M().seats[0].discards[0].settled, 1u);
    EXPECT_EQ(Reports(Sent()), 1u);
    DrawFrames(3);
    EXPECT_EQ(Reports(Sent()), 0u) << "a discard reports once";
}

TEST_F(TableEventsTest, TakenDiscardLeavesThePileAndItsMeldCardStartsWhereItLay) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kC3, kC4, kC5, kD9});
    // Two discards on the right seat's pile, so kC5 is the top card and taking it must leave kH9
    // behind.
    SendDiscard(1, kH9);   // the right seat's pile
    SendDiscard(1, kC5);
    Settle();
    // A copy, not a reference: the taken card leaves the discards vector, and its old position is
    // needed to check where the meld card starts.
    const table::DiscardCard top = M().seats[1].discards[1];
    Sent();
    TakeSounds();

    // Meld id 4 for seat 0, built with the top card of seat 1's pile and kC3 and kC4 from the
    // hand.
    SendMeldWithDiscard(4, 0, 1, kC5, {kC3, kC4, kC5});
    ASSERT_EQ(M().seats[1].discards.size(), 1u);
    EXPECT_EQ(M().seats[1].discards[0].card, kH9);
    ASSERT_EQ(M().seats[0].melds.size(), 1u);
    const table::Meld& meld = M().seats[0].melds[0];
    ASSERT_EQ(meld.size(), 3u);
    // The meld is ordered by rank, so meld[2] is kC5: it starts where the top discard lay, while
    // the two hand cards start at the table centre's x on tableBottomY.
    EXPECT_EQ(meld[2].x, top.x);
    EXPECT_EQ(meld[2].y, top.y);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(meld[i].x, TableCentre().x) << i;
        EXPECT_EQ(meld[i].y, M().tableBottomY) << i;
    }
    EXPECT_EQ(M().hand, (std::vector<Card>{kD9}));
    // A local meld reports at once; the sound is Chow, not the Down of a plain meld.
    EXPECT_EQ(Reports(Sent()), 1u);
    EXPECT_EQ(TakeSounds(), std::vector<SoundSlot>{SoundSlot::Chow});
}

TEST_F(TableEventsTest, LocalLayOffOnTheLeftSeatsMeldTakesItsPlacesInRankOrderTurnedAsThatMeld) {
    REQUIRE_ASSETS();
    SeatAt(0);   // left seat is 2
    SendHand({kC2, kC6, kD9});
    // Meld id 7 at seat 2, laid in the order 5 3 4.
    SendMeldFromHand(7, 2, {kC5, kC3, kC4});
    Settle();
    ASSERT_EQ(M().seats[2].melds[0].size(), 3u);
    EXPECT_EQ(M().seats[2].melds[0][0].card, kC3) << "shown by rank, whatever the order laid";
    const table::MeldCard first = M().seats[2].melds[0][0];
    // The left seat's cards lie turned -90 degrees; every laid-off card must take this rotation
    // and pending rotation.
    EXPECT_EQ(first.rotation, -90.0f);
    Sent();
    TakeSounds();

    // Meld id 7 at seat 2, laid off by seat 0 with kC6 and kC2 given out of order; they sort in at
    // both ends, giving 2 to 6.
    SendLayOff(7, 0, 2, {kC6, kC2});
    const table::Meld& meld = M().seats[2].melds[0];
    ASSERT_EQ(meld.size(), 5u);
    const Card order[] = {kC2, kC3, kC4, kC5, kC6};
    // The fan step down the side column is measured in table card widths times kMeldFanStep.
    const float cw = table::TableCardSize().w;
    for (int i = 0; i < 5; ++i) {
        const table::MeldCard& c = meld[i];
        EXPECT_EQ(c.card, order[i]) << i;
        // collapseAt 0 means no fold is scheduled, so the meld is spread again straight after the
        // lay-off.
        EXPECT_EQ(c.collapseAt, 0u) << "the meld spreads out again at once";
        EXPECT_EQ(c.targetX, first.targetX) << "one column, down the left seat's side";
        if (i > 0) {
            EXPECT_NEAR(c.targetY - meld[i - 1].targetY, cw * table::kMeldFanStep, 0.01f) << i;
        }
        EXPECT_EQ(c.rotation, first.rotation) << i;
        EXPECT_EQ(c.pendingRotation, first.pendingRotation) << i;
    }
    // The laid-off cards come from the player's side of the table and slide there.
    for (int i : {0, 4}) {
        // Indices 0 and 4 hold kC2 and kC6, the two laid-off cards; the other three keep their
        // places.
        EXPECT_EQ(meld[i].x, TableCentre().x) << i;
        EXPECT_EQ(meld[i].y, M().tableBottomY) << i;
    }
    EXPECT_EQ(M().hand, (std::vector<Card>{kD9}));
    EXPECT_EQ(Reports(Sent()), 1u);
    EXPECT_EQ(TakeSounds(), std::vector<SoundSlot>{SoundSlot::Block});
    // After settling every card, old and new, has reached its target.
    Settle();
    for (const table::MeldCard& c : meld) {
        EXPECT_EQ(c.x, c.targetX);
        EXPECT_EQ(c.y, c.targetY);
    }
}

TEST_F(TableEventsTest, MeldsGroupsAndUngroupsOfTheEdgeCases) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kC3, kC4, kC5, kD9, kH9, kS9});
    Sent();
    TakeSounds();

    // Two cards make no group: no change, no sound, no report.
    SendGroup(5, 0, {kC3, kC4});
    EXPECT_TRUE(M().groups.empty());
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(Reports(Sent()), 0u);

    // An empty meld still takes a slot, plays and reports.
    SendMeldFromHand(1, 0, {});
    ASSERT_EQ(M().seats[0].melds.size(), 1u);
    EXPECT_TRUE(M().seats[0].melds[0].empty());
    EXPECT_EQ(TakeSounds(), std::vector<SoundSlot>{SoundSlot::Down});
    EXPECT_EQ(Reports(Sent()), 1u);

    // An unknown ungroup id changes nothing but still reports and plays.
    SendUngroup(9, 0);
    EXPECT_EQ(M().hand.size(), 6u);
    EXPECT_EQ(TakeSounds(), std::vector<SoundSlot>{SoundSlot::Down});
    EXPECT_EQ(Reports(Sent()), 1u);

    // Ids of 256 and more never match the one-byte ungroup id.
    SendGroup(256, 0, {kC3, kC4, kC5});
    SendGroup(5, 0, {kD9, kH9, kS9});
    // Outside resume mode both groups take their cards out of the hand, leaving it empty.
    EXPECT_EQ(M().hand.empty(), true);
    TakeSounds();
    Sent();
    // Ungroup 0 leaves both groups in place and the hand empty.
    SendUngroup(0, 0);
    EXPECT_EQ(M().groups.size(), 2u);
    EXPECT_TRUE(M().hand.empty());
    SendUngroup(5, 0);
    ASSERT_EQ(M().groups.size(), 1u);
    EXPECT_EQ(M().groups[0].begin()->first, 256);
    EXPECT_EQ(M().hand, (std::vector<Card>{kD9, kH9, kS9})) << "a group comes back at the end of the hand";
    // Two reports since the last drain: ungroup 0 reported although it changed nothing, and
    // ungroup 5 reported too.
    EXPECT_EQ(Reports(Sent()), 2u);
}

TEST_F(TableEventsTest, GroupByAnotherSeatOnlyPlaysAndTheLocalGroupInResumeModeIsSilent) {
    REQUIRE_ASSETS();
    SeatAt(0, /*resume=*/true);
    SendHand({kC3, kC4, kC5});
    TakeSounds();
    // A group by seat 1 only plays the Group sound; it adds nothing to the local groups.
    SendGroup(3, 1, {kD9, kH9, kS9});
    EXPECT_TRUE(M().groups.empty());
    EXPECT_EQ(TakeSounds(), std::vector<SoundSlot>{SoundSlot::Group});
    // In resume mode the local group is recorded but takes no cards from the hand and plays
    // nothing.
    SendGroup(4, 0, {kC3, kC4, kC5});
    ASSERT_EQ(M().groups.size(), 1u);
    EXPECT_EQ(M().hand.size(), 3u) << "a replayed group leaves the hand as the server sent it";
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(TableEventsTest, CardFromStockFliesFromTheTableCentreToItsSeat) {
    REQUIRE_ASSETS();
    // With local seat 1, the flight rotation is 0 for the own seat, 90 for the right seat and -90
    // for the left.
    SeatAt(1);   // right seat 2, left seat 0
    TakeSounds();
    struct Case {
        std::uint8_t seat;
        float rotation;
    };
    for (const Case& c : {Case{1, 0.0f}, Case{2, 90.0f}, Case{0, -90.0f}}) {
        // Second argument 0 queues a drawn card whose Draw sound plays at once; with 1, a dealt
        // card, the sound waits for the landing.
        SendCardFromStock(c.seat, 0, kJoker);
        // back() is the card just queued by this packet.
        const table::FlyingCard& f = M().dealQueue.back();
        EXPECT_EQ(f.x, TableCentre().x);
        EXPECT_EQ(f.y, TableCentre().y);
        const table::Point target = table::SeatAnchor(c.seat);
        EXPECT_EQ(f.targetX, target.x);
        EXPECT_EQ(f.targetY, target.y);
        EXPECT_EQ(f.rotation, c.rotation);
    }
    EXPECT_EQ(TakeSounds(), (std::vector<SoundSlot>{SoundSlot::Draw, SoundSlot::Draw, SoundSlot::Draw}));
    SendCardFromStock(1, 1, kC3);
    EXPECT_TRUE(TakeSounds().empty()) << "a dealt card plays when it lands";
}

// ---- Faults mended ------------------------------------------------------------------------------

TEST_F(TableEventsTest, EveryListAPacketAppendsToStopsAtItsBound) {
    REQUIRE_ASSETS();
    SeatAt(0);
    struct Case {
        const char* list;
        // Plain function pointers: the lambdas in the table capture nothing, so they convert.
        void (*send)(int i);
        std::size_t (*size)();
        std::size_t bound;
    };
    const Case cases[] = {
        {"discards", [](int) { SendDiscard(1, kC3); }, [] { return M().seats[1].discards.size(); },
         table::kMaxDiscards},
        {"melds", [](int i) { SendMeldFromHand(static_cast<std::uint8_t>(i), 2, {kC3, kC4, kC5}); },
         [] { return M().seats[2].melds.size(); }, table::kMaxMelds},
        {"deal queue", [](int) { SendCardFromStock(1, 1, kC3); }, [] { return M().dealQueue.size(); },
         table::kMaxDealQueue},
        {"revealed cards", [](int) { SendRevealedCards(1, std::vector<Card>(12, kC3)); },
         [] { return M().seats[1].revealedCards.size(); }, table::kMaxRevealedCards},
        {"revealed groups", [](int) { SendRevealedGroup(2, {kC3}); },
         [] { return M().seats[2].revealedGroups.size(); }, table::kMaxRevealedGroups},
        {"banners", [](int) { SendBanner("Ben", 1); }, [] { return M().banners.size(); }, table::kMaxBanners},
        {"one seat's floaters", [](int) { SendEmoji(1, 2); }, [] { return screens::Emojis().floaters.size(); },
         screens::kMaxEmojiFloatersPerSeat},
        {"lay-off cards", [](int i) {
             // The first call makes meld 9 at seat 1; every later call lays ten kD9 onto it, so
             // only that meld's card count grows.
             if (i == 0) SendMeldFromHand(9, 1, {kC3, kC4, kC5});
             else SendLayOff(9, 1, 1, std::vector<Card>(10, kD9));
         },
         [] { return M().seats[1].melds.empty() ? std::size_t{0} : M().seats[1].melds[0].size(); },
         table::kMaxMeldCards},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table so cards left by one case do not count against the
        // next case's list.
        table::ResetTable();   // each list on its own: the table-wide bound is the next test's
        // The loop index goes to send so the lay-off case can make its meld on the first call.
        for (int i = 0; i < 300; ++i) c.send(i);
        EXPECT_EQ(c.size(), c.bound) << c.list;
    }
    // A round's real numbers fit well inside them.
    EXPECT_GE(table::kMaxDiscards, 54u);
    EXPECT_GE(table::kMaxDealQueue, 54u);
}

TEST_F(TableEventsTest, TheTableHoldsOneDeckAtMostWhateverListsThePacketsFill) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kC3, kC4, kC5, kD9});
    // Each list below is filled past what one deck holds; the table-wide total must stop at
    // kTableCardLimit.
    for (int i = 0; i < 40; ++i) SendDiscard(1, kH9);                    // 40 on the right seat's pile
    for (int i = 0; i < 18; ++i) SendMeldFromHand(static_cast<std::uint8_t>(i), 2, {kS9, kS9, kS9});
    SendRevealedCards(1, std::vector<Card>(12, kH9));
    SendRevealedGroup(2, std::vector<Card>(12, kS9));
    // Meld id 0 at seat 2, laid off by seat 1 with twenty kD9.
    SendLayOff(0, 1, 2, std::vector<Card>(20, kD9));
    EXPECT_EQ(table::CardsOnTable(), table::kTableCardLimit);
    // A local play moves cards out of the hand: it fits even on a full table, but a
    // card the hand does not hold does not.
    SendMeldFromHand(40, 0, {kC3, kC4, kC5, kJoker});
    ASSERT_FALSE(M().seats[0].melds.empty());
    EXPECT_EQ(M().seats[0].melds.back().size(), 3u);
    EXPECT_EQ(M().hand, (std::vector<Card>{kD9}));
    EXPECT_EQ(table::CardsOnTable(), table::kTableCardLimit);
    SendDiscard(0, kD9);
    EXPECT_EQ(M().seats[0].discards.size(), 1u) << "the hand's last card moves to the pile";
    // With the table full, the drawn joker never reaches the hand.
    SendCardFromStock(0, 0, kJoker);
    Settle();
    EXPECT_TRUE(M().hand.empty()) << "a drawn card would be the 55th";
    EXPECT_EQ(table::CardsOnTable(), table::kTableCardLimit);
    // A new round empties it all again.
    SeatAt(0);
    EXPECT_EQ(table::CardsOnTable(), 0u);
    SendHand({kC3, kC4});
    EXPECT_EQ(M().hand.size(), 2u);
}

// At a real round's end every seat's hand is revealed, the local one too: those are the
// hand's own cards shown again, so they take none of the room the other seats' need.
TEST_F(TableEventsTest, TheLocalSeatsRevealTakesNoRoomFromTheOthersAtARoundsEnd) {
    REQUIRE_ASSETS();
    SeatAt(0);
    const std::vector<Card> hand = {kC3, kC4, kC5, kD9, kH9, kS9, kC3, kC4, kC5, kD9, kH9, kS9};
    SendHand({kC3, kC4, kC5, kD9, kH9, kS9, kC3, kC4, kC5, kD9, kH9, kS9});
    // Fourteen discards alternating between seats 1 and 2.
    for (int i = 0; i < 14; ++i) SendDiscard(1 + i % 2, kH9);   // 12 + 14 = 26 on the table, 28 elsewhere
    SendRevealedCards(0, hand);                                  // the local hand, shown again
    SendRevealedCards(1, std::vector<Card>(12, kH9));
    SendRevealedGroup(2, std::vector<Card>(3, kS9));
    SendRevealedCards(2, std::vector<Card>(9, kD9));
    EXPECT_EQ(M().seats[1].revealedCards.size(), 12u);
    ASSERT_EQ(M().seats[2].revealedGroups.size(), 1u);
    EXPECT_EQ(M().seats[2].revealedGroups[0].size(), 3u);
    EXPECT_EQ(M().seats[2].revealedCards.size(), 9u);
    // 12 in the hand, 14 discards, 12 revealed at seat 1, and 3 grouped plus 9 loose at seat 2;
    // the local seat's 12 revealed cards add nothing.
    EXPECT_EQ(table::CardsOnTable(), 12u + 14u + 12u + 12u);
}

TEST_F(TableEventsTest, OneSeatFloodingEmojisLeavesTheOtherSeatsTheirShare) {
    REQUIRE_ASSETS();
    SeatAt(0);
    for (int i = 0; i < 100; ++i) SendEmoji(1, static_cast<std::uint8_t>(i % 6));
    // With 4 marked as the emoji last sent, the local seat's emoji 4 counts as an echo of it and
    // floats.
    screens::Emojis().lastSentEmoji = 4;
    SendEmoji(2, 1);
    SendEmoji(0, 4);
    std::size_t perSeat[3] = {};
    for (const screens::EmojiFloater& f : screens::Emojis().floaters) perSeat[f.seat] += 1;
    // Seat 1's hundred emojis stop at the per-seat bound, and the other seats still get their one
    // each.
    EXPECT_EQ(perSeat[1], screens::kMaxEmojiFloatersPerSeat);
    EXPECT_EQ(perSeat[2], 1u);
    EXPECT_EQ(perSeat[0], 1u);
}

TEST_F(TableEventsTest, GroupsAndTheHandAreBoundedToo) {
    REQUIRE_ASSETS();
    // Forty groups of the same three cards; in resume mode the hand is not touched, so every group
    // gets past the hand check.
    SeatAt(0, /*resume=*/true);   // in resume mode a group leaves the hand as it is
    for (int i = 0; i < 40; ++i) SendGroup(i, 0, {kC3, kC4, kC5});
    EXPECT_EQ(M().groups.size(), table::kMaxGroups);
    // Ungrouping every id adds each kept group's cards to the hand, and the hand must stay within
    // kMaxHeldCards.
    for (int i = 0; i < 40; ++i) SendUngroup(static_cast<std::uint8_t>(i), 0);
    EXPECT_LE(M().hand.size(), table::kMaxHeldCards);
}

TEST_F(TableEventsTest, LongSeatNamesAreCutAndBannerNamesStopAtTheirField) {
    REQUIRE_ASSETS();
    // A 300-character name is cut to kMaxNameLength.
    SendName(1, std::string(300, 'x'));
    EXPECT_EQ(M().seatInfo[1].name, std::string(table::kMaxNameLength, 'x'));
    // A 28-byte banner frame: 20 bytes of 'y' written at offset 7 with no terminator, and 1 at
    // offset 27.
    FrameBuilder(op::kPlay, rx::play_banner::kSub, 28).Raw(7, std::string(20, 'y')).U8(27, 1).Dispatch();
    ASSERT_EQ(M().banners.size(), 1u);
    EXPECT_LE(M().banners[0].text.size(), rx::play_banner::kNameWidth);
}

TEST_F(TableEventsTest, RoundResultWithAWinnerSeatOfThreeOrMoreIsIgnored) {
    REQUIRE_ASSETS();
    SeatAt(0);
    for (std::uint8_t winner : {3, 7, 255}) {
        // Each winner past the three seats leaves resultsUntil, winnerSeat and hitsAwarded at
        // their starting values.
        SendResult(winner, 4, {1, 2, 3});
        EXPECT_EQ(M().resultsUntil, 0u) << int(winner);
        EXPECT_EQ(M().winnerSeat, 0) << int(winner);
        EXPECT_EQ(M().hitsAwarded, 0u) << int(winner);
    }
    // A winner of 2 is taken, so the panel's end time is set.
    SendResult(2, 4, {1, 2, 3});
    EXPECT_NE(M().resultsUntil, 0u);
    EXPECT_EQ(M().winnerSeat, 2);
    // A frame with the panel up draws without touching a seat past the three.
    DrawFrames();
}

TEST_F(TableEventsTest, CurrencyModeOtherThanZeroOrOneDrawsTheModeZeroPlate) {
    REQUIRE_ASSETS();
    struct Case {
        std::uint8_t mode;
        std::int32_t plate;
    };
    for (const Case& c : {Case{0, 61}, Case{1, 62}, Case{2, 61}, Case{3, 61}, Case{255, 61}}) {
        // An 11-byte table_set_up frame with 1 at offset 7, 0 at offset 8 and the case's mode at
        // offset 10.
        FrameBuilder(op::kSignal, rx::table_set_up::kSub, 11).U8(7, 1).U8(8, 0).U8(10, c.mode).Dispatch();
        core::Screen().CurrentState = core::kScreenTable;
        // With crownSeat 1 and no names sent, the crown is absent, so it is counted to make sure
        // the plate check sees only plates.
        M().crownSeat = 1;   // no name, so no crown is drawn
        DrawFrames();
        EXPECT_EQ(table::OwnPlateSprite(), c.plate) << int(c.mode);
        EXPECT_EQ(gfx::Buttons().count(c.plate), 1u) << int(c.mode);
        EXPECT_EQ(gfx::Buttons().count(gfx::kSpriteCrown), 0u) << "mode " << int(c.mode) << " drew the crown";
        // Exactly one of sprites 61 and 62 is drawn: mode 1 gets 62, and every other mode tried
        // gets 61.
        EXPECT_EQ(gfx::Buttons().count(c.plate == 61 ? 62 : 61), 0u) << int(c.mode);
    }
}

}  // namespace
}  // namespace tabletest
