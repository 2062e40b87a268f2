// The Replays screen with the build's pictures: 200 sessions listed newest first with
// their rounds and net eCoins, the rows at once and the files read off the frame and
// once, damaged files with their reason on the row and on a click, a delete that asks
// once, counts that read right, and the player's process (its data folder, reaped).
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "account/account.h"
#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "gfx/text.h"
#include "net/receive.h"
#include "replay/format.h"
#include "replay/list.h"
#include "replay/recorder.h"
#include "replay/summary.h"
#include "replay_fixture.h"
#include "screens/notices.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "session.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"
#include "shell/startup.h"
#include "wire/packets.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kSessions = 200;
constexpr auto kWait = 20s;                                 // bounded: polled, never slept out
constexpr std::int32_t kRowSprite = 2001, kDeleteSprite = 2021, kAskSprite = 2044, kNextPage = 2042;

std::string g_launched;
void RecordLaunch(const std::string& path) { g_launched = path; }

// Polls pred until it holds or the bound passes.
template <typename Pred>
bool WaitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool AllRead() { return replay::CollectScanned(); }

class ListTest : public replaytest::ClientPicturesTest {
protected:
    void SetUp() override {
        ClientPicturesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        replay::SetReplayLauncher(RecordLaunch);
        g_launched.clear();
    }

    // One recorded session, copied under `copies` - 1 more names of successive days.
    fs::path MakeFolder(std::size_t copies = kSessions) {
        session = replaytest::MakeSession(1);
        replay::SetRecordingEnabled(true);
        for (const auto& f : session) {
            clock.SetMs(1000 + f.atMs);
            net::ReceiveBytes(f.bytes.data(), f.bytes.size());
        }
        replay::SetRecordingEnabled(false);
        fs::path one;
        for (const auto& e : fs::directory_iterator(replay::ReplaysFolder())) one = e.path();
        for (std::size_t i = 0; i + 1 < copies; ++i) {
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

    // Home, then the list by its button, every file read.
    void OpenList() {
        net::Account().nickname = "Alma";
        shell::ChangeScreen(core::kScreenHome);
        shell::DrawFrame();
        ClickSprite(2000);
        ASSERT_EQ(core::Screen().CurrentState, replay::kScreenReplays);
        ASSERT_TRUE(WaitFor(AllRead));
        shell::DrawFrame();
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

TEST_F(ListTest, TwoHundredSessionsAreListedNewestFirstAndReadOnce) {
    const fs::path newest = MakeFolder();
    replay::ScanReplays();
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), kSessions) << "every row is there at once";
    ASSERT_TRUE(WaitFor(AllRead));
    EXPECT_EQ(list.parses, kSessions);
    EXPECT_EQ(fs::path(list.sessions.front().path).filename(), newest.filename());
    for (std::size_t i = 1; i < list.sessions.size(); ++i) EXPECT_GT(list.sessions[i - 1].path, list.sessions[i].path);
    int rounds = 0;
    std::int64_t net = 0;
    Expected(session, rounds, net);
    EXPECT_TRUE(list.sessions.front().read && list.sessions.front().playable);
    EXPECT_EQ(list.sessions.front().rounds, rounds);
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(list.sessions.front().netECoins, net);
    EXPECT_NE(net, 0);
    EXPECT_TRUE(list.sessions.front().problem.empty());

    // A second scan reads nothing; a changed file is read again, alone.
    replay::ScanReplays();
    ASSERT_TRUE(WaitFor(AllRead));
    EXPECT_EQ(list.parses, kSessions);
    const fs::path damaged = fs::path(replay::ReplaysFolder()) / "20250000-120000-Club.kvr";
    fs::resize_file(damaged, fs::file_size(damaged) - 5);
    replay::ScanReplays();
    ASSERT_TRUE(WaitFor(AllRead));
    EXPECT_EQ(list.parses, kSessions + 1);
    EXPECT_FALSE(list.sessions.back().problem.empty());
    EXPECT_EQ(list.sessions.back().reason.rfind("cut short at byte ", 0), 0u) << list.sessions.back().reason;
}

// The files are read on the scan's worker: the list is drawn with every row before any
// file has been read, and the rows fill in as the reads finish.
std::atomic<bool> g_release{false};
std::atomic<int> g_waiting{0};
replay::SessionSummary HeldReader(const std::string& path) {
    ++g_waiting;
    while (!g_release.load()) std::this_thread::sleep_for(1ms);
    return replay::ReadSummary(path);
}

TEST_F(ListTest, TheListAppearsAtOnceAndFillsIn) {
    MakeFolder();
    g_release = false;
    replay::SetSummaryReader(HeldReader);
    replay::ScanReplays();
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), kSessions);
    core::Screen().CurrentState = replay::kScreenReplays;
    shell::DrawFrame();
    EXPECT_TRUE(gfx::Buttons().count(kRowSprite + replay::kRowsPerPage - 1)) << "the first page's rows are drawn";
    ASSERT_TRUE(WaitFor([] { return g_waiting.load() > 0; })) << "the worker never started";
    EXPECT_FALSE(replay::CollectScanned());
    for (const auto& s : list.sessions) EXPECT_FALSE(s.read);
    testsupport::SaveScreenshot("replay_list_reading");
    g_release = true;
    ASSERT_TRUE(WaitFor(AllRead));
    for (const auto& s : list.sessions) EXPECT_TRUE(s.read && s.playable) << s.path;
    EXPECT_EQ(list.parses, kSessions);
}

// Files that do not play say why on their row, in a few words, and a click on one says
// it again instead of doing nothing; a file damaged after its header plays up to there.
TEST_F(ListTest, DamagedFilesSayWhyOnTheirRowAndWhenClicked) {
    const fs::path good = MakeFolder(1);
    const fs::path dir = replay::ReplaysFolder();
    const std::uintmax_t size = fs::file_size(good);
    ASSERT_GT(size, 3000u);
    // Damaged after its header: a record's bytes flipped past byte 1,000.
    fs::copy_file(good, dir / "20990101-000000-Cut.kvr");
    {
        std::fstream f(dir / "20990101-000000-Cut.kvr", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2500);
        f.put('\x5a').put('\x5a').put('\x5a');
    }
    std::ofstream(dir / "20990102-000000-Notes.kvr") << "not a replay at all";
    std::ofstream(dir / "20990103-000000-Future.kvr", std::ios::binary) << std::string("KVRP\x09\x00\x00\x00", 8);
    std::ofstream(dir / "20990104-000000-Empty.kvr");
    std::ofstream(dir / "20990105-000000-Zero.kvr", std::ios::binary) << std::string("KVRP\x00\x00\x00\x00", 8);
    replay::SetReplayLauncher(RecordLaunch);
    OpenList();
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), 6u);
    auto row = [&](const char* name) -> const replay::SessionSummary& {
        for (const auto& s : list.sessions)
            if (fs::path(s.path).filename() == name) return s;
        ADD_FAILURE() << name;
        return list.sessions.front();
    };
    EXPECT_EQ(row("20990104-000000-Empty.kvr").reason, "empty file");
    EXPECT_EQ(row("20990103-000000-Future.kvr").reason, "made by a newer version");
    EXPECT_EQ(row("20990105-000000-Zero.kvr").reason, "damaged file start (version 0)") << "version 0 is not from the future";
    EXPECT_EQ(row("20990102-000000-Notes.kvr").reason, "not a replay");
    const replay::SessionSummary& cut = row("20990101-000000-Cut.kvr");
    EXPECT_TRUE(cut.playable);
    EXPECT_EQ(cut.reason.rfind("damaged at byte ", 0), 0u) << cut.reason;
    EXPECT_NE(cut.reason.find(','), std::string::npos) << "a byte past 1,000 is written with its separator";
    testsupport::SaveScreenshot("replay_list_damaged");

    // Clicks: a file that does not play says why; a damaged one plays up to its break.
    std::size_t notes = 0, cutRow = 0;
    for (std::size_t i = 0; i < list.sessions.size(); ++i) {
        if (fs::path(list.sessions[i].path).filename() == "20990102-000000-Notes.kvr") notes = i;
        if (fs::path(list.sessions[i].path).filename() == "20990101-000000-Cut.kvr") cutRow = i;
    }
    ClickSprite(kRowSprite + static_cast<std::int32_t>(notes));
    EXPECT_TRUE(g_launched.empty()) << "a file that does not play was started";
    bool said = false;
    for (const auto& n : screens::Notices().notices) said = said || n.text.find("not a replay") != std::string::npos;
    EXPECT_TRUE(said) << "the click said nothing";
    shell::DrawFrame();
    testsupport::SaveScreenshot("replay_list_damaged_clicked");
    ClickSprite(kRowSprite + static_cast<std::int32_t>(cutRow));
    EXPECT_EQ(g_launched, list.sessions[cutRow].path);
}

TEST_F(ListTest, HomeOpensTheListWhoseRowsPlayAndDeleteAfterAskingOnce) {
    MakeFolder();
    OpenList();
    testsupport::SaveScreenshot("replay_list");
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), kSessions);
    EXPECT_EQ(replay::ListCaption(), "page 1 of 20  (200 sessions)");

    ClickSprite(kRowSprite + 2);   // the third row
    EXPECT_EQ(g_launched, list.sessions[2].path);
    const std::string third = list.sessions[2].path;
    ClickSprite(kDeleteSprite + 2);   // its delete button asks first
    EXPECT_TRUE(fs::exists(third));
    EXPECT_EQ(list.confirmDelete, 2);
    shell::DrawFrame();
    testsupport::SaveScreenshot("replay_list_asks");
    ClickSprite(kDeleteSprite + 3);   // another row's delete: the question moves there
    EXPECT_TRUE(fs::exists(third));
    EXPECT_EQ(list.confirmDelete, 3);
    shell::DrawFrame();
    ClickSprite(kRowSprite + 5);      // anything else takes it back
    EXPECT_EQ(list.confirmDelete, replay::kNoRow);
    shell::DrawFrame();
    ClickSprite(kDeleteSprite + 2);
    shell::DrawFrame();
    ClickSprite(kAskSprite + 2);      // asked, and pressed again
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(list.sessions.size(), kSessions - 1);
    shell::DrawFrame();
    ClickSprite(kNextPage);
    EXPECT_EQ(list.page, 1u);
}

// Drawn like the other menus: gold-rimmed boxes, the close picture where every screen
// has it, and nothing over the background's logo (the page arrows once stood on it).
TEST_F(ListTest, TheListStandsAboveTheLogoInTheMenusStyle) {
    MakeFolder(25);
    OpenList();
    testsupport::SaveScreenshot("replay_list_styled");
    constexpr std::int32_t kClose = 2043;
    int buttons = 0;
    for (const auto& [id, b] : gfx::Buttons()) {
        if (b.state != replay::kScreenReplays || id == kClose) continue;
        ++buttons;
        EXPECT_LT(b.centerY + b.height / 2, replay::kLogoTop) << "sprite " << id << " reaches the logo";
    }
    EXPECT_EQ(buttons, 10 + 10 + 2) << "ten rows, their delete buttons, two page buttons";

    // The close button: the close picture of the other screens, at their place.
    const gfx::Sprite* picture = gfx::FindSprite(gfx::kSpriteCloseJoinMenu);
    ASSERT_NE(picture, nullptr);
    const auto close = gfx::Buttons().find(kClose);
    ASSERT_NE(close, gfx::Buttons().end());
    EXPECT_NEAR(close->second.centerX, 1280 - 0.75f * picture->width * picture->scaleX, 1.0f);
    EXPECT_NEAR(close->second.centerY, 760 - 1.2f * picture->height * picture->scaleY, 1.0f);

    // A row's rim is gold and its inside dark, not a flat box of one colour.
    const gfx::Button& row = gfx::Buttons().at(kRowSprite);
    const int x = static_cast<int>(row.centerX);
    const int top = static_cast<int>(row.centerY - row.height / 2);
    auto pixel = [](int px, int py) {
        Uint32 p = 0;
        SDL_Rect at{px, py, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(gfx::Renderer(), &at, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        return SDL_Color{static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    };
    const SDL_Color rim = pixel(x, top);
    EXPECT_GT(rim.r, 180) << "gold rim";
    EXPECT_GT(rim.g, 150);
    EXPECT_LT(rim.b, 120);
    const SDL_Color inside = pixel(x - 300, top + 5);   // above the row's text
    EXPECT_LT(inside.r + inside.g + inside.b, 150) << "dark inside";

    ClickSprite(kClose);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
}

TEST_F(ListTest, OneSessionReadsAsOne) {
    MakeFolder(1);
    OpenList();
    ASSERT_EQ(replay::List().sessions.size(), 1u);
    EXPECT_EQ(replay::ListCaption(), "page 1 of 1  (1 session)");
    EXPECT_EQ(replay::List().sessions.front().rounds, 1);
    testsupport::SaveScreenshot("replay_list_one");
}

// The scan without any drawing (it runs under the thread sanitizer too, where the
// suites have no pictures): every row at once, the files read on the worker while the
// caller goes on, a new scan stopping a worker that is still reading.
TEST(ReplayScan, TheRowsComeAtOnceAndTheFilesAreReadOnTheWorker) {
    const std::string folder = "scan";
    fs::create_directories(folder);
    replay::SessionHeader h;
    h.clientVersion = replay::kClientVersion;
    h.tableType = "Club";
    std::vector<std::uint8_t> file = replay::EncodeFileStart();
    const auto header = replay::EncodeHeader(h);
    file.insert(file.end(), header.begin(), header.end());
    for (const auto& f : replaytest::MakeSession(1)) {
        const auto r = replay::EncodeFrame(static_cast<std::uint32_t>(f.atMs), f.bytes.data(), f.bytes.size());
        file.insert(file.end(), r.begin(), r.end());
    }
    for (int i = 0; i < 50; ++i) {
        std::ofstream(folder + "/2026" + std::to_string(1000 + i) + "-120000-Club.kvr", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    g_release = false;
    g_waiting = 0;
    replay::SetSummaryReader(HeldReader);
    replay::ScanReplays(folder);
    const replay::ReplayList& list = replay::List();
    ASSERT_EQ(list.sessions.size(), 50u);
    ASSERT_TRUE(WaitFor([] { return g_waiting.load() > 0; }));
    EXPECT_FALSE(replay::CollectScanned());
    // A new scan while the worker waits: it is stopped, and the new one reads again.
    g_release = true;
    replay::ScanReplays(folder);
    ASSERT_EQ(list.sessions.size(), 50u);
    ASSERT_TRUE(WaitFor(AllRead));
    for (const auto& s : list.sessions) {
        EXPECT_TRUE(s.read && s.playable) << s.path;
        EXPECT_EQ(s.tableType, "Club");
        EXPECT_EQ(s.rounds, 1);
    }
    replay::ResetReplayList();
}

}  // namespace
