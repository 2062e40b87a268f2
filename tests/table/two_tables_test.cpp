// Two tables in one process: each keeps what its own frames said, draws its own
// picture, and runs on its own clock; the live table is left alone by both.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/screen.h"
#include "gfx/video.h"
#include "table/table.h"
#include "table_fixture.h"

namespace {

using namespace tabletest;
using testsupport::ReadRect;
using testsupport::SaveScreenshot;

constexpr Card kC3{1, 3}, kC4{1, 4}, kC5{1, 5}, kD9{2, 9}, kH9{3, 9}, kS9{4, 9}, kHQ{3, 12};

class TwoTablesTest : public TableTest {
protected:
    // The whole canvas as drawn by the current table, with the decorative pulse (which
    // counts frames drawn, whatever table) pinned.
    std::vector<SDL_Color> Picture() {
        core::Screen().PulseAlpha = 255;
        DrawFrames();
        return ReadRect(SDL_Rect{0, 0, gfx::kWindowWidth, gfx::kWindowHeight});
    }
    static bool Same(const std::vector<SDL_Color>& a, const std::vector<SDL_Color>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(SDL_Color)) == 0;
    }
};

TEST_F(TwoTablesTest, EachTableKeepsAndDrawsWhatItsOwnFramesSaid) {
    REQUIRE_ASSETS();
    const table::TableModel liveBefore = table::LiveTable().model;
    table::Table first;
    table::Table second;
    platform::FakeClock secondClock;
    secondClock.SetMs(5000000);
    second.clock = &secondClock;

    {
        table::TableScope scope(first);
        SeatAt(0);
        SendMeldFromHand(1, 0, {kC3, kC4, kC5}, /*atOnce=*/true);
        Settle();
    }
    {
        table::TableScope scope(second);
        SeatAt(1);
        SendMeldFromHand(1, 1, {kD9, kH9, kS9}, /*atOnce=*/true);
        SendDiscard(2, kHQ);
        Settle();
    }

    // Each model holds its own frames, and the live table neither.
    EXPECT_EQ(first.model.localSeat, 0);
    EXPECT_EQ(second.model.localSeat, 1);
    ASSERT_EQ(first.model.seats[0].melds.size(), 1u);
    EXPECT_TRUE(first.model.seats[1].melds.empty());
    ASSERT_EQ(second.model.seats[1].melds.size(), 1u);
    EXPECT_TRUE(second.model.seats[0].melds.empty());
    ASSERT_EQ(second.model.seats[2].discards.size(), 1u);
    EXPECT_TRUE(first.model.seats[2].discards.empty());
    EXPECT_TRUE(table::LiveTable().model == liveBefore) << "a bound table's frames reached the live table";

    // Each table's timers ran on its own clock: the meld folds 2.5 s after it came to rest.
    EXPECT_LT(first.model.seats[0].melds[0][0].collapseAt, 2000000u);
    EXPECT_GT(second.model.seats[1].melds[0][0].collapseAt, 5000000u);

    std::vector<SDL_Color> firstPicture, secondPicture;
    {
        table::TableScope scope(first);
        firstPicture = Picture();
        SaveScreenshot("two_tables_first");
    }
    {
        table::TableScope scope(second);
        secondPicture = Picture();
        SaveScreenshot("two_tables_second");
    }
    EXPECT_FALSE(Same(firstPicture, secondPicture)) << "two different tables drew the same picture";
    // Drawing the second changed nothing of the first.
    {
        table::TableScope scope(first);
        EXPECT_TRUE(Same(Picture(), firstPicture)) << "the first table's picture changed after the second was drawn";
    }
}

TEST_F(TwoTablesTest, AScopeBindsItsTableAndPutsThePreviousOneBack) {
    table::Table outer;
    table::Table inner;
    EXPECT_EQ(&table::Current(), &table::LiveTable());
    {
        table::TableScope a(outer);
        EXPECT_EQ(&table::Model(), &outer.model);
        {
            table::TableScope b(inner);
            EXPECT_EQ(&table::Model(), &inner.model);
        }
        EXPECT_EQ(&table::Model(), &outer.model);
    }
    EXPECT_EQ(&table::Current(), &table::LiveTable());
}

}  // namespace
