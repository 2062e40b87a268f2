// Rounds of the practice server's table, each laid out by hand so that the player at
// seat 0 ends it one way (a Hit, a fight, the stock running out), fed to the client's
// packet table and drawn with the build's pictures. Each result panel must say how
// its round ended and show every seat's points as the server counted them; a picture
// of each is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>

#include "core/screen.h"
#include "game/table_game.h"
#include "game_cards.h"
#include "generated_res.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "sdl_fixture.h"
#include "shell/dispatch.h"
#include "shell/frame.h"
#include "shell/reset.h"
#include "table/layout.h"
#include "table/model.h"
#include "wire/packets.h"
#include "wire/packets_out.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kBalance = 1000000;
using gametest::C;

const char* KindName(game::EndKind end) {
    switch (end) {
        case game::EndKind::Hit: return "hit";
        case game::EndKind::Fight: return "fight";
        case game::EndKind::StockOut: return "stock";
        default: return "none";
    }
}

// What the panel's first words say for each way a round ends.
bool SaysHow(game::EndKind end, const game::Settlement& st, const std::string& summary) {
    const std::string winner = table::Model().seatInfo[st.winner].name;
    switch (end) {
        case game::EndKind::Hit: return summary.rfind(winner + " went out", 0) == 0;
        case game::EndKind::Fight: return summary.find(" called fight; ") != std::string::npos;
        case game::EndKind::StockOut: return summary == "The stock ran out: the lowest points won.";
        default: return false;
    }
}

class RoundEndPicturesTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        const fs::path res = fs::path(KORVANE_BUILD_DIR) / "res";
        if (fs::exists(res / "images")) {
            if (!fs::exists("res")) fs::create_directory_symlink(res, "res");
            assets = gfx::OpenFonts() && gfx::LoadCatalogue();
        }
    }
    bool assets = false;
};

TEST_F(RoundEndPicturesTest, EachWayARoundEndsIsToldOnTheResultPanel) {
    REQUIRE_GENERATED_RES(assets);
    struct Case {
        game::EndKind end;
        std::string own;
        game::Phase phase;
        bool lastStockCard;
        std::vector<net::OutFrame> plays;   // what seat 0 does
    };
    const table::Card seven[1] = {{4, 7}};
    const Case cases[] = {
        // Lays its last card off onto the sevens: a Hit.
        {game::EndKind::Hit, "7S", game::Phase::Play, false, {net::BuildLayOff(1, 2, seven)}},
        // Calls fight with 5 points; seat 1 holds 33, seat 2 has no meld.
        {game::EndKind::Fight, "2C 3D", game::Phase::Draw, false, {net::BuildFight()}},
        // Draws the stock's last card and discards it: the stock ran out.
        {game::EndKind::StockOut, "2C 9D", game::Phase::Draw, true,
         {net::BuildDraw(), net::BuildDiscard({3, 3})}},
    };
    for (const Case& c : cases) {
        game::TableGame t({0, 11});
        t.Sit(0, {"Alma", false, kBalance});
        t.Sit(1, {"Ben", true, kBalance});
        t.Sit(2, {"Cy", true, kBalance});
        std::uint64_t now = 1000;
        const auto deliver = [&] {
            for (const game::Outgoing& o : t.TakeOutgoing()) {
                if (o.seat == 0) net::DispatchPacket(o.frame[4], o.frame.data(), o.frame.size());
            }
        };
        clock.SetMs(static_cast<std::uint32_t>(now));
        t.Start(now);
        game::RoundState s = gametest::LaidRound(c.own, c.phase);
        s.turnHadMeld = true;
        if (c.lastStockCard) {
            // One card left to draw, the three of hearts; the rest lies on the side piles.
            s.stock.erase(std::remove(s.stock.begin(), s.stock.end(), C("3H")), s.stock.end());
            for (std::size_t i = 0; i < s.stock.size(); ++i) s.discards[1 + i % 2].push_back(s.stock[i]);
            s.stock = {C("3H")};
        }
        t.PlayFrom(s, now);
        deliver();
        core::Screen().CurrentState = core::kScreenTable;
        for (const net::OutFrame& play : c.plays) {
            t.OnFrame(0, play, now);
            deliver();
        }
        // Answers and bots' turns, until the round is settled (bounded).
        for (int i = 0; i < 2000 && t.RoundsPlayed() == 0; ++i) {
            now = std::max(now + 100, t.NextDeadline());
            clock.SetMs(static_cast<std::uint32_t>(now));
            t.Tick(now);
            deliver();
        }
        ASSERT_EQ(t.RoundsPlayed(), 1) << KindName(c.end);
        const game::Settlement st = t.TakeSettlements().at(0);
        ASSERT_EQ(st.end, c.end) << "the round laid out for " << KindName(c.end);
        // The Hit banner announces the end for its 2 s over the panel; the picture is of
        // the panel once it has gone (the panel shows for 7.5 s).
        clock.SetMs(static_cast<std::uint32_t>(now + 2100));
        for (int frame = 0; frame < 3; ++frame) {
            gfx::ResetDrawOrder();
            shell::DrawFrame();
        }
        testsupport::SaveScreenshot(std::string("result_after_") + KindName(st.end));
        const std::string summary = table::RoundEndSummary();
        EXPECT_TRUE(SaysHow(st.end, st, summary)) << KindName(st.end) << ": " << summary;
        for (int seat = 0; seat < 3; ++seat) {
            EXPECT_EQ(table::Model().seatResults[seat].points, st.seats[seat].points) << "seat " << seat;
        }
        EXPECT_NE(table::SeatTotalsLine().find(std::to_string(st.seats[1].points) + " point"), std::string::npos)
            << table::SeatTotalsLine();
        shell::ResetClientState();
        ASSERT_TRUE(gfx::OpenFonts() && gfx::LoadCatalogue());
    }
}

}  // namespace
