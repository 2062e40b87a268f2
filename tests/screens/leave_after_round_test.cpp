// Leaving mid-round: the server plays the seat to the round's end and sends the player
// home right after the result. The table holds the trip home until the result panel
// and then the revealed hands have been shown; the way-out button goes at once.
#include <gtest/gtest.h>

#include "core/screen.h"
#include "frame_builder.h"
#include "generated_res.h"
#include "gfx/sprite_ids.h"
#include "platform/clock.h"
#include "screens_fixture.h"
#include "table/leaving.h"
#include "table/model.h"
#include "wire/packets.h"

namespace screenstest {
namespace {

namespace rx = net::rx;
namespace op = net::op;
using testsupport::FrameBuilder;

constexpr std::uint64_t kResultsShowMs = 7500;   // the result panel's time
constexpr std::uint64_t kFrameMs = 16;

class LeaveAfterRoundTest : public ScreensTest {
protected:
    // Seated at seat 0 beside two bots, then the round's end as the server sends it to a
    // player who asked to leave: the result, the reveal, and home.
    void SeatAndEndTheRound() {
        FrameBuilder(op::kSignal, rx::table_set_up::kSub, rx::table_set_up::kRule.fixed)
            .U8(rx::table_set_up::kResetFlag, rx::table_set_up::kResetValue)
            .U8(rx::table_set_up::kOwnSeat, 0)
            .Dispatch();
        const char* names[] = {"Alma", "Bot Ben", "Bot Cy"};
        for (std::uint8_t seat = 0; seat < 3; ++seat) {
            FrameBuilder(op::kLobby, rx::seat_name::kSub, rx::seat_name::kRule.fixed + 8)
                .U8(rx::seat_name::kSeat, seat)
                .Raw(rx::seat_name::kName, names[seat])
                .Dispatch();
        }
        core::Screen().CurrentState = core::kScreenTable;
        DrawFrames(2);
        FrameBuilder(op::kSignal, rx::round_result::kSub, rx::round_result::kRule.fixed)
            .U8(rx::round_result::kWinner, 1)
            .Dispatch();
        FrameBuilder(op::kSignal, rx::reveal::kSub, rx::reveal::kRule.fixed).Dispatch();
        GoHome();
    }

    static void GoHome() {
        FrameBuilder(op::kLobby, rx::go_home::kSub, rx::go_home::kRule.fixed)
            .U8(rx::go_home::kShow, rx::go_home::kShowValue)
            .Dispatch();
    }

    // Draws frames for ms of the client's clock.
    void Run(std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += kFrameMs) {
            clock.AdvanceMs(kFrameMs);
            DrawFrames(1);
        }
    }
};

TEST_F(LeaveAfterRoundTest, TheResultAndTheRevealedHandsShowBeforeHome) {
    REQUIRE_GENERATED_RES(LoadRealAssets());
    SeatAndEndTheRound();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable) << "went home before the result showed";
    EXPECT_TRUE(table::IsHomeHeld());
    Run(1000);
    testsupport::SaveScreenshot("leave_mid_round_result");
    Run(kResultsShowMs - 1000 - 2 * kFrameMs);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable) << "the result panel was cut short";
    EXPECT_NE(table::Model().resultsUntil, 0u);
    Run(2 * kFrameMs + table::kRevealedHandsHoldMs / 2);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable) << "the revealed hands were not shown";
    EXPECT_EQ(table::Model().resultsUntil, 0u);
    testsupport::SaveScreenshot("leave_mid_round_revealed");
    Run(table::kRevealedHandsHoldMs / 2 + kFrameMs);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_FALSE(table::IsHomeHeld());
}

TEST_F(LeaveAfterRoundTest, TheWayOutGoesAtOnceAndAGoHomeWithNothingOnShowIsNotHeld) {
    REQUIRE_GENERATED_RES(LoadRealAssets());
    SeatAndEndTheRound();
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenTable);
    DrawFrames(1);
    ClickSprite(gfx::kSpriteLeaveTable);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_TRUE(Sent().empty()) << "a leave request went to a table the player has left";

    // Between rounds, the result panel's time over and the revealed hands long on show
    // (a player short of the next entry is sent home then), or nothing on show: home at once.
    for (bool revealed : {true, false}) {
        SCOPED_TRACE(revealed);
        table::ResetTableModel();
        core::Screen().CurrentState = core::kScreenTable;
        table::Model().revealActive = revealed;
        GoHome();
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
        EXPECT_FALSE(table::IsHomeHeld());
    }
}

}  // namespace
}  // namespace screenstest
