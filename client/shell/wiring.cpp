/*
 * Installs the call-backs and hooks that let the network, account, screens, table and replay code
 * call upward without knowing the shell. Each one is a single setter call pointing at a shell, net
 * or replay function. The two private adapters only reshape a call: one fixes the notice kind and
 * style, the other reports whether a code belonged to the replay list.
 */
#include "shell/wiring.h"

#include <string>

#include "account/account.h"
#include "account/sign_in.h"
#include "net/connection.h"
#include "net/receive.h"
#include "net/send.h"
#include "replay/list.h"
#include "replay/recorder.h"
#include "screens/notices.h"
#include "screens/screens.h"
#include "screens/text_field.h"
#include "shell/dispatch.h"
#include "shell/practice_room.h"
#include "shell/replay_here.h"
#include "table/actions.h"

namespace shell {
namespace {

void PushOwnNotice(const std::string& text) {
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, text);
}

// False for a code outside the replay list's actions, which is then left untouched; true once the
// replay action has run with the hit sprite.
bool RunReplayListAction(std::uint8_t code, gfx::Sprite& sprite) {
    if (!replay::IsReplayAction(code)) return false;
    replay::RunReplayAction(code, sprite);
    return true;
}

// A session chosen in the Replays list plays in this window.
void PlayHere(const std::string& path) { OpenReplayHere(path); }

}  // namespace

void InstallClientWiring() {
    net::SetDispatcher(&net::DispatchPacket);
    net::SetLoginSender(&net::SendTokenLogin);
    table::SetSender(&net::SendPacket);
    net::SetOwnNoticeSink(&PushOwnNotice);
    screens::InstallFieldFocus();
    net::SetFrameObserver(&replay::OnFrameReceived);
    net::SetSendObserver(&replay::OnFrameSent);
    screens::SetHomeExtras(&replay::DrawReplaysButton, &RunReplayListAction);
    replay::SetReplayLauncher(&PlayHere);
    InstallPracticeRoom();
}

}  // namespace shell
