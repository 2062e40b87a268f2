// A recorded session played in the client's own window: the player's table shows while
// the live table, the screen the player left, its notices and the connection's frames
// wait; Escape puts all of it back, and what the server sent meanwhile is handled then.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "core/screen.h"
#include "frame_builder.h"
#include "gfx/canvas.h"
#include "net/inbox.h"
#include "net/receive.h"
#include "replay/folder.h"
#include "replay/list.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay_fixture.h"
#include "screens/notices.h"
#include "sdl_fixture.h"
#include "session.h"
#include "shell/main_loop.h"
#include "shell/replay_here.h"
#include "shell/screen_state.h"
#include "table/table.h"

namespace {

namespace fs = std::filesystem;

class ReplayHereTest : public replaytest::ClientPicturesTest {
protected:
    void TearDown() override {
        shell::CloseReplayHere();
        HeadlessSdl::TearDown();
    }

    // Records a session through the live read loop; the file it left.
    fs::path Record(const std::vector<replaytest::TimedFrame>& session) {
        replay::SetRecordingEnabled(true);
        for (const auto& tf : session) {
            clock.SetMs(1000 + tf.atMs);
            net::ReceiveBytes(tf.bytes.data(), tf.bytes.size());
        }
        replay::SetRecordingEnabled(false);
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(replay::ReplaysFolder())) files.push_back(e.path());
        return files.size() == 1 ? files[0] : fs::path();
    }

    static bool HasNotice(const std::string& text) {
        for (const auto& n : screens::Notices().notices)
            if (n.text == text) return true;
        return false;
    }
};

TEST_F(ReplayHereTest, ASessionPlaysInTheWindowAndTheLiveSessionIsAsItWasAfterEscape) {
    const fs::path file = Record(replaytest::MakeSession(1));
    ASSERT_FALSE(file.empty());
    // The live session: on the Replays list, with a notice of its own and a table as
    // the recorded session left it.
    shell::Shell().SplashReady = true;
    shell::Shell().LoadProgress = 1.0f;
    core::ChangeScreen(replay::kScreenReplays);
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, "a notice of the live session");
    const table::TableModel liveTable = table::LiveTable().model;
    ASSERT_FALSE(liveTable.seatInfo[0].name.empty());

    ASSERT_TRUE(shell::OpenReplayHere(file.string()));
    ASSERT_TRUE(shell::ReplayHereActive());
    EXPECT_NE(&table::Current(), &table::LiveTable());
    EXPECT_EQ(gfx::CanvasHeight(), replay::kReplayCanvasHeight) << "the bar gets its strip below the table";
    EXPECT_FALSE(HasNotice("a notice of the live session")) << "the live notices are set aside";

    // Halfway through the session: the player's table holds a hand, and the window draws it.
    replay::SeekTo(replay::Play().file.endMs / 2);
    EXPECT_TRUE(shell::RunIteration());
    EXPECT_FALSE(table::Model().hand.empty());
    testsupport::SaveScreenshot("replay_in_client");

    // The server speaks meanwhile: the frame waits for the live session.
    testsupport::FrameBuilder notice(0xF2, 0x00, 26);
    notice.U8(7, 1).U8(8, 0).Raw(9, "from the server");
    ASSERT_TRUE(net::PostFrame(notice.Bytes().data(), notice.Length()));
    EXPECT_TRUE(shell::RunIteration());
    EXPECT_EQ(net::InboxSize(), 1u) << "a live frame was handled while the replay played";
    EXPECT_TRUE(table::LiveTable().model == liveTable) << "the replay reached the live table";

    // Escape: back on the list, as it was, and the waiting frame is handled.
    SDL_Event escape = testsupport::KeyEvent(SDLK_ESCAPE);
    SDL_PushEvent(&escape);
    EXPECT_TRUE(shell::RunIteration());
    EXPECT_FALSE(shell::ReplayHereActive());
    EXPECT_EQ(&table::Current(), &table::LiveTable());
    EXPECT_EQ(core::Screen().CurrentState, replay::kScreenReplays);
    EXPECT_EQ(gfx::CanvasHeight(), gfx::kWindowHeight);
    EXPECT_TRUE(shell::RunIteration());
    EXPECT_EQ(net::InboxSize(), 0u);
    EXPECT_TRUE(HasNotice("a notice of the live session"));
    EXPECT_TRUE(HasNotice("from the server"));
    EXPECT_TRUE(table::LiveTable().model == liveTable);
}

TEST_F(ReplayHereTest, AFileThatHoldsNothingToPlaySaysSoAndLeavesTheScreen) {
    const fs::path file = fs::absolute("not_a_replay.kvr");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a replay", f);
    std::fclose(f);
    core::ChangeScreen(replay::kScreenReplays);
    EXPECT_FALSE(shell::OpenReplayHere(file.string()));
    EXPECT_FALSE(shell::ReplayHereActive());
    EXPECT_EQ(core::Screen().CurrentState, replay::kScreenReplays);
    EXPECT_EQ(&table::Current(), &table::LiveTable());
    EXPECT_FALSE(screens::Notices().notices.empty()) << "nothing said why";
}

}  // namespace
