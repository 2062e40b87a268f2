// Playback of a recorded session with the build's pictures, in a window as tall as the
// replay program's: the last frame equals the live client's (apart from the controls a
// replay does not draw), the game shows with no client wiring installed, seeking to any
// turn gives the model that playing up to it gives, the bar and keys act, the bar covers
// nothing of the table, a window event redraws the whole frame, and a seek keeps the
// player's volume.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <random>
#include <vector>

#include "core/random.h"
#include "frame_builder.h"
#include "wire/packets.h"
#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/catalogue.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "net/receive.h"
#include "replay/bar.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "screens/emojis.h"
#include "replay_fixture.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "session.h"
#include "shell/frame.h"
#include "shell/replay_run.h"
#include "shell/screen_state.h"
#include "shell/settings_panel.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "table/actions.h"
#include "table/model.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFrameMs = 16;            // one live frame at about 60 per second
constexpr std::uint64_t kAnimateAfterMs = 300;    // the live client draws at least this long after each arrival
constexpr std::uint8_t kPinnedPulse = 255;        // the pulse counts frames drawn, which no file records
constexpr int kGearBox = 40;                      // half the side of a box around the settings gear

using Pixels = std::vector<std::uint32_t>;

// The table's picture: the top 1280 x 760 of the window, without the bar's strip.
Pixels ReadTable() {
    Pixels px(static_cast<std::size_t>(gfx::kWindowWidth) * gfx::kWindowHeight);
    const SDL_Rect table{0, 0, gfx::kWindowWidth, gfx::kWindowHeight};
    SDL_RenderReadPixels(gfx::Renderer(), &table, SDL_PIXELFORMAT_ARGB8888, px.data(),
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
                // Where a meld card lies is the seat's layout of the frame drawn last
                // (which melds showed spread out then): per-frame too.
                c.x = c.y = c.targetX = c.targetY = 0.0f;
                c.dirX = c.dirY = 0;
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

// Where the live table draws the controls a replay leaves out: the way out, the emoji
// chooser and its send button (from the Buttons of the live frame), the settings gear.
std::vector<SDL_Rect> LiveControls() {
    std::vector<SDL_Rect> out;
    for (const auto& [id, b] : gfx::Buttons()) {
        const bool control = id == gfx::kSpriteLeaveTable || id == gfx::kSpriteEmojiSend ||
                             (id >= gfx::kSpriteEmojiSmall && id < gfx::kSpriteEmojiSmall + gfx::kEmojiCount);
        if (!control) continue;
        out.push_back(SDL_Rect{static_cast<int>(b.centerX - b.width / 2) - 1, static_cast<int>(b.centerY - b.height / 2) - 1,
                               static_cast<int>(b.width) + 2, static_cast<int>(b.height) + 2});
    }
    const SDL_Point gear = shell::GearCentre(core::kScreenTable);
    out.push_back(SDL_Rect{gear.x - kGearBox, gear.y - kGearBox, 2 * kGearBox, 2 * kGearBox});
    return out;
}

std::string Where(const Pixels& a, const Pixels& b) {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    std::size_t n = 0;
    for (int y = 0; y < gfx::kWindowHeight; ++y)
        for (int x = 0; x < gfx::kWindowWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * gfx::kWindowWidth + static_cast<std::size_t>(x);
            if (a[i] == b[i]) continue;
            ++n;
            x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
        }
    return std::to_string(n) + " pixels in " + std::to_string(x0) + "," + std::to_string(y0) + " .. " +
           std::to_string(x1) + "," + std::to_string(y1);
}

bool Inside(const std::vector<SDL_Rect>& rects, int x, int y) {
    const SDL_Point p{x, y};
    for (const SDL_Rect& r : rects)
        if (SDL_PointInRect(&p, &r)) return true;
    return false;
}

// What one drawn frame moves on by itself (banner jitter, a growing fight label, emoji
// wobble, the pulse): kept, so a frame can be drawn again from the same state.
struct FrameState {
    table::TableModel table = table::Model();
    screens::EmojiState emojis = screens::Emojis();
    core::SessionRandom random = core::TableRandom();
    void Restore() const {
        table::Model() = table;
        screens::Emojis() = emojis;
        core::TableRandom() = random;
        shell::Shell().PulseAlpha = kPinnedPulse;
    }
};

class PlaybackTest : public replaytest::ReplayWindowTest {
protected:
    void TearDown() override {
        replay::EndPlayback();
        platform::InstallFakeClock(&clock);
        HeadlessSdl::TearDown();
    }

    // Plays the session as a live client would: frames arrive at their times, and the
    // window draws about 60 frames a second while anything may still move. Returns the
    // last frame drawn before the client went home, and where its controls were.
    Pixels PlayLive(const std::vector<replaytest::TimedFrame>& session, std::vector<SDL_Rect>& controls) {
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
                last = ReadTable();
                controls = LiveControls();
            }
            net::ReceiveBytes(session[i].bytes.data(), session[i].bytes.size());
            lastArrival = at;
        }
        return last;
    }

    // Records a session through the live read loop and reads its file back.
    replay::ReplayFile Record(const std::vector<replaytest::TimedFrame>& session) {
        replay::SetRecordingEnabled(true);
        for (const auto& tf : session) {
            clock.SetMs(1000 + tf.atMs);
            net::ReceiveBytes(tf.bytes.data(), tf.bytes.size());
        }
        replay::SetRecordingEnabled(false);
        const fs::path file = OnlyFile();
        EXPECT_FALSE(file.empty());
        return replay::ReadReplayFile(file);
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

    // A turn mark in the middle of the file: the deal is done and the game is on.
    static std::uint32_t MidRoundTurn() {
        const auto& marks = replay::Play().marks;
        std::vector<std::uint32_t> turns;
        for (const auto& m : marks)
            if (!m.round) turns.push_back(m.atMs);
        return turns.empty() ? 0 : turns[turns.size() / 2];
    }
};

TEST_F(PlaybackTest, At8xTheLastFrameIsTheLiveClientsLastFrame) {
    const auto session = replaytest::MakeSession(1);
    std::vector<SDL_Rect> controls;
    const Pixels live = PlayLive(session, controls);
    testsupport::SaveScreenshot("replay_live_last");
    ASSERT_FALSE(live.empty());
    ASSERT_GE(controls.size(), 4u) << "the live frame drew its way out, the emoji chooser, send and the gear";
    const fs::path file = OnlyFile();
    ASSERT_FALSE(file.empty());
    replay::ReplayFile f = replay::ReadReplayFile(file);
    ASSERT_EQ(f.problem, replay::ReadProblem::None) << f.message;

    replay::BeginPlayback(std::move(f));
    replay::Play().speed = replay::kSpeeds.size() - 1;   // 8x
    ASSERT_EQ(replay::kSpeeds[replay::Play().speed], 8.0f);
    bool midRoundShot = false;
    while (!replay::Play().ended) {
        replay::Advance(static_cast<double>(kFrameMs));
        const bool shot = !midRoundShot && replay::Play().positionMs > replay::Play().file.endMs / 2;
        shell::DrawReplayFrame("", true);
        if (shot) {
            testsupport::SaveScreenshot("replay_mid_round");
            midRoundShot = true;
        }
    }
    EXPECT_TRUE(replay::Play().paused) << "the end pauses";
    shell::DrawReplayFrame("", true);
    testsupport::SaveScreenshot("replay_end");
    shell::Shell().PulseAlpha = kPinnedPulse;
    shell::DrawReplayFrame("", false);
    const Pixels replayed = ReadTable();
    std::size_t differ = 0, compared = 0;
    for (int y = 0; y < gfx::kWindowHeight; ++y) {
        for (int x = 0; x < gfx::kWindowWidth; ++x) {
            if (Inside(controls, x, y)) continue;
            const std::size_t i = static_cast<std::size_t>(y) * gfx::kWindowWidth + static_cast<std::size_t>(x);
            ++compared;
            differ += live[i] != replayed[i];
        }
    }
    EXPECT_GT(compared, 900000u);
    EXPECT_EQ(differ, 0u);
}

// The replay program installs none of the live client's wiring: its frames go through
// the replay's own packet table, and the table, its seats and the hand show.
TEST_F(PlaybackTest, TheGameShowsWithoutTheClientsWiring) {
    replay::ReplayFile f = Record(replaytest::MakeSession(1));
    ASSERT_EQ(f.problem, replay::ReadProblem::None) << f.message;
    net::SetDispatcher(nullptr);   // as in `korvane --replay`: no live packet table at all
    replay::BeginPlayback(std::move(f));
    replay::SeekTo(MidRoundTurn());
    shell::DrawReplayFrame("", true);
    testsupport::SaveScreenshot("replay_without_wiring");
    const table::TableModel& m = table::Model();
    EXPECT_EQ(m.localSeat, 0);
    EXPECT_GE(m.hand.size(), 10u);
    EXPECT_EQ(m.seatInfo[1].name, "Bot Ben");
    EXPECT_EQ(m.seatInfo[2].name, "Bot Cy");
    // Drawn: a hand card's Button and both opponents' avatars.
    std::size_t handButtons = 0;
    for (const auto& [id, b] : gfx::Buttons()) handButtons += b.action >= table::kActHandCard0 && b.action <= table::kActHandCardLast;
    EXPECT_EQ(handButtons, m.hand.size());
}

// A file of very many frames (a crafted one, say) keeps no more than kMaxSnapshots
// snapshots of the table, each as large as the table: what it makes the player
// hold stays bounded. Before, one was kept every 64 frames however many there were
// (a crafted 62 MiB file took the player to 1.47 GB), and a seek still lands.
TEST_F(PlaybackTest, AVeryLongFileKeepsABoundedNumberOfSnapshotsAndStillSeeks) {
    replay::ReplayFile f = Record(replaytest::MakeSession(1));
    ASSERT_EQ(f.problem, replay::ReadProblem::None) << f.message;
    // Many frames that change little: a waiting-progress count, every 10 ms after the session.
    testsupport::FrameBuilder count(net::op::kSignal, net::rx::waiting_progress::kSub, net::rx::waiting_progress::kRule.fixed);
    count.U8(net::rx::waiting_progress::kCount, 1);
    const std::vector<std::uint8_t> progress = count.Bytes();
    std::uint32_t at = f.frames.back().atMs;
    constexpr std::size_t kExtra = 40000;
    // Every added frame is the one progress frame (it outlives the playback).
    for (std::size_t i = 0; i < kExtra; ++i) {
        f.frames.push_back({at += 10, static_cast<std::uint32_t>(progress.size()), progress.data()});
    }
    f.endMs = at;
    const std::size_t frames = f.frames.size();
    replay::BeginPlayback(std::move(f));
    EXPECT_LE(replay::Play().snapshots.size(), replay::kMaxSnapshots + 1) << frames << " frames";
    EXPECT_GE(replay::Play().snapshots.size(), replay::kMaxSnapshots / 2) << "spread over the whole file";
    replay::SeekTo(at);
    EXPECT_EQ(replay::Play().next, frames) << "a seek to the end applies every frame";
}

TEST_F(PlaybackTest, SeekingToAnyTurnFromAnywhereGivesTheModelPlayingThereGives) {
    replay::BeginPlayback(Record(replaytest::MakeSession(2)));
    const std::vector<replay::Mark> marks = replay::Play().marks;
    ASSERT_GT(marks.size(), 20u);
    std::size_t rounds = 0;
    for (const auto& m : marks) rounds += m.round;
    EXPECT_EQ(rounds, 2u);
    EXPECT_GT(replay::Play().snapshots.size(), 3u) << "a session this long keeps several snapshots";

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
    replay::BeginPlayback(Record(replaytest::MakeSession(2)));
    replay::Playback& p = replay::Play();
    auto key = [](SDL_Keycode k) { return shell::HandleReplayEvent(testsupport::KeyEvent(k)); };
    EXPECT_GT(p.helpLeftMs, 0.0) << "the line of keys shows at the start";
    key(SDLK_RIGHTBRACKET);
    key(SDLK_RIGHTBRACKET);
    EXPECT_EQ(replay::kSpeeds[p.speed], 4.0f);
    key(SDLK_LEFTBRACKET);
    EXPECT_EQ(replay::kSpeeds[p.speed], 2.0f);
    key(SDLK_SPACE);
    EXPECT_TRUE(p.paused);
    replay::Advance(1000.0);
    EXPECT_EQ(p.positionMs, 0.0);
    replay::Advance(replay::kHelpShowMs);
    EXPECT_EQ(p.helpLeftMs, 0.0) << "and goes after a while";
    key(SDLK_F1);
    EXPECT_GT(p.helpLeftMs, 0.0) << "F1 shows it again";
    key(SDLK_SLASH);
    EXPECT_EQ(p.helpLeftMs, 0.0) << "? hides it";

    std::vector<std::uint32_t> later, rounds;
    for (const auto& m : p.marks) {
        if (m.atMs > 0 && (later.empty() || m.atMs > later.back())) later.push_back(m.atMs);
        if (m.round) rounds.push_back(m.atMs);
    }
    ASSERT_GE(later.size(), 2u);
    ASSERT_EQ(rounds.size(), 2u);
    key(SDLK_RIGHT);
    EXPECT_EQ(p.positionMs, later[0]);
    key(SDLK_RIGHT);
    EXPECT_EQ(p.positionMs, later[1]);
    key(SDLK_LEFT);
    EXPECT_EQ(p.positionMs, later[0]);
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(p.positionMs, rounds[1]) << "the next round";
    key(SDLK_PAGEUP);
    EXPECT_EQ(p.positionMs, rounds[0]) << "the round before";
    key(SDLK_END);
    EXPECT_EQ(p.positionMs, p.file.endMs);
    EXPECT_TRUE(p.ended && p.paused) << "the end says so and waits";
    key(SDLK_SPACE);
    EXPECT_EQ(p.positionMs, 0.0) << "Space at the end plays again from the start";
    EXPECT_FALSE(p.paused || p.ended);
    key(SDLK_END);
    key(SDLK_HOME);
    EXPECT_EQ(p.positionMs, 0.0);
    // A click on the timeline's middle jumps there; the table's buttons never see it.
    const int mid = replay::TimelineX(p.file.endMs / 2.0);
    shell::HandleReplayEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, mid, replay::kTimelineY));
    shell::HandleReplayEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, mid, replay::kTimelineY));
    EXPECT_NEAR(p.positionMs, p.file.endMs / 2.0, p.file.endMs / 100.0);
    // Played to its end, the replay stops there and says so.
    key(SDLK_SPACE);
    EXPECT_FALSE(p.paused);
    replay::Advance(static_cast<double>(p.file.endMs));
    EXPECT_TRUE(p.ended && p.paused);
    EXPECT_EQ(p.positionMs, p.file.endMs);
    EXPECT_FALSE(key(SDLK_ESCAPE));
}

// The buttons that would do nothing in a replay are not drawn, and the bar lies in its
// own strip: the table's picture is the same with and without it.
TEST_F(PlaybackTest, NoDeadButtonsAndNothingUnderTheBar) {
    replay::BeginPlayback(Record(replaytest::MakeSession(1)));
    std::vector<std::uint32_t> points = {MidRoundTurn(), replay::Play().file.endMs};
    for (std::uint32_t at : points) {
        SCOPED_TRACE(at);
        replay::SeekTo(at);
        // As the server and the player's picks would show them: the fight, group and ungroup buttons.
        for (std::int32_t id : {gfx::kSpriteFightButton, gfx::kSpriteGroupButton, gfx::kSpriteUngroupButton}) {
            if (gfx::Sprite* s = gfx::FindSprite(id)) s->visible = true;
        }
        const FrameState state;
        state.Restore();
        shell::DrawReplayFrame("", false);
        const Pixels without = ReadTable();
        for (std::int32_t id : {gfx::kSpriteLeaveTable, gfx::kSpriteEmojiSend, gfx::kSpriteFightButton,
                                gfx::kSpriteGroupButton, gfx::kSpriteUngroupButton}) {
            EXPECT_EQ(gfx::Buttons().count(id), 0u) << "sprite " << id << " was drawn";
        }
        for (int e = 0; e < gfx::kEmojiCount; ++e) EXPECT_EQ(gfx::Buttons().count(gfx::kSpriteEmojiSmall + e), 0u);
        state.Restore();
        shell::DrawReplayFrame("a damaged file says so here", true);
        const Pixels with = ReadTable();
        EXPECT_TRUE(with == without) << "the bar covers part of the table: " << Where(with, without);
    }
    testsupport::SaveScreenshot("replay_end_with_bar");
}

// A window event (expose, resize, restore) while paused draws the next frame whole: the
// window's pixels may be gone, and a paused table changes nothing that would redraw them.
TEST_F(PlaybackTest, AWindowEventRedrawsTheWholeNextFrame) {
    replay::BeginPlayback(Record(replaytest::MakeSession(1)));
    replay::SeekTo(MidRoundTurn());
    replay::TogglePause();
    shell::DrawReplayFrame("", true);
    const FrameState state;
    state.Restore();
    shell::DrawReplayFrame("", true);
    const Pixels drawn = ReadTable();
    // The window loses its pixels behind the client's back, as an expose or a resize does.
    SDL_SetRenderDrawColor(gfx::Renderer(), 0, 0, 0, 255);
    SDL_RenderClear(gfx::Renderer());
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_TRUE(shell::HandleReplayEvent(exposed));
    state.Restore();
    shell::DrawReplayFrame("", true);
    const Pixels after = ReadTable();
    EXPECT_TRUE(after == drawn) << "the table stayed black after the window event: " << Where(after, drawn);
}

// A seek plays no sound on its way and leaves the player's volume and mute as chosen.
TEST_F(PlaybackTest, SeekingKeepsTheChosenVolumeAndMute) {
    gfx::LoadSounds();
    ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "no audio device (SDL_AUDIODRIVER=dummy)";
    replay::BeginPlayback(Record(replaytest::MakeSession(1)));
    gfx::SetVolumePercent(40);
    const int chosen = Mix_Volume(-1, -1);
    ASSERT_LT(chosen, MIX_MAX_VOLUME);
    std::vector<gfx::SoundSlot> heard;
    static std::vector<gfx::SoundSlot>* sink = nullptr;
    sink = &heard;
    gfx::SetSoundObserver([](gfx::SoundSlot s) { sink->push_back(s); });
    replay::SeekTo(MidRoundTurn());
    EXPECT_TRUE(heard.empty()) << "a seek played the skipped frames' sounds";
    EXPECT_EQ(Mix_Volume(-1, -1), chosen);
    EXPECT_FALSE(gfx::IsMuted());
    // M mutes this window's sound; a seek keeps it so.
    EXPECT_TRUE(shell::HandleReplayEvent(testsupport::KeyEvent(SDLK_m)));
    EXPECT_TRUE(gfx::IsMuted());
    replay::StepTurn(+1);
    EXPECT_TRUE(gfx::IsMuted());
    EXPECT_EQ(Mix_Volume(-1, -1), chosen);
    gfx::SetSoundObserver(nullptr);
}

}  // namespace
