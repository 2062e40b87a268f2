// A table a person reads at a glance: whose turn it is and how long is left, the
// stock's count on the stock, what a folded meld holds, how the round ended and
// whose hands were what, and the crown only for a table's winner. Each case reads
// what the frame drew.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "frame_builder.h"
#include "gfx/button.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "table/actions.h"
#include "table/layout.h"
#include "table_fixture.h"
#include "wire/packets.h"

namespace tabletest {
namespace {

namespace op = net::op;
namespace rx = net::rx;
namespace res = net::rx::round_result;
using testsupport::FrameBuilder;
using testsupport::SaveScreenshot;

constexpr Card kJD{2, 11}, kQD{2, 12}, kKD{2, 13}, kC2{1, 2}, kC3{1, 3}, kC4{1, 4}, kH5{3, 5}, kS9{4, 9};

using testsupport::ReadRect;
using testsupport::CountPixels;

// Pixels that changed between two reads of one rectangle.
int Changed(const std::vector<SDL_Color>& a, const std::vector<SDL_Color>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += std::memcmp(&a[i], &b[i], sizeof a[i]) != 0;
    return n;
}

bool IsWhite(SDL_Color c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool IsRed(SDL_Color c) { return c.r > 150 && c.g < 70 && c.b < 70; }
bool IsGoldText(SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 90; }

SDL_Rect RectAround(table::Point centre, float halfW, float halfH) {
    return SDL_Rect{static_cast<int>(centre.x - halfW), static_cast<int>(centre.y - halfH), static_cast<int>(2 * halfW),
                    static_cast<int>(2 * halfH)};
}

SDL_Rect SpriteRect(std::int32_t id) {
    const table::Point c = table::CentreOf(id);
    const table::Size s = table::DrawnSize(id);
    return RectAround(c, s.w / 2, s.h / 2);
}

void SendPlate(std::uint8_t seat, std::uint8_t cards) {
    FrameBuilder(op::kLobby, rx::plate_number::kSub, 9).U8(7, seat).U8(8, cards).Dispatch();
}

bool HasButton(std::int32_t id) { return gfx::Buttons().count(id) == 1; }

class GlanceTest : public TableTest {
protected:
    // A frame drawn from an empty ButtonMap: afterwards a Button means "drawn in it".
    void DrawFresh() {
        gfx::Buttons().clear();
        DrawFrames();
    }
};

// ---- The own turn --------------------------------------------------------------------------

TEST_F(GlanceTest, TheOwnTurnRimsThePlateAndTheHandSaysSoAndCountsItsLastTenSeconds) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kC2, kC3, kC4, kH5, kS9});
    DrawFrames();
    const SDL_Rect plate = SpriteRect(table::OwnPlateSprite());
    const SDL_Rect hand = table::HandArea();
    ASSERT_GT(hand.w, 0);
    // Strips just outside the plate's and the hand's top edges, where the rim runs.
    const SDL_Rect plateRim{plate.x + 10, plate.y - 4, plate.w - 20, 3};
    const SDL_Rect handRim{hand.x + 10, hand.y - 6, hand.w - 20, 3};
    const table::Point t = table::CentreOf(gfx::kSpriteCardTable);
    const SDL_Rect cue = RectAround({t.x, t.y - table::DrawnSize(gfx::kSpriteStockPile).h * 0.8f - 8}, 70, 14);
    const SDL_Rect seconds{plate.x - 45, plate.y, 42, plate.h};

    SendTurn(1, 30000);
    DrawFrames();
    const std::vector<SDL_Color> plateBefore = ReadRect(plateRim), handBefore = ReadRect(handRim), cueBefore = ReadRect(cue);
    EXPECT_EQ(CountPixels(cue, IsGoldText), 0) << "another seat's turn";
    TakeSounds();

    SendTurn(0, 30000);
    EXPECT_EQ(TakeSounds(), std::vector<gfx::SoundSlot>{gfx::SoundSlot::Turn});
    DrawFrames();
    SaveScreenshot("glance_your_turn");
    // The rim is gold over the dark table: much warmer than before, all along.
    const auto warmer = [](const std::vector<SDL_Color>& before, const std::vector<SDL_Color>& now) {
        int n = 0;
        for (std::size_t i = 0; i < now.size(); ++i) n += (now[i].r - now[i].b) > (before[i].r - before[i].b) + 40;
        return n;
    };
    EXPECT_GT(warmer(plateBefore, ReadRect(plateRim)), plateRim.w * plateRim.h * 9 / 10) << "a rim round the own plate";
    EXPECT_GT(warmer(handBefore, ReadRect(handRim)), handRim.w * handRim.h * 9 / 10) << "a rim round the hand";
    EXPECT_GT(CountPixels(cue, IsGoldText), 60) << "\"Your turn\" above the stock";
    EXPECT_EQ(CountPixels(seconds, IsRed), 0) << "no figures with 30 s left";

    // The cue is a moment long; the rim lasts the turn.
    clock.AdvanceMs(1600);
    DrawFrames();
    EXPECT_EQ(CountPixels(cue, IsGoldText), 0);
    EXPECT_GT(warmer(plateBefore, ReadRect(plateRim)), plateRim.w * plateRim.h * 9 / 10);

    // The last ten seconds in figures, beside the plate.
    clock.AdvanceMs(30000 - 1600 - 9500);
    DrawFrames();
    EXPECT_GT(CountPixels(seconds, IsRed), 100) << "the seconds' badge left of the own plate";
    EXPECT_GT(CountPixels(seconds, IsWhite), 10) << "with its figures";
    SaveScreenshot("glance_your_turn_last_seconds");

    // A fight's answer time is no turn of one's own.
    SendFight(2);
    SendTurn(0, 8000);
    DrawFrames();
    EXPECT_EQ(M().turnCueUntil, 0u);
    EXPECT_FALSE(table::IsOwnTurn());
    EXPECT_LT(warmer(plateBefore, ReadRect(plateRim)), plateRim.w * plateRim.h / 10);
}

TEST_F(GlanceTest, TheStockCountStandsOnTheStockAndTheOwnPlateCountsTheOwnCards) {
    REQUIRE_ASSETS();
    SeatAt(0);
    M().stockCount = 23;
    SendPlate(0, 13);
    DrawFrames();
    const SDL_Rect stock = SpriteRect(gfx::kSpriteStockPile);
    const SDL_Rect badge{stock.x + stock.w - 20, stock.y - 16, 40, 32};
    const SDL_Rect plate = SpriteRect(table::OwnPlateSprite());
    const SDL_Rect plateNumber{plate.x + plate.w * 3 / 4, plate.y, plate.w / 4, plate.h};
    const std::vector<SDL_Color> badge23 = ReadRect(badge), plate13 = ReadRect(plateNumber);
    SaveScreenshot("glance_stock_count");

    M().stockCount = 7;
    DrawFrames();
    EXPECT_GT(Changed(badge23, ReadRect(badge)), 20) << "the stock's number is on the stock";
    EXPECT_EQ(Changed(plate13, ReadRect(plateNumber)), 0) << "and not on the plate";

    SendPlate(0, 5);
    DrawFrames();
    EXPECT_GT(Changed(plate13, ReadRect(plateNumber)), 20) << "the plate's number is the own cards";
}

// The server tells the stock's count when play begins, which may be before the deal has
// landed on a slow screen; the count on the stock must end right all the same.
TEST_F(GlanceTest, AStockCountThatArrivesDuringTheDealEndsRightOnceTheDealHasLanded) {
    REQUIRE_ASSETS();
    SeatAt(0);
    for (std::uint8_t rank = 1; rank <= 12; ++rank) {
        SendCardFromStock(0, 1, {1, rank});
        SendCardFromStock(1, 1, {});
        SendCardFromStock(2, 1, {});
    }
    DrawFrames(40);
    ASSERT_FALSE(M().dealQueue.empty()) << "part of the deal still in flight";
    FrameBuilder(op::kLobby, rx::stock_count::kSub, 8).U8(7, 54 - 36).Dispatch();
    EXPECT_EQ(M().stockCount, 54 - 36) << "the server's count at once";
    Settle();
    EXPECT_TRUE(M().dealQueue.empty());
    EXPECT_EQ(M().stockCount, 54 - 36);
}

// ---- Melds --------------------------------------------------------------------------------

TEST_F(GlanceTest, AFoldedMeldShowsItsCountAndSpreadsWhileThePointerIsOnIt) {
    REQUIRE_ASSETS();
    SeatAt(0);
    SendHand({kJD, kQD, kKD, kC2});
    SendMeldFromHand(1, 0, {kJD, kQD, kKD});
    Settle();
    clock.AdvanceMs(2501);
    DrawFrames();
    ASSERT_EQ(M().seats[0].melds.at(0).size(), 3u);
    const table::Point stack = table::CentreOf(TableSprite(kKD));
    EXPECT_EQ(table::CentreOf(TableSprite(kJD)), stack) << "folded as designed: one stack";
    const table::Size card = table::TableCardSize();

    // The stack's count just inside its top right corner (so it covers nothing beside the stack).
    const SDL_Rect badge = RectAround({stack.x + card.w / 2 - 15, stack.y - card.h / 2 + 15}, 14, 12);
    // The badge's dark box lies over the white card: dark grey.
    EXPECT_GT(CountPixels(badge, [](SDL_Color c) { return c.r < 70 && c.g < 70 && c.b < 70; }), 60);
    EXPECT_GT(CountPixels(badge, IsWhite), 8);

    // Above the stack: felt while the pointer is elsewhere, the three cards under it.
    const SDL_Rect above{static_cast<int>(stack.x - card.w * 1.2f), static_cast<int>(stack.y - card.h * 1.7f),
                         static_cast<int>(card.w * 2.4f), static_cast<int>(card.h)};
    Motion(20, 20);
    DrawFrames();
    const std::vector<SDL_Color> away = ReadRect(above);
    Motion(static_cast<int>(stack.x), static_cast<int>(stack.y));
    DrawFrames();
    SaveScreenshot("glance_meld_under_pointer");
    EXPECT_GT(CountPixels(above, IsWhite), static_cast<int>(card.w * card.h / 2)) << "the faces of the spread cards";
    EXPECT_GT(Changed(away, ReadRect(above)), static_cast<int>(card.w * card.h));
    // A click there still lays off onto the meld: the stack keeps its Button.
    EXPECT_EQ(gfx::Buttons().at(TableSprite(kKD)).action, table::kActMeldSeat0);

    Motion(20, 20);
    DrawFrames();
    EXPECT_EQ(Changed(away, ReadRect(above)), 0) << "gone when the pointer leaves";
}

TEST_F(GlanceTest, KeepMeldsSpreadOutFansEachMeldWhereTheSeatHasRoomAndFoldsWhereNot) {
    REQUIRE_ASSETS();
    table::Prefs().keepMeldsSpread = true;
    SeatAt(0);
    SendHand({kJD, kQD, kKD});
    SendMeldFromHand(1, 0, {kJD, kQD, kKD});
    // The right seat lays six melds: more than its side of the table holds spread out.
    for (std::uint8_t m = 0; m < 6; ++m) {
        const std::uint8_t rank = static_cast<std::uint8_t>(1 + m);
        SendMeldFromHand(static_cast<std::uint8_t>(10 + m), 1, {{1, rank}, {3, rank}, {4, rank}});
    }
    Settle();
    clock.AdvanceMs(2501);
    DrawFrames();
    SaveScreenshot("glance_melds_kept_spread");
    const float cw = table::TableCardSize().w;
    const table::Point j = table::CentreOf(TableSprite(kJD)), q = table::CentreOf(TableSprite(kQD)),
                       k = table::CentreOf(TableSprite(kKD));
    EXPECT_NEAR(q.x - j.x, cw * 0.45f, 0.01f) << "fanned: each card's corner shows";
    EXPECT_NEAR(k.x - q.x, cw * 0.45f, 0.01f);
    EXPECT_EQ(j.y, k.y);
    EXPECT_EQ(table::CentreOf(TableSprite({1, 1})), table::CentreOf(TableSprite({4, 1})))
        << "no room at the side: folded as usual";

    // The setting off: the own meld folds too.
    table::Prefs().keepMeldsSpread = false;
    DrawFrames();
    EXPECT_EQ(table::CentreOf(TableSprite(kJD)), table::CentreOf(TableSprite(kKD)));
}

// ---- The round's end ---------------------------------------------------------------------

TEST_F(GlanceTest, TheResultSaysHowTheRoundEndedAndEachSeatsPointsBesideItsCards) {
    REQUIRE_ASSETS();
    struct Case {
        const char* name;
        std::uint8_t winner;
        std::initializer_list<std::uint8_t> roles;
        const char* summary;
    };
    const Case cases[] = {
        {"hit", 1, {res::kRoleNone, res::kRoleWentOut, res::kRoleNone}, "Ben went out: a Hit."},
        {"sagasa", 2, {res::kRoleNone, res::kRoleNone, res::kRoleSagasa},
         "Cy went out laying every meld in one turn: a Sagasa."},
        {"fight", 0, {res::kRoleCalled, res::kRoleDeclined, res::kRoleBurned},
         "Ana called fight; nobody answered; Ben let it pass; Cy had no meld (burned)."},
        {"fight answered", 1, {res::kRoleCalled, res::kRoleAnswered, res::kRoleAnswered},
         "Ana called fight; Ben and Cy answered."},
        {"stock", 2, {res::kRoleNone, res::kRoleNone, res::kRoleNone}, "The stock ran out: the lowest points won."},
        {"not told", 2, {}, ""},
    };
    SeatAt(0);
    int w = 0, h = 0;
    SDL_DestroyTexture(gfx::RenderText("Ana", 18, SDL_Color{245, 245, 245, 240}, w, h));
    // The panel's box as drawn (its click box has the same rectangle).
    const auto panelHeight = [] { return SpriteRect(gfx::kSpriteResultPanel).h; };
    SendResult(2, 0, {3, 5, 0});
    DrawFrames();
    const int withoutSummary = panelHeight();
    for (const Case& c : cases) {
        SendResult(c.winner, 0, {4, 0, 1}, c.roles, {23, 0, 1});
        DrawFrames();
        SaveScreenshot(std::string("glance_result_") + c.name);
        EXPECT_EQ(table::RoundEndSummary(), c.summary) << c.name;
        if (c.roles.size() == 0) {
            EXPECT_EQ(table::SeatTotalsLine(), "Ana: 4     Ben: 0     Cy: 1") << "the counts alone";
            EXPECT_EQ(panelHeight(), withoutSummary);
        } else {
            EXPECT_EQ(table::SeatTotalsLine(), "Ana: 4 cards, 23 points     Ben: 0 cards, 0 points     Cy: 1 card, 1 point")
                << c.name;
            EXPECT_GT(panelHeight(), withoutSummary + h) << c.name << ": a line more";
        }
    }
}

TEST_F(GlanceTest, TheRevealedHandsShowWithTheResultAndStayUntilTheNextDealOrAClick) {
    REQUIRE_ASSETS();
    SeatAt(0);
    const auto reveal = [] {
        SendRevealedGroup(1, {kC2, kC3, kC4});
        SendRevealedCards(1, {kS9});
        SendRevealedCards(2, {kH5});
        SendReveal();
        SendResult(1, 0, {5, 0, 1}, {res::kRoleNone, res::kRoleWentOut, res::kRoleNone}, {17, 0, 5});
        SendCountdown(10000);
    };
    reveal();
    DrawFresh();
    SaveScreenshot("glance_result_and_hands");
    EXPECT_NE(M().resultsUntil, 0u);
    for (Card c : {kC2, kS9, kH5}) EXPECT_TRUE(HasButton(TableSprite(c))) << "shown with the result panel";
    const SDL_Rect panel = SpriteRect(gfx::kSpriteResultPanel);
    const SDL_Rect hands = SpriteRect(gfx::kSpriteRevealedHands);
    EXPECT_LE(panel.y + panel.h, hands.y + 40) << "the hands lie below the panel's lines";

    // The panel goes after 7.5 s; the countdown's end leaves the hands; the next deal clears them.
    clock.AdvanceMs(7501);
    DrawFresh();
    EXPECT_EQ(M().resultsUntil, 0u);
    clock.AdvanceMs(2600);
    DrawFrames();   // the countdown runs out
    DrawFresh();
    EXPECT_TRUE(M().revealActive);
    for (Card c : {kC2, kS9, kH5}) EXPECT_TRUE(HasButton(TableSprite(c))) << "still shown after the countdown";
    SeatAt(0);
    DrawFresh();
    EXPECT_FALSE(M().revealActive);
    for (Card c : {kC2, kS9, kH5}) EXPECT_FALSE(HasButton(TableSprite(c))) << "the next deal";

    // A click closes the panel, and another the hands.
    reveal();
    DrawFrames();
    ClickSprite(gfx::kSpriteResultPanel);
    EXPECT_EQ(M().resultsUntil, 0u);
    EXPECT_TRUE(M().revealActive);
    EXPECT_TRUE(Sent().empty()) << "a click on the panel plays nothing";
    DrawFrames();
    ClickSprite(gfx::kSpriteRevealedHands);
    EXPECT_FALSE(M().revealActive);
    DrawFresh();
    EXPECT_FALSE(HasButton(TableSprite(kS9)));
}

// ---- The crown -----------------------------------------------------------------------------

TEST_F(GlanceTest, TheCrownShowsOnlyBesideASeatedPlayerWhoWonARound) {
    REQUIRE_ASSETS();
    SeatAt(0);
    DrawFresh();
    SaveScreenshot("glance_new_table_no_crown");
    EXPECT_FALSE(HasButton(gfx::kSpriteCrown)) << "a new table: nobody has won yet";

    struct Case {
        std::int32_t crown;
        bool drawn;
    };
    for (const Case c : {Case{1, true}, Case{rx::turn::kNoCrown, false}, Case{0, true}, Case{3, false},
                         Case{-7, false}, Case{2, true}}) {
        SendTurn(1, 0, c.crown);
        DrawFresh();
        EXPECT_EQ(HasButton(gfx::kSpriteCrown), c.drawn) << "crown seat " << c.crown;
    }
    // A crown seat with nobody seated there wears nothing.
    FrameBuilder(op::kLobby, rx::seat_name::kSub, 9).U8(7, 2).U8(8, 0).Dispatch();
    SendTurn(1, 0, 2);
    DrawFresh();
    EXPECT_FALSE(table::WearsCrown(2));
    EXPECT_FALSE(HasButton(gfx::kSpriteCrown));
}

}  // namespace
}  // namespace tabletest
