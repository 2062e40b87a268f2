// A round through the real click path: the headless client with the build's real
// pictures draws its frames (the deal's slides, the hand, the piles) while its
// network thread talks to the real korvane-server process; on its turns the test
// clicks the stock, then the drawn card in the hand at its sprite's centre, then
// drags it onto the own discard pile, as a player does. The round's result panel ends up on screen. Each
// stage the round reaches is kept as a picture the first time it shows: the deal,
// the first meld on the table, a fight label grown to full size, the result panel
// and the revealed hands after it.
//
// Every wait is bounded; the client's clock is the fixture's, advanced one frame's
// worth per drawn frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "generated_res.h"
#include "core/screen.h"
#include "game/rules.h"
#include "gfx/button.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "account/account.h"
#include "net/connection.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "net/receive.h"
#include "platform/clock.h"
#include "replay/format.h"
#include "replay/recorder.h"
#include "sdl_fixture.h"
#include "server_process.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "table/card.h"
#include "table/layout.h"
#include "table/model.h"
#include "play_wait.h"
#include "table_watch.h"

namespace playtest {
namespace {

namespace fs = std::filesystem;
namespace rx = net::rx;
using namespace std::chrono_literals;

constexpr char kMobile[] = "09170004321";
constexpr char kNickname[] = "Clicky";
constexpr std::uint64_t kFrameMs = 16;          // one frame at about 60 per second
constexpr std::uint64_t kClickGapMs = 150;      // more than the hand's 100 ms press guard
constexpr auto kTickEvery = 250ms;
constexpr auto kStepWait = 15s;
constexpr auto kPlayWait = 20s;   // polled: a loaded sanitizer run answers late
constexpr auto kRoundWait = 240s;
constexpr auto kFramePause = 1ms;               // between looks of a wait
constexpr int kFightLabelFrames = 40;           // a fight label has flown and grown to full size by then
constexpr int kMeldSettleFrames = 120;          // a new meld has slid in and turned by then

class ClickRoundTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        clock.SetMs(1000000);
        const fs::path res = fs::path(KORVANE_BUILD_DIR) / "res";
        if (!fs::exists(res / "images")) return;
        if (!fs::exists("res")) fs::create_directory_symlink(res, "res");
        assets = gfx::OpenFonts() && gfx::LoadCatalogue();
        if (!assets) return;
        StartServerAndClient(server, {"--bot-wait-ms", "300", "--show-codes"}, kStepWait, [this] { Frame(); }, kFramePause);
    }

    void TearDown() override {
        StopServerAndClient(server, HasFailure());
        HeadlessSdl::TearDown();
    }

    // One frame as the main loop draws it (after the inbox is drained),
    // and the network timer every kTickEvery of real time.
    void Frame() {
        clock.AdvanceMs(kFrameMs);
        const auto [melds, fighting] = Locked([] {
            if (!core::Screen().InputLock) gfx::ResetDrawOrder();
            shell::DrawFrame();
            const table::TableModel& m = table::Model();
            bool anyMeld = false, anyFight = false;
            for (const table::Seat& seat : m.seats) anyMeld = anyMeld || !seat.melds.empty();
            for (const table::FightBanner& b : m.fightBanners) anyFight = anyFight || b.active != 0;
            return std::make_pair(anyMeld, anyFight);
        });
        // The frame's own pixels, before anything else draws.
        meldFrames = melds ? meldFrames + 1 : 0;
        if (meldFrames == kMeldSettleFrames && !shotMeld) shotMeld = !testsupport::SaveScreenshot("e2e_click_meld").empty();
        fightFrames = fighting ? fightFrames + 1 : 0;
        if (fightFrames == kFightLabelFrames && !shotFight) shotFight = !testsupport::SaveScreenshot("e2e_click_fight").empty();
        const auto now = std::chrono::steady_clock::now();
        if (now - lastTick >= kTickEvery) {
            lastTick = now;
            net::RunTickNow();
        }
    }

    bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
        return playtest::WaitUntil(pred, timeout, [this] { Frame(); }, kFramePause);
    }

    std::int32_t Screen() { return CurrentScreen(); }

    void ClickAt(int x, int y) {
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, x, y));
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, x, y));
        clock.AdvanceMs(kClickGapMs);
    }

    // Clicks a sprite at the centre of its Button, as the mouse would.
    bool ClickSprite(std::int32_t id) {
        const auto [found, x, y] = Locked([id] {
            auto it = gfx::Buttons().find(id);
            if (it == gfx::Buttons().end()) return std::make_tuple(false, 0, 0);
            return std::make_tuple(true, static_cast<int>(it->second.centerX), static_cast<int>(it->second.centerY));
        });
        if (!found) return false;
        ClickAt(x, y);
        return true;
    }

    bool InHand(core::Card c) {
        return Locked([c] {
            for (const core::Card& h : table::Model().hand)
                if (h == c) return true;
            return false;
        });
    }

    // One own turn by clicks: the stock, the drawn card once it has landed, a drag onto the own pile.
    void PlayOwnTurn() {
        const auto [before, turn] = Locked([] { return std::make_pair(Watch().hand.size(), Watch().turns); });
        ASSERT_TRUE(WaitUntil([] { return Locked([] { return gfx::Buttons().count(gfx::kSpriteStockPile) > 0; }); },
                              kPlayWait));
        ASSERT_TRUE(ClickSprite(gfx::kSpriteStockPile));
        const bool drew = WaitUntil([&] { return Locked([&] { return Watch().hand.size() > before || Watch().turns != turn; }); },
                                    kPlayWait);
        const auto [ours, drawn] = Locked([&] {
            const TableWatch& w = Watch();
            return std::make_pair(w.turns == turn && w.hand.size() > before, w.hand.empty() ? core::Card{} : w.hand.back());
        });
        if (!drew || !ours) return;
        const std::int32_t sprite = table::CardSprite(drawn, table::CardSeries::Hand);
        ASSERT_TRUE(WaitUntil(
            [&] { return InHand(drawn) && Locked([&] { return gfx::Buttons().count(sprite) > 0; }); }, kPlayWait))
            << "the drawn card did not land in the hand";
        Frame();
        ASSERT_TRUE(ClickSprite(sprite));
        EXPECT_EQ(Locked([] { return table::Model().selection.size(); }), 1u) << "the click selected the card";
        // The card dragged onto the own discard pile: discarded.
        const auto [cardX, cardY, pileX, pileY] = Locked([sprite] {
            const gfx::Button& b = gfx::Buttons().at(sprite);
            const table::Point pile = table::PileRestOf(table::Model().localSeat);
            return std::make_tuple(static_cast<int>(b.centerX), static_cast<int>(b.centerY), static_cast<int>(pile.x),
                                   static_cast<int>(pile.y));
        });
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, cardX, cardY));
        Frame();
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEMOTION, pileX, pileY));
        Frame();
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, pileX, pileY));
        clock.AdvanceMs(kClickGapMs);
        EXPECT_TRUE(WaitUntil([&] { return !InHand(drawn); }, kPlayWait)) << "the discard was not played";
        ++clickedTurns;
    }

    // Signs a new account in (the one-time code from the server's notice, as the practice
    // server shows it), names it, and creates a Club table; returns at the table screen.
    void SignInAndCreateTable(const char* nickname, const char* mobile = kMobile) {
        // Signing in and creating the table go by the client's own request builders.
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenMobile; }, kStepWait)) << "screen " << Screen();
        net::SendPacket(net::BuildMobileSignIn(mobile));
        int code = -1;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const std::string& text : Locked([] { return Watch().notices; })) {
                    const std::size_t at = text.find(kCodeMarker);
                    if (at != std::string::npos) code = std::atoi(text.c_str() + at + sizeof kCodeMarker - 1);
                }
                return code >= 0;
            },
            kStepWait));
        net::SendPacket(net::BuildOneTimeCode(code));
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenNickname; }, kStepWait));
        net::SendPacket(net::BuildSetNickname(nickname));
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenHome; }, kStepWait));
        net::SendPacket(net::BuildTableRequest(kCreate, kClubKey, kChosen, 0));
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenTable; }, kStepWait));
    }

    bool assets = false;
    int clickedTurns = 0;
    bool shotMeld = false, shotFight = false;   // stage pictures already kept
    int fightFrames = 0;                        // frames a fight label has shown
    int meldFrames = 0;                         // frames since the first meld was laid down
    ServerProcess server;
    std::chrono::steady_clock::time_point lastTick{};
};

TEST_F(ClickRoundTest, PlaysARoundAgainstTwoBotsByClickingTheStockTheHandAndTheTable) {
    REQUIRE_GENERATED_RES(assets);

    SignInAndCreateTable(kNickname);
    if (HasFatalFailure()) return;

    // The deal lands in the hand by the table's own slides.
    ASSERT_TRUE(WaitUntil([] { return Locked([] { return table::Model().hand.size() >= game::kDealPerSeat; }); },
                          kStepWait))
        << "the dealt cards did not land";
    Frame();
    testsupport::SaveScreenshot("e2e_click_deal");

    std::uint64_t played = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto [ours, turn, results] = Locked([] {
                const TableWatch& w = Watch();
                return std::make_tuple(w.ownSeat >= 0 && w.turnSeat == w.ownSeat && w.turnMs > 0, w.turns, w.results);
            });
            if (results > 0) return true;
            if (ours && turn != played) {
                played = turn;
                PlayOwnTurn();
            }
            return Locked([] { return Watch().results > 0; });
        },
        kRoundWait))
        << "no round result";
    EXPECT_GT(clickedTurns, 0) << "no own turn was played by clicks";

    // The result panel is up on the table screen.
    Frame();
    Locked([] {
        EXPECT_NE(table::Model().resultsUntil, 0u);
        return 0;
    });
    EXPECT_EQ(Screen(), core::kScreenTable);
    testsupport::SaveScreenshot("e2e_click_result");
    std::fprintf(stderr, "own turns played by clicks: %d\n", clickedTurns);

    // Once the panel's time is over, the revealed hands show in its place.
    const std::uint64_t until = Locked([] { return table::Model().resultsUntil; });
    EXPECT_TRUE(WaitUntil([&] { return static_cast<std::uint64_t>(platform::TicksMs()) > until; }, kStepWait));
    Frame();
    const bool revealed = Locked([] {
        for (const table::Seat& seat : table::Model().seats)
            if (!seat.revealedCards.empty() || !seat.revealedGroups.empty()) return true;
        return false;
    });
    if (revealed) testsupport::SaveScreenshot("e2e_click_revealed");
}

// A player who presses the way out in the middle of a round is told when they will leave,
// sees the round's result and the revealed hands (the server plays the seat to the end
// and sends them home right after the result), and goes home after; the session's
// recording holds the result.
TEST_F(ClickRoundTest, LeavingMidRoundShowsTheRoundsEndBeforeHome) {
    REQUIRE_GENERATED_RES(assets);
    replay::SetRecordingEnabled(true);
    SignInAndCreateTable("Leaver");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitUntil([] { return Locked([] { return Watch().turnMs > 0 && table::Model().hand.size() >= game::kDealPerSeat; }); },
                          kStepWait))
        << "the round did not start";
    Frame();
    // The sign-in's own trip home is behind us; the next one is the table's.
    const std::size_t homesBefore = Locked([] { return Watch().Count(net::op::kLobby, rx::go_home::kSub); });
    ASSERT_TRUE(ClickSprite(gfx::kSpriteLeaveTable));
    ASSERT_TRUE(WaitUntil(
        [] {
            for (const std::string& n : Locked([] { return Watch().notices; }))
                if (n == "You leave the table when this round ends.") return true;
            return false;
        },
        kStepWait))
        << "no word on when the player leaves";
    EXPECT_EQ(Screen(), core::kScreenTable);

    // The seat is played for to the round's end; the result arrives, then the trip home,
    // which the table holds while the result is on show.
    ASSERT_TRUE(WaitUntil(
                    [&] { return Locked([] { return Watch().Count(net::op::kLobby, rx::go_home::kSub); }) > homesBefore; },
                    kRoundWait))
        << "never sent home";
    EXPECT_GT(Locked([] { return Watch().results; }), 0) << "sent home without a result";
    EXPECT_EQ(Screen(), core::kScreenTable) << "went home before the result was shown";
    EXPECT_NE(Locked([] { return table::Model().resultsUntil; }), 0u);
    for (int i = 0; i < 30; ++i) Frame();
    testsupport::SaveScreenshot("e2e_leave_result");
    ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenHome; }, kStepWait)) << "never went home";

    // The recording ended with the trip home and holds the round's result.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(replay::ReplaysFolder())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const replay::ReplayFile f = replay::ReadReplayFile(files[0]);
    EXPECT_EQ(f.problem, replay::ReadProblem::None) << f.message;
    bool result = false;
    for (const auto& frame : f.frames) result = result || replay::CodeOf(frame).Is(net::op::kSignal, rx::round_result::kSub);
    EXPECT_TRUE(result) << "the recording has no round result";
}

}  // namespace
}  // namespace playtest
