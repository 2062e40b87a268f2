// Leaving mid-round: the server plays the seat to the round's end and sends the player
// home right after the result. The table holds the trip home until the result panel
// and then the revealed hands have been shown; the way-out button goes at once.
#include <gtest/gtest.h>

#include "core/screen.h"
#include "frame_builder.h"
#include "generated_res.h"
#include "gfx/button.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "platform/clock.h"
#include "screens_fixture.h"
#include "table/actions.h"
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

std::vector<gfx::SoundSlot> g_played;
void RecordSound(gfx::SoundSlot slot) { g_played.push_back(slot); }

// Asked to leave mid-round, the server plays the seat: the table stops prompting the
// player's turn (rim, "Your turn", fight button, turn sound), which it still did.
TEST_F(LeaveAfterRoundTest, NoTurnPromptsOnceThePlayerAskedToLeaveMidRound) {
    REQUIRE_GENERATED_RES(LoadRealAssets());
    FrameBuilder(op::kSignal, rx::table_set_up::kSub, rx::table_set_up::kRule.fixed)
        .U8(rx::table_set_up::kResetFlag, rx::table_set_up::kResetValue)
        .U8(rx::table_set_up::kOwnSeat, 0)
        .Dispatch();
    FrameBuilder hand(op::kLobby, rx::own_hand::kSub, rx::own_hand::kRule.fixed);
    hand.U8(rx::own_hand::kCount, 3);
    for (std::uint8_t i = 0; i < 3; ++i) {
        hand.U8(rx::own_hand::kSuits + i, 1).U8(rx::own_hand::kRanks + i, static_cast<std::uint8_t>(4 + i));
    }
    hand.Dispatch();
    core::Screen().CurrentState = core::kScreenTable;
    auto ownTurn = [] {
        FrameBuilder(op::kLobby, rx::turn::kSub, rx::turn::kRule.fixed)
            .U8(rx::turn::kSeat, 0)
            .U32(rx::turn::kDuration, 30000)
            .I32(rx::turn::kCrownSeat, -1)
            .U32(rx::turn::kStay, rx::turn::kStayValue)
            .Dispatch();
        FrameBuilder(op::kLobby, rx::fight_button::kSub, rx::fight_button::kRule.fixed)
            .U8(rx::fight_button::kShow, 1)
            .Dispatch();
    };
    g_played.clear();
    gfx::SetSoundObserver(RecordSound);
    ownTurn();
    DrawFrames(2);
    ASSERT_TRUE(table::IsOwnTurn());
    ASSERT_NE(table::Model().turnCueUntil, 0u);
    ASSERT_EQ(g_played, std::vector<gfx::SoundSlot>{gfx::SoundSlot::Turn});
    const gfx::Sprite* fight = gfx::FindSprite(gfx::kSpriteFightButton);
    ASSERT_NE(fight, nullptr);
    const float fx = fight->centerX, fy = fight->centerY;
    const gfx::Button* before = gfx::FindButtonAt(fx, fy, gfx::HitRule::Click);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->action, table::kActFightButton) << "the fight button is offered before leaving";
    testsupport::SaveScreenshot("leave_own_turn_before");

    ClickSprite(gfx::kSpriteLeaveTable);
    ASSERT_EQ(Sent().size(), 1u) << "the leave request";
    EXPECT_TRUE(table::Model().leaving);
    EXPECT_FALSE(table::IsOwnTurn());
    EXPECT_EQ(table::Model().turnCueUntil, 0u) << "\"Your turn\" goes at once";
    DrawFrames(2);
    const gfx::Button* after = gfx::FindButtonAt(fx, fy, gfx::HitRule::Click);
    EXPECT_TRUE(after == nullptr || after->action != table::kActFightButton) << "no fight button once leaving";
    testsupport::SaveScreenshot("leave_own_turn_after");

    // The server plays the seat's next turns: they come without a prompt.
    g_played.clear();
    ownTurn();
    DrawFrames(2);
    EXPECT_FALSE(table::IsOwnTurn());
    EXPECT_EQ(table::Model().turnCueUntil, 0u);
    EXPECT_TRUE(g_played.empty()) << "no turn sound";
    gfx::SetSoundObserver(nullptr);

    // A new table starts without it.
    FrameBuilder(op::kSignal, rx::table_set_up::kSub, rx::table_set_up::kRule.fixed)
        .U8(rx::table_set_up::kResetFlag, rx::table_set_up::kResetValue)
        .U8(rx::table_set_up::kOwnSeat, 0)
        .Dispatch();
    EXPECT_FALSE(table::Model().leaving);
}

}  // namespace
}  // namespace screenstest
