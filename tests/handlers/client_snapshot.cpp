/*
 * Fills a ClientSnapshot by copying, field by field, the shell, screen, table model, account,
 * merchant, notices, sign-in, network, button and sprite state, and by reading the token file from
 * disk. Two snapshots compared with the defaulted == then show whether a dispatch changed anything
 * a handler can touch.
 */
#include "client_snapshot.h"

#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "handler_fixture.h"
#include "net/connection.h"
#include "account/sign_in.h"
#include "shell/screen_state.h"

namespace handlertest {

ClientSnapshot TakeSnapshot() {
    ClientSnapshot s;
    const shell::ShellState& sh = shell::Shell();
    s.screen = core::Screen().CurrentState;
    s.previous = core::Screen().PreviousState;
    s.inputLock = core::Screen().InputLock;
    s.waitingCount = sh.WaitingCount;
    s.waitingWidth = sh.WaitingBarWidth;
    s.waitingTarget = sh.WaitingBarTarget;
    s.loadProgress = sh.LoadProgress.load();
    s.model = table::Model();
    s.account = net::Account();
    s.merchant = net::Merchant();
    s.notices = screens::Notices().notices;
    s.token = net::SignIn().SessionToken;
    s.tokenFile = ReadTokenFile(s.tokenFileExists);
    s.loginDeadline = net::Net().LoginDeadline;
    // Only whether a connection exists is recorded, so a handler that drops the connection changes
    // the snapshot.
    s.connected = net::Net().ServerConnection != nullptr;
    s.buttons = gfx::Buttons().size();
    const gfx::Sprite* fight = gfx::FindSprite(gfx::kSpriteFightButton);
    const gfx::Sprite* group = gfx::FindSprite(gfx::kSpriteGroupButton);
    // A sprite that was never made counts as hidden, so a test without that sprite still compares
    // a stable false.
    s.fightButtonVisible = fight && fight->visible;
    s.groupButtonVisible = group && group->visible;
    s.emojiFloaters = screens::Emojis().floaters.size();
    return s;
}

}  // namespace handlertest
