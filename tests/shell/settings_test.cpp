// The settings file: written and read back, broken lines skipped with a log line,
// folders created or logged when they cannot be, the command line's choices kept out
// of the file, and mute silencing every sound, also from the M key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/sound.h"
#include "platform/log.h"
#include "files/paths.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/reset.h"
#include "shell/screen_state.h"
#include "shell/settings.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ResetClientState();
        dir = fs::absolute("settings") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetLogHook([this](int level, const std::string& text) { logs.push_back({level, text}); });
    }
    void TearDown() override {
        platform::SetLogHook(nullptr);
        gfx::SetSoundObserver(nullptr);
        shell::ResetClientState();
    }
    bool Logged(const std::string& part) const {
        for (const auto& [level, text] : logs) {
            if (level == platform::kLogError && text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // The client's configuration folder at dir/sub.
    void ConfigIn(const fs::path& sub) {
        files::FileLocations l;
        l.configDir = sub.string();
        files::SetLocations(l);
    }

    fs::path dir;
    std::vector<std::pair<int, std::string>> logs;
};

TEST_F(SettingsTest, WrittenIntoAMissingFolderAndReadBack) {
    shell::Settings s;
    s.volume = 35;
    s.mute = true;
    s.fullscreen = true;
    s.server.host = "127.0.0.7";
    s.server.port = 4100;
    s.windowW = 1000;
    s.windowH = 600;
    s.windowX = -20;
    s.windowY = 40;
    s.windowPlaced = true;
    s.keepMeldsSpread = true;
    const fs::path file = dir / "config/korvane/settings.conf";
    ASSERT_TRUE(shell::SaveSettings(file.string(), s));
    struct stat st {};
    ASSERT_EQ(stat((dir / "config/korvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the created folder is owner-only";

    shell::Settings back;
    ASSERT_TRUE(shell::LoadSettings(file.string(), back));
    EXPECT_EQ(back.volume, 35);
    EXPECT_TRUE(back.mute);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.server.host, "127.0.0.7");
    EXPECT_EQ(back.server.port, 4100);
    EXPECT_EQ(back.windowW, 1000);
    EXPECT_EQ(back.windowH, 600);
    EXPECT_EQ(back.windowX, -20);
    EXPECT_EQ(back.windowY, 40);
    EXPECT_TRUE(back.windowPlaced);
    EXPECT_TRUE(back.keepMeldsSpread);
    EXPECT_NE(ReadAll(file).find("keep_melds_spread = yes\n"), std::string::npos);
    EXPECT_TRUE(logs.empty() || !Logged("settings"));
    // A person can read it.
    EXPECT_NE(ReadAll(file).find("volume = 35\n"), std::string::npos);
}

// The default address is not written (a file that named it would keep it if it
// moved); any other, a name or an IPv6 literal, in TLS or not, is written and read back.
TEST_F(SettingsTest, OnlyAServerOtherThanTheDefaultIsWritten) {
    shell::Settings s;
    EXPECT_EQ(shell::FormatSettings(s).find("server"), std::string::npos);
    for (const char* text : {"cards.example.org:34300", "[::1]:4100", "localhost:34301", "tls://127.0.0.1:34300",
                             "tls://[::1]:4100"}) {
        ASSERT_TRUE(shell::ParseServer(text, s.server)) << text;
        const std::string written = shell::FormatSettings(s);
        EXPECT_NE(written.find(std::string("server = ") + text + "\n"), std::string::npos) << written;
        shell::Settings back;
        EXPECT_EQ(shell::ParseSettings(written, back), 0);
        EXPECT_EQ(back.server, s.server) << text;
    }
}

TEST_F(SettingsTest, BrokenLinesAreSkippedWithALogLineAndTheRestApplies) {
    const std::string text =
        "# comment\n"
        "volume = 40\n"
        "volume = 101\n"             // 3: out of range
        "mute = perhaps\n"           // 4: not a yes or no
        "colour = green\n"           // 5: unknown key
        "no equals sign here\n"      // 6
        "server = 127.0.0.1:0\n"     // 7: bad port
        "window = 10 x\n"            // 8
        "\n"
        "  fullscreen   =   yes  \n"
        "window = 900 x 500\n";
    shell::Settings s;
    EXPECT_EQ(shell::ParseSettings(text, s), 6);
    EXPECT_EQ(s.volume, 40) << "the bad line keeps the good one before it";
    EXPECT_FALSE(s.mute);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.server.port, 34300);
    EXPECT_EQ(s.windowW, 900);
    EXPECT_FALSE(s.windowPlaced);
    for (const char* line : {"line 3 ", "line 4 ", "line 5 ", "line 6 ", "line 7 ", "line 8 "}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
    EXPECT_FALSE(Logged("line 2 "));
}

TEST_F(SettingsTest, AnUnreadableFileGivesTheDefaultsAndALogLine) {
    // A folder where the file should be, and a file far too large to be settings.
    fs::create_directories(dir / "is_a_folder.conf");
    shell::Settings s;
    s.volume = 77;
    EXPECT_FALSE(shell::LoadSettings((dir / "is_a_folder.conf").string(), s));
    EXPECT_EQ(s.volume, 77);
    EXPECT_TRUE(Logged("settings: cannot read"));
    WriteAll(dir / "huge.conf", std::string(100000, '#'));
    EXPECT_FALSE(shell::LoadSettings((dir / "huge.conf").string(), s));
    // A missing file is the first start: quietly the defaults.
    logs.clear();
    EXPECT_FALSE(shell::LoadSettings((dir / "absent.conf").string(), s));
    EXPECT_TRUE(logs.empty());
}

TEST_F(SettingsTest, AnUnwritableFolderIsLoggedAndTheChangeStillHolds) {
    // A plain file where the folder should be: no one, not even root, can create it.
    WriteAll(dir / "blocked", "x");
    ConfigIn(dir / "blocked/korvane");
    shell::ChangeMute(true);
    EXPECT_TRUE(Logged("settings: cannot save"));
    EXPECT_TRUE(gfx::IsMuted()) << "the game goes on with the change";
    shell::ChangeVolume(20);
    EXPECT_EQ(gfx::VolumePercent(), 20);
}

TEST_F(SettingsTest, TheCommandLineWinsForTheRunWithoutBeingSaved) {
    ConfigIn(dir / "cfg");
    WriteAll(dir / "cfg/settings.conf", "volume = 40\nmute = no\nfullscreen = no\nserver = 127.0.0.5:4200\n");
    shell::Options o;
    o.volume = 10;
    o.mute = true;
    o.fullscreen = true;
    shell::LoadRunSettings(o);
    EXPECT_EQ(shell::CurrentSettings().volume, 10);
    EXPECT_TRUE(shell::CurrentSettings().fullscreen);
    EXPECT_EQ(gfx::VolumePercent(), 10);
    EXPECT_TRUE(gfx::IsMuted());
    EXPECT_EQ(shell::CurrentSettings().server.host, "127.0.0.5");

    // Something else is saved: the file keeps its own volume, mute and full screen.
    shell::SavedSettings().windowW = 800;
    shell::SavedSettings().windowH = 500;
    shell::StoreSettingsIfChanged();
    shell::Settings file;
    ASSERT_TRUE(shell::LoadSettings((dir / "cfg/settings.conf").string(), file));
    EXPECT_EQ(file.volume, 40);
    EXPECT_FALSE(file.mute);
    EXPECT_FALSE(file.fullscreen);
    EXPECT_EQ(file.windowW, 800);
}

std::vector<gfx::SoundSlot> g_played;
void Record(gfx::SoundSlot slot) { g_played.push_back(slot); }

TEST_F(SettingsTest, MuteSilencesEverySound) {
    ConfigIn(dir / "cfg");
    g_played.clear();
    gfx::SetSoundObserver(Record);
    shell::ChangeMute(true);
    for (int i = 0; i < static_cast<int>(gfx::SoundSlot::Count); ++i) gfx::PlaySound(static_cast<gfx::SoundSlot>(i));
    EXPECT_TRUE(g_played.empty()) << g_played.size() << " sounds played while muted";
    shell::ChangeMute(false);
    gfx::PlaySound(gfx::SoundSlot::Turn);
    EXPECT_EQ(g_played.size(), 1u);
    EXPECT_NE(ReadAll(dir / "cfg/settings.conf").find("mute = no"), std::string::npos);
}

class MuteKeyTest : public testsupport::HeadlessSdl {};

TEST_F(MuteKeyTest, MTogglesMuteExceptWhereAFieldTakesTyping) {
    const fs::path cfg = fs::absolute("mute_key");
    fs::remove_all(cfg);
    files::FileLocations l;
    l.configDir = cfg.string();
    files::SetLocations(l);
    screens::CreateTextFields();

    shell::ChangeScreen(core::kScreenHome);   // no field here
    shell::HandleEvent(testsupport::KeyEvent(SDLK_m));
    EXPECT_TRUE(gfx::IsMuted());
    shell::HandleEvent(testsupport::KeyEvent(SDLK_m));
    EXPECT_FALSE(gfx::IsMuted());

    shell::ChangeScreen(core::kScreenMobile);   // the mobile number field has the focus
    shell::HandleEvent(testsupport::KeyEvent(SDLK_m));
    EXPECT_FALSE(gfx::IsMuted()) << "M in a field is a letter, not mute";
}

}  // namespace
