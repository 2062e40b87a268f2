/*
 * Puts the whole client back to its program-start values in one call, for tests. It reinstalls the
 * client's wiring, then resets the shell, start-up, practice room, window, settings and file
 * locations. It frees sprites, fonts, sounds and text fields, and clears the network, account,
 * sign-in, screen, table and replay state.
 */
#include "shell/reset.h"

#include "gfx/draw.h"
#include "gfx/button.h"
#include "gfx/canvas.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "account/account.h"
#include "net/connection.h"
#include "account/sign_in.h"
#include "files/paths.h"
#include "replay/list.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "screens/actions.h"
#include "screens/emojis.h"
#include "screens/home.h"
#include "screens/money_ask.h"
#include "screens/notices.h"
#include "screens/panels.h"
#include "screens/text_field.h"
#include "screens/wheel.h"
#include "shell/main_loop.h"
#include "shell/practice_room.h"
#include "shell/screen_state.h"
#include "shell/settings.h"
#include "shell/settings_panel.h"
#include "shell/startup.h"
#include "shell/window.h"
#include "shell/wiring.h"
#include "table/actions.h"
#include "table/model.h"

namespace shell {

// The wiring is installed before anything else, because a replay run never installs it. The
// practice room is reset early, which stops any server this run started before its state is
// cleared.
void ResetClientState() {
    InstallClientWiring();
    ResetShellState();
    ResetStartup();
    ResetPracticeRoom();
    FreeCursors();
    gfx::DestroyCanvas();
    gfx::SetMuted(false);
    gfx::SetVolumePercent(gfx::kFullVolumePercent);
    ResetSettings();
    ResetSettingsPanel();
    ResetWindowState();
    files::ResetLocations();
    gfx::Buttons().clear();
    gfx::ResetDrawList();
    gfx::FreeSprites();
    gfx::Sprites().GlobalScale = 1.0f;
    gfx::Sprites().DrawCounter = 1;
    gfx::CloseFonts();
    gfx::FreeSounds();
    screens::FreeTextFields();
    net::ResetNetState();
    net::ResetAccount();
    net::ResetSignIn();
    screens::ResetNotices();
    screens::ResetPanels();
    screens::ResetPicker();
    screens::ResetWheel();
    screens::CancelMoneyAsk();
    screens::SetUrlOpener(nullptr);
    table::ResetTableModel();
    table::ResetActions();
    screens::ResetEmojis();
    replay::ResetRecorder();
    replay::ResetPlayback();
    replay::ResetReplayList();
}

}  // namespace shell
