// The Replays screen with the build's pictures: 200 sessions listed newest first
// with their rounds and net eCoins, scanned once and cached, a row that plays, a
// delete that removes, and the home button that opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/catalogue.h"
#include "gfx/text.h"
#include "account/account.h"
#include "wire/packets.h"
#include "net/receive.h"
#include "replay/list.h"
#include "replay/recorder.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "replay_fixture.h"
#include "session.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"
#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSessions = 200;

std::string g_launched;
void RecordLaunch(const std::string& path) { g_launched = path; }

class ListTest : public replaytest::ClientPicturesTest {
protected:
    void SetUp() override {
        ClientPicturesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        replay::SetReplayLauncher(RecordLaunch);
        g_launched.clear();
    }

    // One recorded session, copied under kSessions names of successive days.
    fs::path MakeFolder() {
        session = replaytest::MakeSession(1);
        replay::SetRecordingEnabled(true);
        for (const auto& f : session) {
            clock.SetMs(1000 + f.atMs);
            net::ReceiveBytes(f.bytes.data(), f.bytes.size());
        }
        replay::SetRecordingEnabled(false);
        fs::path one;
        for (const auto& e : fs::directory_iterator(replay::ReplaysFolder())) one = e.path();
        for (std::size_t i = 0; i < kSessions - 1; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "2025%04zu-120000-Club.kvr", i);
            fs::copy_file(one, fs::path(replay::ReplaysFolder()) / name);
        }
        return one;
    }

    void Click(int x, int y) {
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, x, y));
        shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, x, y));
    }

    void ClickSprite(std::int32_t id) {
        const auto it = gfx::Buttons().find(id);
        ASSERT_NE(it, gfx::Buttons().end()) << id;
        Click(static_cast<int>(it->second.centerX), static_cast<int>(it->second.centerY));
    }

    std::vector<replaytest::TimedFrame> session;
};

// What the session's frames say: round results, and the own balance's first and last value.
void Expected(const std::vector<replaytest::TimedFrame>& frames, int& rounds, std::int64_t& net) {
    using namespace net;
    rounds = 0;
    std::int64_t first = -1, last = 0;
    for (const auto& f : frames) {
        const auto& b = f.bytes;
        if (b[4] == op::kSignal && b[6] == rx::round_result::kSub) ++rounds;
        if (b[4] == op::kLobby && b[6] == rx::seat_balance::kSub && b[rx::seat_balance::kSeat] == 0) {
            const std::int64_t v = b[8] | b[9] << 8 | b[10] << 16 | static_cast<std::int64_t>(b[11]) << 24;
            if (v == 0) continue;   // the server's reset of the plate's jump rule
            last = v;
            if (first < 0) first = last;
        }
    }
    net = last - first;
}

TEST_F(ListTest, TwoHundredSessionsAreListedNewestFirstAndScannedOnce) {
    const fs::path newest = MakeFolder();
    replay::ScanReplays();
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), kSessions);
    EXPECT_EQ(list.parses, kSessions);
    EXPECT_EQ(fs::path(list.sessions.front().path).filename(), newest.filename());
    for (std::size_t i = 1; i < list.sessions.size(); ++i) EXPECT_GT(list.sessions[i - 1].path, list.sessions[i].path);
    int rounds = 0;
    std::int64_t net = 0;
    Expected(session, rounds, net);
    EXPECT_EQ(list.sessions.front().rounds, rounds);
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(list.sessions.front().netECoins, net);
    EXPECT_NE(net, 0);
    EXPECT_TRUE(list.sessions.front().problem.empty());

    // A second scan parses nothing; a changed file is parsed again, alone.
    replay::ScanReplays();
    EXPECT_EQ(list.parses, kSessions);
    const fs::path damaged = fs::path(replay::ReplaysFolder()) / "20250000-120000-Club.kvr";
    fs::resize_file(damaged, fs::file_size(damaged) - 5);
    replay::ScanReplays();
    EXPECT_EQ(list.parses, kSessions + 1);
    EXPECT_FALSE(list.sessions.back().problem.empty());
}

TEST_F(ListTest, HomeOpensTheListWhoseRowsPlayAndDelete) {
    MakeFolder();
    net::Account().nickname = "Alma";
    shell::ChangeScreen(core::kScreenHome);
    shell::DrawFrame();
    testsupport::SaveScreenshot("replay_home_button");
    ClickSprite(2000);
    ASSERT_EQ(core::Screen().CurrentState, replay::kScreenReplays);
    shell::DrawFrame();
    testsupport::SaveScreenshot("replay_list");
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), kSessions);

    ClickSprite(2001 + 2);   // the third row
    EXPECT_EQ(g_launched, list.sessions[2].path);
    const std::string third = list.sessions[2].path;
    ClickSprite(2021 + 2);   // its delete button
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(list.sessions.size(), kSessions - 1);
    shell::DrawFrame();
    ClickSprite(2042);       // the next page
    EXPECT_EQ(list.page, 1u);
}

}  // namespace
