// The settings panel through the real event path: the gear opens it on the home
// screen and at the table, it swallows clicks meant for what lies under it, its
// controls change and save the settings, and Escape opens it only where Escape had
// nothing to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/sound.h"
#include "gfx/sprite_ids.h"
#include "account/account.h"
#include "files/paths.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"
#include "shell/settings.h"
#include "shell/settings_panel.h"
#include "table/model.h"

namespace screenstest {
namespace {

namespace fs = std::filesystem;

class SettingsPanelTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (!LoadRealAssets()) GTEST_SKIP() << "the build made no assets";
        config = fs::absolute("panel_config") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(config);
        files::FileLocations l;
        l.configDir = config.string();
        files::SetLocations(l);
        net::Account().nickname = "Mara";
        shell::ChangeScreen(core::kScreenHome);
        DrawFrames();
    }
    void ClickControl(shell::PanelControl c) {
        const SDL_Rect r = shell::PanelControlRect(c);
        Click(r.x + r.w / 2, r.y + r.h / 2);
        DrawFrames();
    }
    void ClickGear() {
        const SDL_Point g = shell::GearCentre(core::Screen().CurrentState);
        Click(g.x, g.y);
        DrawFrames();
    }
    std::string SavedFile() {
        std::ifstream in(config / "settings.conf");
        std::ostringstream o;
        o << in.rdbuf();
        return o.str();
    }
    fs::path config;
};

TEST_F(SettingsPanelTest, TheGearOpensThePanelWhichSwallowsClicksUnderIt) {
    ClickGear();
    ASSERT_TRUE(shell::SettingsPanel().open);
    testsupport::SaveScreenshot("settings_panel_home");
    // The Join Game button lies under the panel's shade: nothing happens.
    ClickSprite(gfx::kSpriteJoinGame);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_TRUE(Sent().empty());

    ClickControl(shell::PanelControl::Close);
    EXPECT_FALSE(shell::SettingsPanel().open);
    ClickSprite(gfx::kSpriteJoinGame);
    EXPECT_NE(core::Screen().CurrentState, core::kScreenHome) << "with the panel closed the button works again";
}

TEST_F(SettingsPanelTest, ControlsChangeAndSaveTheSettings) {
    ClickGear();
    ClickControl(shell::PanelControl::VolumeDown);
    ClickControl(shell::PanelControl::VolumeDown);
    EXPECT_EQ(gfx::VolumePercent(), 80);
    ClickControl(shell::PanelControl::VolumeUp);
    EXPECT_EQ(gfx::VolumePercent(), 90);
    // The bar is a slider: its left end is silence.
    const SDL_Rect bar = shell::PanelControlRect(shell::PanelControl::VolumeBar);
    Click(bar.x, bar.y + bar.h / 2);
    EXPECT_EQ(gfx::VolumePercent(), 0);
    Click(bar.x + bar.w - 1, bar.y + bar.h / 2);
    EXPECT_EQ(gfx::VolumePercent(), 100);
    ClickControl(shell::PanelControl::Mute);
    EXPECT_TRUE(gfx::IsMuted());
    EXPECT_NE(SavedFile().find("mute = yes"), std::string::npos);
    // Melds kept spread out at the table, where there is room: on, saved, and off again.
    EXPECT_FALSE(table::Prefs().keepMeldsSpread);
    ClickControl(shell::PanelControl::KeepMeldsSpread);
    EXPECT_TRUE(table::Prefs().keepMeldsSpread);
    EXPECT_NE(SavedFile().find("keep_melds_spread = yes"), std::string::npos);
    DrawFrames();
    testsupport::SaveScreenshot("settings_panel_melds_spread");
    ClickControl(shell::PanelControl::KeepMeldsSpread);
    EXPECT_FALSE(table::Prefs().keepMeldsSpread);
    EXPECT_NE(SavedFile().find("keep_melds_spread = no"), std::string::npos);

    // The address: typed, kept on Return, refused when it does not parse. M is a letter here.
    ClickControl(shell::PanelControl::Server);
    for (int i = 0; i < 20; ++i) Key(SDLK_BACKSPACE);
    Type("127.0.0.9:4100");
    Key(SDLK_m);
    EXPECT_TRUE(gfx::IsMuted()) << "M while typing the address does not toggle mute";
    Key(SDLK_RETURN);
    EXPECT_EQ(shell::SavedSettings().server.host, "127.0.0.9");
    EXPECT_EQ(shell::SavedSettings().server.port, 4100);
    EXPECT_NE(SavedFile().find("server = 127.0.0.9:4100"), std::string::npos);
    ClickControl(shell::PanelControl::Server);
    Type(":x");
    Key(SDLK_RETURN);
    EXPECT_TRUE(shell::SettingsPanel().messageIsError);
    EXPECT_EQ(shell::SavedSettings().server.port, 4100);
    DrawFrames();
    testsupport::SaveScreenshot("settings_panel_refused_address");

    Key(SDLK_ESCAPE);
    EXPECT_FALSE(shell::SettingsPanel().open);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "Escape closed the panel, nothing more";
}

TEST_F(SettingsPanelTest, ThePracticeRoomChoiceTakesTheServerBackToThisComputer) {
    ClickGear();
    ClickControl(shell::PanelControl::Server);
    for (int i = 0; i < 20; ++i) Key(SDLK_BACKSPACE);
    Type("cards.example.org:4100");
    Key(SDLK_RETURN);
    ASSERT_EQ(shell::SavedSettings().server.host, "cards.example.org");
    ASSERT_NE(SavedFile().find("server = cards.example.org:4100"), std::string::npos);
    DrawFrames();
    testsupport::SaveScreenshot("settings_panel_other_server");

    // One click, no typing: the default address, which the file then leaves out.
    ClickControl(shell::PanelControl::PracticeRoom);
    EXPECT_EQ(shell::SavedSettings().server, platform::ServerAddress{});
    EXPECT_EQ(shell::SettingsPanel().serverText, "127.0.0.1:34300");
    EXPECT_FALSE(shell::SettingsPanel().messageIsError);
    EXPECT_EQ(SavedFile().find("server ="), std::string::npos) << SavedFile();

    // Also while the address is being typed: the half-typed text is dropped.
    ClickControl(shell::PanelControl::Server);
    Type("x");
    ClickControl(shell::PanelControl::PracticeRoom);
    EXPECT_FALSE(shell::SettingsPanel().editingServer);
    EXPECT_EQ(shell::SavedSettings().server, platform::ServerAddress{});
    EXPECT_FALSE(shell::SettingsPanel().messageIsError);
}

TEST_F(SettingsPanelTest, TheSoundButtonSaysWhenNoAudioDeviceOpened) {
    struct Case {
        bool device;
        bool muted;
        const char* says;
    };
    const Case cases[] = {{true, false, "On"},
                          {true, true, "Muted"},
                          {false, false, "No audio device"},
                          {false, true, "No audio device (muted)"}};
    for (const Case& c : cases) {
        gfx::FreeSounds();
        if (c.device) gfx::LoadSounds();   // the tests' dummy audio driver opens a device
        ASSERT_EQ(gfx::HasAudioDevice(), c.device);
        gfx::SetMuted(c.muted);
        EXPECT_STREQ(shell::SoundButtonText(), c.says);
    }
    gfx::FreeSounds();
    gfx::SetMuted(false);
    ClickGear();
    DrawFrames();
    testsupport::SaveScreenshot("settings_panel_no_audio_device");
}

TEST_F(SettingsPanelTest, EscapeOpensThePanelWhereThereIsNoScreenToGoBackTo) {
    // A screen opened from home goes back there.
    shell::ChangeScreen(core::kScreenJoinMenu);
    Key(SDLK_ESCAPE);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_FALSE(shell::SettingsPanel().open);
    // Home has no screen before it, whatever was shown last: the panel opens.
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(shell::SettingsPanel().open);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(shell::SettingsPanel().open);
    // The first screen of a run has nowhere to go back to either.
    core::Screen().PreviousState = 0;
    core::Screen().CurrentState = core::kScreenMobile;
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(shell::SettingsPanel().open);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenMobile);
}

}  // namespace
}  // namespace screenstest
