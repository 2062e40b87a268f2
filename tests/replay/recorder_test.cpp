// Recording through the real read loop: what goes into a file, what never does,
// the file's mode, a failing disk, and the folder's bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>

#include "wire/packets.h"
#include "net/receive.h"
#include "platform/log.h"
#include "replay/folder.h"
#include "replay/format.h"
#include "replay/recorder.h"
#include "sdl_fixture.h"
#include "session.h"
#include "core/screen.h"
#include "frame_builder.h"
#include "table/model.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FrameBuilder;

constexpr char kTokenText[] = "TOKENtokenTOKENtokenTOKENtoken42";   // 32 characters
constexpr char kCodeNotice[] = "Your one-time code is 918273";

class RecorderTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        HeadlessSdl::SetUp();
        fs::remove_all(replay::ReplaysFolder());
        replay::SetRecordingEnabled(true);
    }

    void Receive(const std::vector<std::uint8_t>& bytes) { net::ReceiveBytes(bytes.data(), bytes.size()); }

    void Feed(const std::vector<replaytest::TimedFrame>& frames) {
        for (const auto& f : frames) {
            clock.SetMs(1000 + f.atMs);
            Receive(f.bytes);
        }
    }

    static std::vector<fs::path> Files() {
        std::vector<fs::path> out;
        if (!fs::exists(replay::ReplaysFolder())) return out;
        for (const auto& e : fs::directory_iterator(replay::ReplaysFolder())) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Feeds the session while no file may grow past limit bytes (writes beyond fail with
    // EFBIG, as on a full disk); returns what was logged meanwhile.
    std::string FeedWithFileLimit(const std::vector<replaytest::TimedFrame>& session, rlim_t limit) {
        std::string logged;
        platform::SetLogHook([&](int, const std::string& text) { logged += text + "\n"; });
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        Feed(session);
        setrlimit(RLIMIT_FSIZE, &old);
        platform::SetLogHook(nullptr);
        return logged;
    }

    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::vector<std::uint8_t> TokenFrame() {
    using namespace net::rx::token_assignment;
    return FrameBuilder(net::op::kSignal, kSub, kRule.fixed).U8(kMode, 1).Raw(kToken, kTokenText).Bytes();
}

std::vector<std::uint8_t> NoticeFrame(const char* text) {
    using namespace net::rx::notice;
    return FrameBuilder(net::op::kSignal, kSub, kRule.fixed + std::strlen(text) + 1).U8(kStyle, 1).Raw(kText, text).Bytes();
}

TEST_F(RecorderTest, ASessionIsRecordedWholeAndKeepsNoTokenOrCode) {
    // Before the table: the token and a one-time code on the code screen.
    core::Screen().CurrentState = core::kScreenOtp;
    Receive(TokenFrame());
    Receive(NoticeFrame(kCodeNotice));
    const auto session = replaytest::MakeSession(1);
    // The token again in the middle of the session (a sign-in after a lost connection).
    const std::size_t half = session.size() / 2;
    Feed({session.begin(), session.begin() + static_cast<std::ptrdiff_t>(half)});
    Receive(TokenFrame());
    Feed({session.begin() + static_cast<std::ptrdiff_t>(half), session.end()});

    EXPECT_FALSE(replay::IsRecording()) << "the close sends the player home, which ends the session";
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat(files[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string bytes = Slurp(files[0]);
    EXPECT_EQ(bytes.find(kTokenText), std::string::npos);
    EXPECT_EQ(bytes.find("918273"), std::string::npos);

    // KORVANE_REPLAY_SAMPLE=PATH keeps a copy, to play in the real client.
    if (const char* keep = std::getenv("KORVANE_REPLAY_SAMPLE")) fs::copy_file(files[0], keep, fs::copy_options::overwrite_existing);
    const replay::ReplayFile f = replay::ReadReplayFile(files[0]);
    EXPECT_EQ(f.problem, replay::ReadProblem::None) << f.message;
    EXPECT_EQ(f.header.localSeat, 0);
    EXPECT_EQ(f.header.names[0], "Alma");
    EXPECT_EQ(f.header.names[1], "Bot Ben");
    EXPECT_EQ(f.header.names[2], "Bot Cy");
    EXPECT_EQ(f.header.clientVersion, replay::kClientVersion);
    // Every table frame before the trip home, at its arrival time.
    ASSERT_GT(f.frames.size(), 50u);
    EXPECT_TRUE(std::ranges::equal(f.frames.front().Bytes(), session.front().bytes));
    EXPECT_EQ(f.frames.front().atMs, 0u);
    EXPECT_EQ(f.frames[10].atMs, session[10].atMs - session[0].atMs);
}

TEST_F(RecorderTest, AFailingDiskStopsTheRecordingAndNotTheGame) {
    // The file may not grow past a few hundred bytes.
    const auto session = replaytest::MakeSession(1);
    const std::string logged = FeedWithFileLimit(session, 600);

    EXPECT_NE(logged.find("recording stops"), std::string::npos) << logged;
    const table::TableModel recorded = table::Model();
    // The same session without recording leaves the same table.
    replay::SetRecordingEnabled(false);
    table::ResetTableModel();
    core::Screen().CurrentState = core::kScreenBlank0;
    Feed(session);
    EXPECT_EQ(table::Model().hand, recorded.hand);
    EXPECT_EQ(table::Model().seatInfo[0], recorded.seatInfo[0]);
    const replay::ReplayFile f = replay::ReadReplayFile(Files().at(0));
    EXPECT_LT(f.frames.size(), session.size());
}

// A disk that takes nothing at all: the session's file is created but its first bytes
// cannot be written. Nothing is left behind: no empty file shows up in the list.
TEST_F(RecorderTest, ARecordingThatCannotBeWrittenLeavesNoFile) {
    const std::string logged = FeedWithFileLimit(replaytest::MakeSession(1), 0);

    EXPECT_NE(logged.find("recording stops"), std::string::npos) << logged;
    EXPECT_FALSE(replay::IsRecording());
    EXPECT_TRUE(Files().empty()) << Files().front();
}

TEST_F(RecorderTest, TheFolderKeepsTheNewestSessionsWithinItsBounds) {
    fs::create_directories(replay::ReplaysFolder());
    // Older sessions than any new one: names sort by their UTC date.
    for (int i = 0; i < 205; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/20200101-%06d-old.kvr", replay::ReplaysFolder().c_str(), i);
        std::ofstream(name) << "x";
    }
    std::ofstream(replay::ReplaysFolder() + "/notes.txt") << "not a replay";
    Feed(replaytest::MakeSession(1));
    const auto files = Files();
    std::size_t replays = 0;
    for (const auto& p : files) replays += p.extension() == replay::kReplaySuffix;
    EXPECT_EQ(replays, replay::kMaxSessions);
    EXPECT_TRUE(fs::exists(replay::ReplaysFolder() + "/notes.txt"));
    // The oldest went first.
    EXPECT_FALSE(fs::exists(replay::ReplaysFolder() + "/20200101-000000-old.kvr"));
    EXPECT_TRUE(fs::exists(replay::ReplaysFolder() + "/20200101-000204-old.kvr"));
    // The new session is among them, whole.
    std::size_t fresh = 0;
    for (const auto& p : files) {
        if (p.extension() != replay::kReplaySuffix || p.string().find("-old") != std::string::npos) continue;
        ++fresh;
        EXPECT_EQ(replay::ReadReplayFile(p).problem, replay::ReadProblem::None);
    }
    EXPECT_EQ(fresh, 1u);
}

TEST_F(RecorderTest, PruningHoldsTheByteBoundAndSparesTheFileInUse) {
    const std::string dir = "prune";
    fs::create_directories(dir);
    for (int i = 0; i < 10; ++i) {
        std::ofstream(dir + "/2021010" + std::to_string(i) + "-000000-t.kvr") << std::string(1000, 'x');
    }
    replay::PruneFolder(dir, 100, 3500, dir + "/20210100-000000-t.kvr");
    std::uintmax_t total = 0;
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++n;
        if (e.path().filename() != "20210100-000000-t.kvr") total += fs::file_size(e.path());
    }
    EXPECT_LE(total, 3500u);
    EXPECT_EQ(n, 4u);   // the three newest and the spared one
    EXPECT_TRUE(fs::exists(dir + "/20210109-000000-t.kvr"));
    EXPECT_TRUE(fs::exists(dir + "/20210100-000000-t.kvr"));
}

// A server that sends session after session (a hostile one, say) keeps at most half
// the folder, and pushes out none of another server's sessions. Before, the newest
// sessions stayed whatever their server, so it pushed out everyone else's.
TEST_F(RecorderTest, EachServerKeepsAtMostHalfTheFolderAndPushesOutNoOthers) {
    const std::string dir = "prune_servers";
    fs::create_directories(dir);
    const std::string mine = replay::ServerTag("192.168.1.10:34300");
    const std::string flood = replay::ServerTag("203.0.113.9:34300");
    ASSERT_NE(mine, flood);
    ASSERT_EQ(replay::ServerTagOfFile(dir + "/20210101-000000-t~" + mine + ".kvr"), mine);
    // The player's two older sessions, then twenty newer ones from the flooding server.
    for (int i = 0; i < 2; ++i)
        std::ofstream(dir + "/2021010" + std::to_string(i) + "-000000-t~" + mine + ".kvr") << std::string(1000, 'x');
    for (int i = 10; i < 30; ++i)
        std::ofstream(dir + "/202102" + std::to_string(i) + "-000000-t~" + flood + ".kvr") << std::string(1000, 'x');
    const std::string spare = dir + "/20210330-000000-t~" + flood + ".kvr";
    std::ofstream(spare) << "x";
    replay::PruneFolder(dir, 10, 8000, spare);
    std::size_t mineLeft = 0, floodLeft = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string tag = replay::ServerTagOfFile(e.path().string());
        mineLeft += tag == mine;
        floodLeft += tag == flood && e.path().string() != spare;
    }
    EXPECT_EQ(mineLeft, 2u) << "another server's sessions were pushed out";
    EXPECT_LE(floodLeft, 4u) << "one server held more than half the folder (4,000 of 8,000 bytes)";
    EXPECT_GE(floodLeft, 3u) << "its newest stay";
    EXPECT_TRUE(fs::exists(spare));
    EXPECT_TRUE(fs::exists(dir + "/20210229-000000-t~" + flood + ".kvr")) << "the newest of it stays";
}

}  // namespace
