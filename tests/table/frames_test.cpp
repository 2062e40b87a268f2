// The table drawn frame by frame with a fake clock: the deal, the meld stacks, the
// hand row, the peek overlay, the resume acknowledgement, the plates, the fight
// label, the countdown, the result panel, the revealed hands, banners and emojis.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "frame_builder.h"
#include "gfx/button.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "screens/emojis.h"
#include "table/actions.h"
#include "table/layout.h"
#include "table/peek.h"
#include "table_fixture.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace tx = net::tx;
namespace rx = net::rx;
namespace res = net::rx::round_result;
using testsupport::FrameBuilder;
using testsupport::SaveScreenshot;

constexpr Card kC3{1, 3}, kC4{1, 4}, kC5{1, 5}, kD9{2, 9}, kH9{3, 9}, kS9{4, 9};
constexpr int kW = gfx::kWindowWidth;
constexpr int kH = gfx::kWindowHeight;

table::Point TableCentre() { return table::CentreOf(gfx::kSpriteCardTable); }

// The pixels of a rectangle of what the renderer holds now.
std::vector<Uint32> Pixels(const SDL_Rect& r) {
    // The rectangle is in renderer pixels; each pixel is read as four RGBA bytes, so a row's pitch
    // is r.w * 4.
    std::vector<Uint32> out(static_cast<std::size_t>(r.w * r.h));
    SDL_RenderReadPixels(gfx::Renderer(), &r, SDL_PIXELFORMAT_RGBA32, out.data(), r.w * 4);
    return out;
}

class TableFramesTest : public TableTest {};

// Forty dealt cards, the first 36 across the three seats; only the first 36 landings lead up to
// the deal_done report.
TEST_F(TableFramesTest, DealTakesOneOffTheStockPerLandingAndReportsAfterThe36th) {
    REQUIRE_ASSETS();
    SeatAt(0);
    const Card local[] = {kC3, kC4, kC5, kD9};
    for (int i = 0; i < 40; ++i) {
        const std::uint8_t seat = static_cast<std::uint8_t>(i % 3);
        // Flag 1 marks a dealt card; the local seat gets kC3, kC4, kC5 and kD9 in turn, the other
        // seats an empty card.
        SendCardFromStock(seat, 1, seat == 0 ? local[(i / 3) % 4] : Card{});
    }
    Sent();
    TakeSounds();
    int landed = 0;
    int reportsAt = -1;
    // Draws one frame at a time until the queue is empty, giving up after 2000 frames.
    for (int frame = 0; frame < 2000 && !M().dealQueue.empty(); ++frame) {
        const std::size_t before = M().dealQueue.size();
        const std::int32_t stock = M().stockCount;
        DrawFrames();
        // Only the deal_done signals sent during this one frame.
        const std::vector<Frame> done = SentOf(op::kSignal, tx::deal_done::kSub);
        // A shrinking queue means one card landed in this frame, and it must take exactly one card
        // off the stock.
        if (M().dealQueue.size() < before) {
            ++landed;
            EXPECT_EQ(M().stockCount, stock - 1) << "landing " << landed;
        } else {
            EXPECT_EQ(M().stockCount, stock);
        }
        if (!done.empty()) {
            EXPECT_EQ(done.size(), 1u);
            EXPECT_EQ(done[0][tx::deal_done::kDone], 1);
            EXPECT_EQ(reportsAt, -1) << "one report for 40 landings";
            reportsAt = landed;
        }
    }
    EXPECT_EQ(landed, 40);
    // 36 is twelve landings for each of the three seats.
    EXPECT_EQ(reportsAt, 36);
    EXPECT_EQ(M().stockCount, 54 - 40);
    EXPECT_EQ(M().dealtCount, 4);
    // Seat 0 receives every third card of the forty: fourteen, all joining the hand.
    EXPECT_EQ(M().hand.size(), 14u) << "the local seat's cards joined the hand";
    std::size_t draws = 0;
    for (gfx::SoundSlot s : TakeSounds()) draws += s == gfx::SoundSlot::Draw ? 1 : 0;
    // Each of the fourteen local landings plays draw once.
    EXPECT_EQ(draws, 14u) << "one draw.wav per local landing of the deal";
}

TEST_F(TableFramesTest, TwoLocalMeldsFoldIntoStacksSideBySideInTheOwnRow) {
    REQUIRE_ASSETS();
    SeatAt(0);
    // atOnce places the cards without a flight, so one frame brings the melds to rest.
    SendMeldFromHand(1, 0, {kC3, kC4, kC5}, /*atOnce=*/true);
    SendMeldFromHand(2, 0, {kD9, kH9, kS9}, /*atOnce=*/true);
    DrawFrames();   // at rest: the fold is due in 2500 ms
    const table::Size card = table::TableCardSize();
    // The fixture's clock reads 1000000 ms here, so the fold is scheduled for 2500 ms after the
    // meld comes to rest.
    EXPECT_EQ(M().seats[0].melds[0][0].collapseAt, 1000000u + 2500u);
    const float spreadC4 = gfx::FindSprite(TableSprite(kC4))->centerX;
    EXPECT_NE(spreadC4, gfx::FindSprite(TableSprite(kC3))->centerX) << "spread out at first";

    // At exactly 2500 ms the meld stays spread; the fold happens only once the time is past
    // collapseAt.
    clock.AdvanceMs(2500);
    DrawFrames();
    EXPECT_EQ(gfx::FindSprite(TableSprite(kC4))->centerX, spreadC4) << "not before 2500 ms have passed";
    clock.AdvanceMs(1);
    DrawFrames();
    const table::Point first = table::CentreOf(TableSprite(kC3));
    const table::Point second = table::CentreOf(TableSprite(kD9));
    // When folded, every card of a meld is drawn at its first card's centre, making a single
    // stack.
    for (Card c : {kC4, kC5}) EXPECT_EQ(table::CentreOf(TableSprite(c)), first) << "one stack";
    for (Card c : {kH9, kS9}) EXPECT_EQ(table::CentreOf(TableSprite(c)), second) << "one stack";
    EXPECT_EQ(first.y, second.y) << "one row";
    // The stacks lie more than a card width apart, so they do not touch.
    EXPECT_GT(second.x - first.x, card.w) << "the second stack beside the first, apart";
    EXPECT_LE(first.y + card.h / 2, TableCentre().y + table::DrawnSize(gfx::kSpriteCardTable).h / 2)
        << "on the table";
    SaveScreenshot("table_meld_stacks");
}

TEST_F(TableFramesTest, ManyMeldsOfASideSeatStayOnTheFeltAndOffTheNamePlates) {
    REQUIRE_ASSETS();
    SeatAt(0);   // right seat 1, left seat 2
    // 17 melds of three distinct cards: twelve for the right seat, five for the left.
    for (int i = 0; i < 17; ++i) {
        std::vector<Card> cards;
        for (int k = 0; k < 3; ++k) {
            // n runs over 0 to 50, giving suit 1 + n / 13 and rank 1 + n % 13, so all 51 cards
            // differ.
            const int n = i * 3 + k;   // 0..50
            cards.push_back(Card{static_cast<std::uint8_t>(1 + n / 13), static_cast<std::uint8_t>(1 + n % 13)});
        }
        // Melds 0 to 11 go to seat 1, melds 12 to 16 to seat 2.
        SendMeldFromHand(static_cast<std::uint8_t>(i), i < 12 ? 1 : 2, cards, /*atOnce=*/true);
    }
    // At 2 degrees a frame a 90-degree turn takes 45 frames; 50 leave some margin.
    DrawFrames(50);   // the side cards turn 90 degrees, 2 per frame
    clock.AdvanceMs(2501);
    DrawFrames();
    const table::Point t = TableCentre();
    const table::Size table = table::DrawnSize(gfx::kSpriteCardTable);
    // Boxes overlap when the centres lie closer on each axis than half the summed sizes; a plate's
    // size is its sprite size times its scale.
    auto overlaps = [](const gfx::Button& b, std::int32_t plate) {
        const gfx::Sprite* p = gfx::FindSprite(plate);
        const float pw = p->width * p->scaleX, ph = p->height * p->scaleY;
        return std::abs(b.centerX - p->centerX) < (b.width + pw) / 2 &&
               std::abs(b.centerY - p->centerY) < (b.height + ph) / 2;
    };
    for (int seat : {1, 2}) {
        const std::size_t melds = M().seats[seat].melds.size();
        ASSERT_EQ(melds, seat == 1 ? 12u : 5u);
        std::vector<table::Point> stacks;
        for (const table::Meld& meld : M().seats[seat].melds) {
            for (const table::MeldCard& c : meld) {
                // A side card lies turned: its Button is the card as drawn.
                const gfx::Button& b = gfx::Buttons().at(TableSprite(c.card));
                EXPECT_GT(b.width, b.height) << "seat " << seat << ": turned";
                EXPECT_GE(b.centerY - b.height / 2, t.y - table.h / 2) << "seat " << seat << " above the table";
                EXPECT_LE(b.centerY + b.height / 2, t.y + table.h / 2) << "seat " << seat << " below the table";
                EXPECT_FALSE(overlaps(b, gfx::kSpritePlateRight)) << "seat " << seat;
                EXPECT_FALSE(overlaps(b, gfx::kSpritePlateLeft)) << "seat " << seat;
                EXPECT_TRUE(seat == 1 ? b.centerX > t.x : b.centerX < t.x) << "on the seat's own side";
            }
            // Each stack is known by its first card's position; two melds sharing one would lie on
            // top of each other.
            const table::Point at{meld[0].x, meld[0].y};
            EXPECT_TRUE(std::find(stacks.begin(), stacks.end(), at) == stacks.end()) << "each stack a place of its own";
            stacks.push_back(at);
        }
    }
    SaveScreenshot("table_many_melds");
}

TEST_F(TableFramesTest, HandRowIsCentredAndTheDrawnCardSitsHalfACardRight) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}});
    SendCardFromStock(0, 0, {1, 13});
    Settle();
    ASSERT_EQ(M().hand.size(), 13u);
    EXPECT_EQ(M().seats[0].lastDrawn, (Card{1, 13}));
    DrawFrames();
    const float cw6 = table::HandCardSize().w;
    // The row's first centre is truncated to a whole pixel before the cards are placed.
    const float start = static_cast<float>(static_cast<int>(kW / 2.0f - 7.15f * cw6));
    EXPECT_NEAR(gfx::FindSprite(HandSprite({1, 1}))->centerX, start, 0.01f);
    // The drawn thirteenth card is twelve steps of 1.1 card widths from the first, plus half a
    // card width of gap.
    EXPECT_NEAR(gfx::FindSprite(HandSprite({1, 13}))->centerX, start + 12 * 1.1f * cw6 + 0.5f * cw6, 0.01f);
    // The hand row's centre is one hand-card height above the window's bottom.
    EXPECT_FLOAT_EQ(gfx::FindSprite(HandSprite({1, 13}))->centerY, kH - table::HandCardSize().h);
    EXPECT_EQ(gfx::Buttons().at(HandSprite({1, 13})).action, table::kActHandCard0 + 12);
}

TEST_F(TableFramesTest, HandPositionsPastTheFourteenCodesGetNoAction) {
    REQUIRE_ASSETS();
    // Positions 0 to 13 map to actions 46 to 59.
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(table::HandCardAction(i), 46 + i);
    for (std::size_t i : {14u, 18u, 19u, 20u, 53u}) EXPECT_EQ(table::HandCardAction(i), gfx::kActionNone) << i;
}

TEST_F(TableFramesTest, PeekOverlayShowsAPileForTwoSecondsAndNothingForAnEmptyOne) {
    REQUIRE_ASSETS();
    SeatAt(0);
    // Peeking at an empty pile leaves peekCards empty.
    table::PeekDiscards(1);
    DrawFrames();
    EXPECT_TRUE(M().peekCards.empty()) << "an empty pile shows nothing";
    SendDiscard(1, kH9);
    SendDiscard(1, kS9);
    Settle();
    table::PeekDiscards(1);
    DrawFrames();
    EXPECT_EQ(M().peekCards, (std::vector<Card>{kH9, kS9}));
    // Peeked cards are drawn with the hand sprites, centred at half the window height.
    EXPECT_FLOAT_EQ(gfx::FindSprite(HandSprite(kH9))->centerY, kH / 2.0f);
    SaveScreenshot("table_peek");
    // Still shown after exactly 2000 ms; gone 1 ms later.
    clock.AdvanceMs(2000);
    DrawFrames();
    EXPECT_FALSE(M().peekCards.empty());
    clock.AdvanceMs(1);
    DrawFrames();
    EXPECT_TRUE(M().peekCards.empty());
}

TEST_F(TableFramesTest, ResumeAcknowledgementGoesOutOncePerRun) {
    REQUIRE_ASSETS();
    SeatAt(2, /*resume=*/true);
    DrawFrames(3);
    const std::vector<Frame> acks = SentOf(op::kSignal, tx::resume_ack::kSub);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0][tx::resume_ack::kSeat], 2);
    EXPECT_EQ(acks[0][tx::resume_ack::kAck], 1);
    // Another replayed game later in the same run is not acknowledged again.
    SeatAt(1, /*resume=*/true);
    DrawFrames(3);
    EXPECT_TRUE(SentOf(op::kSignal, tx::resume_ack::kSub).empty());
}

TEST_F(TableFramesTest, PlateTextsNeedTheOwnNameAndEachOpponentsNeedsTheOnesBefore) {
    REQUIRE_ASSETS();
    // The crown is drawn beside a name only when that name is drawn: it witnesses the texts.
    struct Case {
        const char* own;
        const char* left;
        const char* right;
        // Seats are as the local seat 0 sees them: 0 its own, 1 on the right, 2 on the left.
        std::int32_t crown;   // 0 own, 2 left, 1 right (local seat 0)
        bool crownDrawn;
    };
    const Case cases[] = {
        {"", "Ben", "Cy", 0, false}, {"", "Ben", "Cy", 2, false}, {"", "Ben", "Cy", 1, false},
        {"Ana", "", "Cy", 1, false}, {"Ana", "", "Cy", 0, true},  {"Ana", "Ben", "", 2, true},
        {"Ana", "Ben", "", 1, false}, {"Ana", "Ben", "Cy", 1, true},
    };
    // A 300 by 60 region at the window's top-left, compared with its look before any name is
    // known.
    const SDL_Rect leftPlate{0, 0, 300, 60};
    // Seats without sending any names, so the first frame shows plates with no texts.
    SeatAt(0, false, /*names=*/false);
    M().crownSeat = 1;
    DrawFrames();
    const std::vector<Uint32> bare = Pixels(leftPlate);
    for (const Case& c : cases) {
        SendName(0, c.own);
        SendName(2, c.left);
        SendName(1, c.right);
        M().crownSeat = c.crown;
        // Clearing the Buttons makes the crown count reflect this frame alone.
        gfx::Buttons().clear();
        DrawFrames();
        EXPECT_EQ(gfx::Buttons().count(gfx::kSpriteCrown), c.crownDrawn ? 1u : 0u)
            << "own '" << c.own << "' left '" << c.left << "' right '" << c.right << "' crown " << c.crown;
        // While the own name is empty, the region must match the nameless frame exactly.
        if (c.own[0] == 0) {
            EXPECT_EQ(Pixels(leftPlate), bare) << "nothing on the left plate without an own name";
        }
    }
    EXPECT_NE(Pixels(leftPlate), bare) << "the left plate shows its texts once every name is known";
}

TEST_F(TableFramesTest, FightLabelFromTheLocalSeatFliesUpAndGrowsTo50In36Frames) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendFight(0);
    const table::FightBanner& b = M().fightBanners[0];
    // dirY 0 for the local seat; the label starts on tableBottomY.
    EXPECT_EQ(b.dirY, 0) << "the local seat lies below the table's centre";
    EXPECT_EQ(b.y, M().tableBottomY);
    const float ty = TableCentre().y;
    float y = b.y;
    for (int frame = 1; frame <= 36; ++frame) {
        DrawFrames();
        // While the label is below the table's centre it rises 10 pixels each frame; once there it
        // stops moving.
        if (y > ty) {
            EXPECT_EQ(b.y, y - 10.0f) << frame;
            y = b.y;
        }
        if (frame == 18) SaveScreenshot("table_fight_label");
    }
    EXPECT_EQ(b.fontSize, 50.0f);
    EXPECT_LE(b.y, ty);
    DrawFrames(3);
    EXPECT_EQ(b.fontSize, 50.0f) << "it grows no further";
    // After growing it holds; 1001 ms later it is marked done.
    EXPECT_NE(b.holdUntil, 0u);
    clock.AdvanceMs(1001);
    DrawFrames();
    EXPECT_EQ(b.done, 1);
}

TEST_F(TableFramesTest, CountdownTurnsRedAt30PerCentAndClearsTheTableWhenItRunsOut) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kC3, kC4});
    SendTurn(0, 5000);
    SendCountdown(10000);
    auto bar = [] {
        // The pixel three in from the window's bottom-left corner lies in the countdown bar.
        const SDL_Color c = testsupport::ReadPixel(3, kH - 3);
        return c;
    };
    // 6900 of the 10000 ms gone leaves 31 per cent.
    clock.AdvanceMs(6900);   // 31 per cent left
    DrawFrames();
    SDL_Color c = bar();
    EXPECT_GT(c.g, c.r) << "green while more than 30 per cent is left";
    clock.AdvanceMs(101);    // just under 30 per cent (1 - 0.7 is a hair above 0.3 in doubles)
    DrawFrames();
    c = bar();
    EXPECT_GT(c.r, c.g) << "red from 30 per cent";
    SaveScreenshot("table_countdown");
    EXPECT_EQ(M().hand.size(), 2u);
    // 6900 + 101 + 2999 makes the full 10000 ms; when the countdown runs out the table is reset
    // and both timer fields go to 0.
    clock.AdvanceMs(2999);
    DrawFrames();
    EXPECT_EQ(M().roundTimerDuration, 0u);
    EXPECT_TRUE(M().hand.empty()) << "the table was reset";
    EXPECT_EQ(M().roundTimerStart, 0u);
}

TEST_F(TableFramesTest, CountdownOfZeroDrawsNothingAndNeverClears) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kC3});
    // A countdown of 0 never runs out: 100 s later the hand and the timer's start are untouched.
    SendCountdown(0);
    clock.AdvanceMs(100000);
    DrawFrames(2);
    EXPECT_EQ(M().hand.size(), 1u);
    EXPECT_NE(M().roundTimerStart, 0u);
}

// The height of the result panel's box, counted down a column left of every line.
int PanelHeight(int column) {
    // A one-pixel column down the whole window; the panel's height is its count of pixels in the
    // box's grey.
    const SDL_Rect col{column, 0, 1, kH};
    const std::vector<Uint32> with = Pixels(col);
    int rows = 0;
    for (Uint32 p : with) {
        SDL_Color c;
        // RGBA32 lays out bytes in SDL_Color's order r, g, b, a, so a byte copy fills the fields.
        std::memcpy(&c, &p, 4);
        // The box is an opaque-ish dark grey (51, 51, 51, 240) over the table.
        if (c.r >= 40 && c.r <= 75 && c.g >= 40 && c.g <= 75 && c.b >= 40 && c.b <= 75) ++rows;
    }
    return rows;
}

TEST_F(TableFramesTest, ResultPanelWithoutHitsAwardedLeavesOutItsLine) {
    REQUIRE_ASSETS();
    SeatAt(0);
    int w16 = 0, h16 = 0, h18 = 0, h20 = 0, w = 0;
    // The widest counts line at size 16 sets where the column goes: 15 pixels left of that centred
    // line.
    TTF_SizeText(gfx::Fonts().at(16), "Base: 11 Fight: 2 Ace: 0 King: 0 Burned: 1 Quadra: 0 Royal: 0 Joker: 0", &w16,
                 &h16);
    TTF_SizeText(gfx::Fonts().at(18), "Ana", &w, &h18);
    TTF_SizeText(gfx::Fonts().at(20), "Hits", &w, &h20);
    const int column = kW / 2 - w16 / 2 - 15;   // inside the box, left of every line

    // A result with 0 hits awarded, then the same with 12.
    SendResult(0, 0, {0, 5, 7});
    DrawFrames();
    SaveScreenshot("table_result_panel");
    const int without = PanelHeight(column);
    SendResult(0, 12, {0, 5, 7});
    DrawFrames();
    const int with = PanelHeight(column);
    EXPECT_GT(without, 0);
    // The hits line adds four size-20 line heights and takes away one size-18 line.
    EXPECT_NEAR(with - without, 4 * h20 - h18, 1) << "the hits line takes four size-20 lines where the counts' one was";

    // Still there long after; gone when the next deal begins.
    clock.AdvanceMs(20000);
    DrawFrames();
    EXPECT_EQ(PanelHeight(column), with) << "the panel stays until the next deal or a click";
    // A card from the initial deal closes the panel.
    SendCardFromStock(0, rx::card_from_stock::kInitialDeal, kC3);
    DrawFrames();
    EXPECT_FALSE(M().resultsOpen);
    EXPECT_EQ(PanelHeight(column), 0);
}

void SendOwnBalance(std::uint8_t seat, std::uint32_t balance) {
    // A seat_balance frame of the rule's fixed length, with the seat and a 32-bit balance.
    FrameBuilder(op::kLobby, rx::seat_balance::kSub, rx::seat_balance::kRule.fixed)
        .U8(rx::seat_balance::kSeat, seat)
        .U32(rx::seat_balance::kBalance, balance)
        .Dispatch();
}

TEST_F(TableFramesTest, ResultPanelTellsEachTotalTheWinnersCollectionAndTheNewBalance) {
    REQUIRE_ASSETS();
    // Each listed seat pays base 10 + seat, fight 2 and burned 1: seat 0 pays 13, seat 1
    // 14, seat 2 15, the winner nothing of it. The balance comes after the result, as the
    // server sends it.
    struct Case {
        std::uint8_t winner;
        std::int64_t collects;
        std::uint32_t before;
        std::optional<std::uint32_t> after;   // none: not told yet
        const char* balanceLine;
    };
    const Case cases[] = {
        {0, 29, 1000, 1027u, "Your balance: 1027 eCoins (+27: the house kept 2)"},
        {0, 29, 1000, 1029u, "Your balance: 1029 eCoins (+29)"},
        {1, 28, 1000, 987u, "Your balance: 987 eCoins (-13)"},
        {2, 27, 1000, std::nullopt, "Your balance: being settled..."},
        {1, 28, 0, 500u, "Your balance: 500 eCoins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balanceLine);
        // Each case starts from an empty model so no balance carries over into the next case.
        table::ResetTableModel();
        SeatAt(0);
        if (c.before != 0) SendOwnBalance(0, c.before);
        SendResult(c.winner, 0, {0, 5, 7});
        if (c.after) SendOwnBalance(0, *c.after);
        EXPECT_EQ(table::SeatTotal(M().seatResults[1]), 14);
        EXPECT_EQ(table::WinnerCollects(), c.collects);
        EXPECT_EQ(table::ResultBalanceLine(), c.balanceLine);
    }

    // As drawn: the winner's collection, each loser's total, the balance.
    table::ResetTableModel();
    SeatAt(0);
    SendOwnBalance(0, 1000);
    // The longer form of SendResult, also giving each seat a role and a figure.
    SendResult(0, 0, {0, 5, 7}, {res::kRoleWentOut, res::kRoleNone, res::kRoleNone}, {0, 31, 40});
    SendOwnBalance(0, 1027);
    SendCountdown(10000);
    DrawFrames();
    SaveScreenshot("table_result_panel_totals");
    EXPECT_GT(table::DrawnSize(gfx::kSpriteResultPanel).h, 0.0f);

    // A click closes it.
    ClickSprite(gfx::kSpriteResultPanel);
    // A click on the panel closes it and sends nothing to the server.
    EXPECT_FALSE(M().resultsOpen);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TableFramesTest, TheCountdownToTheNextDealIsLabelledWithItsSeconds) {
    REQUIRE_ASSETS();
    SeatAt(0);
    DrawFrames();
    const SDL_Rect strip{0, kH - 20, 200, 20};
    const std::vector<Uint32> without = Pixels(strip);
    SendCountdown(10000);
    DrawFrames();
    const std::vector<Uint32> ten = Pixels(strip);
    // 10000 - 3500 leaves 6500 ms, shown as 7: the seconds are rounded up.
    clock.AdvanceMs(3500);   // 6.5 s left: "7 s"
    DrawFrames();
    const std::vector<Uint32> seven = Pixels(strip);
    // 6200 ms left still rounds up to 7, so the strip must be the same pixels.
    clock.AdvanceMs(300);    // still 7
    DrawFrames();
    EXPECT_EQ(Pixels(strip), seven) << "the same figure, the same picture";
    // The label's light pixels stand out of the green bar, and change with the figure.
    auto light = [](const std::vector<Uint32>& px) {
        int n = 0;
        for (Uint32 p : px) {
            SDL_Color c;
            std::memcpy(&c, &p, 4);
            // A light pixel has all three channels above 200, as the label's text does and the bar
            // does not.
            if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
        }
        return n;
    };
    EXPECT_EQ(light(without), 0);
    EXPECT_GT(light(ten), 20);
    EXPECT_NE(ten, seven);
}

TEST_F(TableFramesTest, ResultPanelWaitsForEveryNameAndStillEndsOnTime) {
    REQUIRE_ASSETS();
    SeatAt(0, false, /*names=*/false);
    SendName(1, "Ben");
    SendName(2, "Cy");
    DrawFrames();
    // The upper middle of the window, where the panel would be drawn.
    const SDL_Rect middle{kW / 2 - 200, 0, 400, kH / 2};
    const std::vector<Uint32> before = Pixels(middle);
    SendResult(1, 0, {3, 0, 2});
    DrawFrames();
    EXPECT_NE(M().resultsUntil, 0u);
    // With the own name unknown, the panel is not drawn but its end time is still set.
    EXPECT_EQ(Pixels(middle), before) << "nothing while the own name is unknown";
    // 7501 ms later resultsUntil is 0 although the panel was never shown.
    clock.AdvanceMs(7501);
    DrawFrames();
    EXPECT_EQ(M().resultsUntil, 0u);
}

TEST_F(TableFramesTest, RevealedHandsOverlapEachGroupAndSetTheLooseCardsApart) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendRevealedGroup(1, {kC3, kC4, kC5});
    // An empty revealed group adds no card.
    SendRevealedGroup(1, {});
    SendRevealedCards(1, {kD9});
    SendRevealedCards(2, {kH9, kS9});
    SendReveal();
    SendResult(1, 0, {0, 1, 2});
    clock.AdvanceMs(7501);
    DrawFrames();
    for (Card c : {kC3, kD9, kH9}) EXPECT_EQ(gfx::Buttons().count(TableSprite(c)), 1u);
    // Groups overlap at half steps and are set apart by one card width from the loose cards.
    const float cw = table::TableCardSize().w;
    const float c3 = gfx::FindSprite(TableSprite(kC3))->centerX;
    // Within a group the cards step by half of 1.1 card widths.
    EXPECT_FLOAT_EQ(gfx::FindSprite(TableSprite(kC4))->centerX - c3, cw * 0.5f * 1.1f);
    // kD9, the first loose card, sits three full steps from kC3, two steps past kC5.
    EXPECT_FLOAT_EQ(gfx::FindSprite(TableSprite(kD9))->centerX - c3, 3 * cw * 1.1f);
    EXPECT_EQ(gfx::Buttons().count(gfx::kSpriteStockPile), 0u) << "no stock while the hands are revealed";
    SaveScreenshot("table_revealed_hands");
}

TEST_F(TableFramesTest, BannersExpireOnePerFrame) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendBanner("Ben", 1);
    SendBanner("Cy", 2);
    SendBanner("Ana", 3);
    DrawFrames();
    EXPECT_EQ(M().banners.size(), 3u);
    SaveScreenshot("table_banner");
    // Once all three banners are past their time, one goes in each frame.
    clock.AdvanceMs(2001);
    for (std::size_t left : {2u, 1u, 0u}) {
        DrawFrames();
        EXPECT_EQ(M().banners.size(), left);
    }
}

TEST_F(TableFramesTest, BannerJittersWithinFivePixelsOfTheTableCentre) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendBanner("Ben", 0);
    const table::Point t = TableCentre();
    for (int i = 0; i < 60; ++i) {
        DrawFrames();
        const table::Banner& b = M().banners.front();
        // The jitter keeps the banner within -5 to +4 pixels of the table's centre on each axis.
        EXPECT_GE(b.x, t.x - 5.0f);
        EXPECT_LE(b.x, t.x + 4.0f);
        EXPECT_GE(b.y, t.y - 5.0f);
        EXPECT_LE(b.y, t.y + 4.0f);
    }
    EXPECT_EQ(gfx::Buttons().count(gfx::kSpriteHit), 1u) << "kind 0 shows the hit icon";
}

TEST_F(TableFramesTest, EmojiEchoRules) {
    REQUIRE_ASSETS();
    struct Step {
        const char* what;
        int seat;             // -1: send our own choice instead
        std::uint8_t emoji;   // or the choice to send
        std::size_t floaters; // floaters after the step
    };
    // An own emoji floats only as the echo of the last one sent; ids past 6 are dropped, and 6
    // floats without a picture.
    const Step steps[] = {
        {"our own emoji before we sent any", 0, 3, 0},
        {"another seat's emoji", 1, 4, 1},
        {"we send the default choice", -1, 3, 1},
        {"its echo", 0, 3, 2},
        {"an emoji past 6", 2, 7, 2},
        {"emoji 6 floats without a picture", 2, 6, 3},
        {"we choose and send 1", -1, 1, 3},
        {"an echo of the older one", 0, 3, 3},
        {"the echo of the new one", 0, 1, 4},
    };
    SeatAt(0);
    for (const Step& s : steps) {
        // A seat of -1 sends our own chosen emoji through the send action, which must send exactly
        // one frame.
        if (s.seat < 0) {
            screens::Emojis().chosenEmoji = s.emoji;
            screens::RunEmojiAction(screens::kActEmojiSend);
            const std::vector<Frame> sent = SentOf(op::kPlay, tx::send_emoji::kSub);
            ASSERT_EQ(sent.size(), 1u) << s.what;
            EXPECT_EQ(sent[0][tx::send_emoji::kIndex], s.emoji) << s.what;
        } else {
            SendEmoji(static_cast<std::uint8_t>(s.seat), s.emoji);
        }
        EXPECT_EQ(screens::Emojis().floaters.size(), s.floaters) << s.what;
    }
    // Nobody has a place on screen while no seat is taken.
    screens::ResetEmojis();
    // With no local seat, an emoji from seat 1 has nowhere to float.
    M().localSeat = table::kNotSeated;
    SendEmoji(1, 2);
    EXPECT_TRUE(screens::Emojis().floaters.empty());
}

TEST_F(TableFramesTest, TwoFloatersOfOneEmojiShareItsSprite) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendEmoji(1, 2);
    clock.AdvanceMs(500);
    SendEmoji(2, 2);
    DrawFrames();
    SaveScreenshot("table_emoji_floaters");
    ASSERT_EQ(screens::Emojis().floaters.size(), 2u);
    EXPECT_TRUE(gfx::FindSprite(gfx::kSpriteEmojiLarge + 2)->visible);
    // 500 + 1501 makes the first floater 2001 ms old, past its life; the second is 1501 ms old.
    clock.AdvanceMs(1501);   // the first is 2001 ms old
    DrawFrames();
    ASSERT_EQ(screens::Emojis().floaters.size(), 1u);
    // Both floaters of emoji 2 use one sprite, hidden when the first expires.
    EXPECT_FALSE(gfx::FindSprite(gfx::kSpriteEmojiLarge + 2)->visible) << "the shared sprite went with the first";
    const screens::EmojiFloater before = screens::Emojis().floaters[0];
    DrawFrames(3);
    const screens::EmojiFloater& after = screens::Emojis().floaters[0];
    EXPECT_TRUE(after.x != before.x || after.y != before.y) << "the second keeps moving, unseen";
    // Now the second is 2001 ms old too and expires.
    clock.AdvanceMs(500);
    DrawFrames();
    EXPECT_TRUE(screens::Emojis().floaters.empty());
}

TEST_F(TableFramesTest, TurnBarShrinksAcrossThePlateOfTheSeatWhoseTurnItIs) {
    REQUIRE_ASSETS();
    SeatAt(0);
    // A 1000 ms turn for seat 1.
    SendTurn(1, 1000);   // the right seat: plate 60
    DrawFrames();
    clock.AdvanceMs(500);
    DrawFrames();
    const table::Point p = table::CentreOf(gfx::kSpritePlateRight);
    const table::Size s = table::DrawnSize(gfx::kSpritePlateRight);
    const int left = static_cast<int>(p.x - s.w * 0.5f);
    // Both pixels lie at 40 per cent of the plate's height below its centre: one 3 pixels in from
    // the left edge, one three quarters across.
    const SDL_Color inBar = testsupport::ReadPixel(left + 3, static_cast<int>(p.y + s.h * 0.4f));
    const SDL_Color pastBar = testsupport::ReadPixel(left + static_cast<int>(s.w * 0.75f), static_cast<int>(p.y + s.h * 0.4f));
    EXPECT_GT(inBar.r + inBar.g + inBar.b, pastBar.r + pastBar.g + pastBar.b) << "the light bar covers the left half";
    // After the full 1000 ms the turn is over and turnDuration is 0.
    clock.AdvanceMs(500);
    DrawFrames();
    EXPECT_EQ(M().turnDuration, 0);
}

}  // namespace
}  // namespace tabletest
