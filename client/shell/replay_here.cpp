// The replay in the client's window: what the live session had on screen is put aside
// while the player's table shows, and put back when it closes.
#include "shell/replay_here.h"

#include <utility>

#include "core/random.h"
#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/canvas.h"
#include "gfx/draw.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "replay/bar.h"
#include "replay/format.h"
#include "replay/player.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "shell/replay_run.h"

namespace shell {
namespace {

constexpr double kNsPerMs = 1000000.0;

// The live session's screen-level state, set aside while the replay draws its own.
struct SetAside {
    screens::NoticeQueue notices;
    screens::EmojiState emojis;
    gfx::ButtonMap buttons;
    core::ScreenState screen;
    core::SessionRandom random;
};

struct ReplayHere {
    bool active = false;
    std::string message;             // the reader's complaint about the file, shown on the bar
    std::uint64_t lastNs = 0;        // wall time of the last frame
    SetAside live;
};

ReplayHere& Here() {
    static ReplayHere here;
    return here;
}

}  // namespace

bool OpenReplayHere(const std::string& path) {
    replay::ReplayFile file = replay::ReadReplayFile(path);
    if (!file.hasHeader) {
        screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, file.message);
        return false;
    }
    ReplayHere& h = Here();
    if (h.active) CloseReplayHere();
    h.live.notices = std::exchange(screens::Notices(), screens::NoticeQueue{});
    h.live.emojis = std::exchange(screens::Emojis(), screens::EmojiState{});
    h.live.buttons = std::exchange(gfx::Buttons(), gfx::ButtonMap{});
    h.live.screen = core::Screen();
    h.live.random = core::TableRandom();
    h.message = file.message;
    // The bar gets its strip below the table's picture, as in a replay's own window.
    gfx::CreateCanvas(replay::kReplayCanvasHeight);
    replay::BeginPlayback(std::move(file));
    h.active = true;
    h.lastNs = platform::WallMonotonicNs();
    gfx::ForgetDrawnFrame();
    platform::Log(platform::kLogInfo, "replay: playing %s in the client's window", path.c_str());
    return true;
}

bool ReplayHereActive() { return Here().active; }

bool ReplayHereTakes(const SDL_Event& event) {
    if (!Here().active || event.type == SDL_QUIT) return false;
    // Escape and the window's close end a replay's own program; here Escape goes back.
    if (!HandleReplayEvent(event)) CloseReplayHere();
    return true;
}

void DrawReplayHere() {
    ReplayHere& h = Here();
    if (!h.active) return;
    const std::uint64_t now = platform::WallMonotonicNs();
    replay::Advance(static_cast<double>(now - h.lastNs) / kNsPerMs);
    h.lastNs = now;
    DrawReplayFrame(h.message);
}

void CloseReplayHere() {
    ReplayHere& h = Here();
    if (!h.active) return;
    replay::EndPlayback();
    replay::ResetBar();
    screens::Notices() = std::move(h.live.notices);
    screens::Emojis() = std::move(h.live.emojis);
    gfx::Buttons() = std::move(h.live.buttons);
    core::Screen() = h.live.screen;
    core::TableRandom() = h.live.random;
    h.live = SetAside{};
    h.active = false;
    gfx::CreateCanvas();
    gfx::ForgetDrawnFrame();
    platform::Log(platform::kLogInfo, "replay: closed, back to the live session");
}

}  // namespace shell
