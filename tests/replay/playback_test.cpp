// Playback of a recorded session with the build's pictures: the last frame equals
// the live client's, seeking to any turn gives the model that playing up to it
// gives, and the bar's controls act.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <random>
#include <vector>

#include "core/screen.h"
#include "gfx/catalogue.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "net/receive.h"
#include "replay/bar.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "shell/replay_run.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "replay_fixture.h"
#include "session.h"
#include "shell/frame.h"
#include "shell/screen_state.h"
#include "shell/startup.h"
#include "table/model.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFrameMs = 16;            // one live frame at about 60 per second
constexpr std::uint64_t kAnimateAfterMs = 300;    // the live client draws at least this long after each arrival
constexpr std::uint8_t kPinnedPulse = 255;        // the pulse counts frames drawn, which no file records

using Pixels = std::vector<std::uint32_t>;

Pixels ReadFrame() {
    Pixels px(static_cast<std::size_t>(gfx::kWindowWidth) * gfx::kWindowHeight);
    SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(),
                         gfx::kWindowWidth * static_cast<int>(sizeof(std::uint32_t)));
    return px;
}

// The model with what only the per-frame animation decides taken out: where a
// sliding or jittering thing is between two frames, a label's growing size.
table::TableModel Digest(table::TableModel m) {
    replay::SettleTable(m);
    for (auto& seat : m.seats)
        for (auto& meld : seat.melds)
            for (auto& c : meld) {
                c.x = c.targetX;
                c.y = c.targetY;
                c.collapseAt = 0;
            }
    for (auto& b : m.banners) {
        b.x = b.y = b.targetX = b.targetY = 0.0f;
        b.dirX = b.dirY = 0;
    }
    for (auto& f : m.fightBanners) f = table::FightBanner{f.active, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, f.order};
    m.drag = {};
    return m;
}

// Which parts of two digests differ, for the failure message.
std::string Explain(const table::TableModel& a, const table::TableModel& b) {
    std::string out;
    auto note = [&](bool same, const char* what) {
        if (!same) out += std::string(what) + " ";
    };
    note(a.hand == b.hand, "hand");
    note(a.groups == b.groups, "groups");
    for (int s = 0; s < table::kSeatCount; ++s) {
        note(a.seats[s].discards == b.seats[s].discards, "discards");
        note(a.seats[s].melds == b.seats[s].melds, "melds");
        note(a.seats[s].revealedCards == b.seats[s].revealedCards, "revealedCards");
        note(a.seats[s].lastDrawn == b.seats[s].lastDrawn, "lastDrawn");
        note(a.seatInfo[s] == b.seatInfo[s], "seatInfo");
    }
    note(a.stockCount == b.stockCount, "stockCount");
    note(a.dealtCount == b.dealtCount, "dealtCount");
    note(a.turnSeat == b.turnSeat && a.turnDuration == b.turnDuration && a.turnStart == b.turnStart, "turn");
    note(a.roundTimerStart == b.roundTimerStart, "roundTimer");
    note(a.resultsUntil == b.resultsUntil, "results");
    note(a.banners == b.banners, "banners");
    note(a.peekCards == b.peekCards && a.peekUntil == b.peekUntil, "peek");
    for (int s = 0; s < table::kSeatCount; ++s) note(a.fightBanners[s] == b.fightBanners[s], "fightBanners");
    note(a.selection == b.selection, "selection");
    return out;
}

class PlaybackTest : public replaytest::ClientPicturesTest {
protected:

    void TearDown() override {
        replay::EndPlayback();
        platform::InstallFakeClock(&clock);
        HeadlessSdl::TearDown();
    }

    // Plays the session as a live client would: frames arrive at their times, and the
    // window draws about 60 frames a second while anything may still move. Returns the
    // last frame drawn before the client went home.
    Pixels PlayLive(const std::vector<replaytest::TimedFrame>& session) {
        replay::SetRecordingEnabled(true);
        core::Screen().CurrentState = core::kScreenTablePicker;
        Pixels last;
        const std::uint64_t base = 5000;
        std::uint64_t lastArrival = 0;
        for (std::size_t i = 0; i < session.size(); ++i) {
            const std::uint64_t at = base + session[i].atMs;
            // Frames between arrivals: drawn while anything still moves (a frame of a
            // table at rest changes nothing but the pulse, which the last frame pins).
            while (NowMs() + kFrameMs < at) {
                clock.AdvanceMs(kFrameMs);
                if (NowMs() < lastArrival + kAnimateAfterMs || Moving()) shell::DrawFrame();
            }
            clock.SetMs(at);
            const std::int32_t before = core::Screen().CurrentState;
            if (before == core::kScreenTable || before == core::kScreenWaiting) {
                // What the player saw just before this frame arrived.
                shell::Shell().PulseAlpha = kPinnedPulse;
                shell::DrawFrame();
                last = ReadFrame();
            }
            net::ReceiveBytes(session[i].bytes.data(), session[i].bytes.size());
            lastArrival = at;
        }
        return last;
    }

    std::uint64_t NowMs() const { return clock.nowNs / 1000000ull; }

    // Whether the table drawing still has something in flight.
    static bool Moving() {
        const table::TableModel& m = table::Model();
        if (!m.dealQueue.empty() || !m.banners.empty()) return true;
        for (const auto& f : m.fightBanners)
            if (f.active && !f.done) return true;
        for (const auto& seat : m.seats) {
            for (const auto& d : seat.discards)
                if (d.settled == 0) return true;
            for (const auto& meld : seat.melds)
                for (const auto& c : meld)
                    if (c.pendingRotation != 0.0f || (c.collapseAt == 0 && (c.x != c.targetX || c.y != c.targetY)))
                        return true;
        }
        return false;
    }

    static fs::path OnlyFile() {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(replay::ReplaysFolder())) out.push_back(e.path());
        return out.size() == 1 ? out[0] : fs::path();
    }
};

TEST_F(PlaybackTest, At8xTheLastFrameIsTheLiveClientsLastFrame) {
    const auto session = replaytest::MakeSession(1);
    const Pixels live = PlayLive(session);
    testsupport::SaveScreenshot("replay_live_last");
    ASSERT_FALSE(live.empty());
    const fs::path file = OnlyFile();
    ASSERT_FALSE(file.empty());
    replay::ReplayFile f = replay::ReadReplayFile(file);
    ASSERT_EQ(f.problem, replay::ReadProblem::None) << f.message;

    replay::BeginPlayback(std::move(f));
    replay::Play().speed = replay::kSpeeds.size() - 1;   // 8x
    ASSERT_EQ(replay::kSpeeds[replay::Play().speed], 8.0f);
    bool midRoundShot = false;
    while (replay::Play().positionMs < replay::Play().file.endMs) {
        replay::Advance(static_cast<double>(kFrameMs));
        const bool shot = !midRoundShot && replay::Play().positionMs > replay::Play().file.endMs / 2;
        shell::DrawReplayFrame("", shot);
        if (shot) {
            testsupport::SaveScreenshot("replay_mid_round");
            midRoundShot = true;
        }
    }
    shell::Shell().PulseAlpha = kPinnedPulse;
    shell::DrawReplayFrame("", false);
    const Pixels replayed = ReadFrame();
    testsupport::SaveScreenshot("replay_last");
    std::size_t differ = 0;
    for (std::size_t i = 0; i < live.size(); ++i) differ += live[i] != replayed[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(PlaybackTest, SeekingToAnyTurnFromAnywhereGivesTheModelPlayingThereGives) {
    const auto session = replaytest::MakeSession(1);
    replay::SetRecordingEnabled(true);
    for (const auto& tf : session) {
        clock.SetMs(1000 + tf.atMs);
        net::ReceiveBytes(tf.bytes.data(), tf.bytes.size());
    }
    replay::SetRecordingEnabled(false);
    const fs::path file = OnlyFile();
    ASSERT_FALSE(file.empty());
    replay::BeginPlayback(replay::ReadReplayFile(file));
    const std::vector<replay::Mark> marks = replay::Play().marks;
    ASSERT_GT(marks.size(), 10u);
    std::size_t rounds = 0;
    for (const auto& m : marks) rounds += m.round;
    EXPECT_EQ(rounds, 1u);

    // Played from the start at 8x with frames drawn, stopping at each mark.
    replay::SeekTo(0);
    replay::Play().speed = replay::kSpeeds.size() - 1;
    std::vector<table::TableModel> played;
    for (const replay::Mark& m : marks) {
        while (replay::Play().positionMs + kFrameMs * 8 < m.atMs) {
            replay::Advance(static_cast<double>(kFrameMs));
            shell::DrawReplayFrame("", false);
        }
        replay::Play().positionMs = m.atMs;
        replay::Advance(0.0);
        played.push_back(Digest(table::Model()));
    }

    std::mt19937 pick(5);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        // From anywhere: first somewhere else, with a few frames drawn there.
        replay::SeekTo(marks[pick() % marks.size()].atMs + static_cast<std::uint32_t>(pick() % 5000));
        shell::DrawReplayFrame("", true);
        replay::SeekTo(marks[i].atMs);
        const table::TableModel sought = Digest(table::Model());
        EXPECT_TRUE(sought == played[i]) << Explain(sought, played[i]);
        EXPECT_EQ(table::Model().dealQueue.size(), 0u);
    }
}

TEST_F(PlaybackTest, TheKeysAndTheBarControlThePlayback) {
    const auto session = replaytest::MakeSession(1);
    replay::SetRecordingEnabled(true);
    for (const auto& tf : session) {
        clock.SetMs(1000 + tf.atMs);
        net::ReceiveBytes(tf.bytes.data(), tf.bytes.size());
    }
    replay::BeginPlayback(replay::ReadReplayFile(OnlyFile()));
    replay::Playback& p = replay::Play();
    auto key = [](SDL_Keycode k) { return shell::HandleReplayEvent(testsupport::KeyEvent(k)); };
    key(SDLK_RIGHTBRACKET);
    key(SDLK_RIGHTBRACKET);
    EXPECT_EQ(replay::kSpeeds[p.speed], 4.0f);
    key(SDLK_LEFTBRACKET);
    EXPECT_EQ(replay::kSpeeds[p.speed], 2.0f);
    key(SDLK_SPACE);
    EXPECT_TRUE(p.paused);
    replay::Advance(1000.0);
    EXPECT_EQ(p.positionMs, 0.0);
    key(SDLK_RIGHT);
    std::vector<std::uint32_t> later;
    for (const auto& m : p.marks)
        if (m.atMs > 0 && (later.empty() || m.atMs > later.back())) later.push_back(m.atMs);
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(p.positionMs, later[0]);
    key(SDLK_RIGHT);
    EXPECT_EQ(p.positionMs, later[1]);
    key(SDLK_LEFT);
    EXPECT_EQ(p.positionMs, later[0]);
    // A click on the timeline's middle jumps there; the table's buttons never see it.
    const int mid = replay::TimelineX(p.file.endMs / 2.0);
    shell::HandleReplayEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, mid, gfx::kWindowHeight - 10));
    shell::HandleReplayEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, mid, gfx::kWindowHeight - 10));
    EXPECT_NEAR(p.positionMs, p.file.endMs / 2.0, p.file.endMs / 100.0);
    EXPECT_FALSE(key(SDLK_ESCAPE));
}

}  // namespace
