#include "shell/connection_screens.h"

#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/video.h"
#include "net/connection.h"
#include "platform/address.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "shell/plain_ui.h"
#include "shell/practice_room.h"
#include "shell/screen_state.h"
#include "shell/settings_panel.h"

namespace shell {
namespace {

// The box sits above the connecting picture, which is drawn at the window's centre.
constexpr SDL_Rect kTroubleBox{240, 36, 800, 262};
constexpr SDL_Rect kStartingBox{290, 170, 700, 116};
constexpr SDL_Rect kElsewhereBox{200, 220, 880, 230};
constexpr int kTitleSize = 28;
constexpr int kLineSize = 20;
constexpr int kLineGap = 34;
constexpr std::uint64_t kMsPerSecond = 1000;

constexpr const char* kElsewhereTitle = "Signed in from another window or device";

std::string ReasonText(net::Failure failure, const std::string& detail) {
    switch (failure) {
        case net::Failure::Refused: return "Refused: nothing is listening at that address.";
        case net::Failure::TimedOut: return "Timed out: no answer from that address.";
        case net::Failure::NoSuchHost: return "No such host: that name is not known.";
        case net::Failure::Unreachable: return "Network unreachable: no way to that address from here.";
        case net::Failure::LookupFailed: return "The name could not be looked up: no answer from the network.";
        case net::Failure::Closed: return "The server closed the connection.";
        case net::Failure::Other:
        case net::Failure::None: break;
    }
    return detail.empty() ? "The connection failed." : "The connection failed: " + detail + ".";
}

bool TroubleShown() {
    const ConnectionNotice n = DescribeConnection(platform::Ticks64());
    // A resting loop draws the countdown's next second and the box when it comes due.
    if (n.changesAt != 0) gfx::RedrawAt(static_cast<std::uint32_t>(n.changesAt));
    return n.changeButton;
}

// The loading screen shows the box too once the network runs; other screens never.
bool StatusScreen() {
    return Shell().LoadProgress.load() < 1.0f || core::Screen().CurrentState == core::kScreenConnecting;
}

void DrawBox(const SDL_Rect& box, const ConnectionNotice& n) {
    DrawFrame(box, kPanelFill, kPanelRim, 16);
    const float cx = box.x + box.w / 2.0f;
    DrawTextCentred(n.title, kTitleSize, kPanelRim, cx, box.y + 38.0f);
    float y = box.y + 84.0f;
    for (const std::string& line : n.lines) {
        DrawTextCentred(line, kLineSize, kPanelText, cx, y);
        y += kLineGap;
    }
    if (n.changeButton) DrawPanelButton(ChangeServerButton(), "Change server", false);
}

}  // namespace

ConnectionNotice DescribeConnection(std::uint64_t nowMs) {
    ConnectionNotice n;
    const net::LinkStatus& link = net::Net().Link;
    if (!net::Net().NetworkStarted || link.phase == net::LinkPhase::Connected ||
        link.phase == net::LinkPhase::Replaced) {
        return n;
    }
    const PracticeRoomState& room = PracticeRoom();
    if (room.phase == RoomPhase::Starting || room.phase == RoomPhase::Running) {
        n.title = "Starting a practice room on this computer...";
        n.lines.push_back("You will play against bots; your one-time code shows on screen.");
        return n;
    }
    if (link.failedAttempts == 0) return n;
    if (nowMs - link.outageSince < kTroubleAfterMs) {
        n.changesAt = link.outageSince + kTroubleAfterMs;
        return n;
    }
    n.title = "Cannot reach the game server";
    n.lines.push_back("Address: " + platform::FormatServerAddress(net::ConfiguredServer()));
    n.lines.push_back(ReasonText(link.lastFailure, link.failureDetail));
    if (room.phase == RoomPhase::Failed) n.lines.push_back(room.failure);
    if (link.phase == net::LinkPhase::LookingUp || link.phase == net::LinkPhase::Connecting ||
        nowMs >= link.nextAttemptAt) {
        n.lines.push_back("Trying again now...");
    } else {
        const std::uint64_t seconds = (link.nextAttemptAt - nowMs + kMsPerSecond - 1) / kMsPerSecond;
        n.lines.push_back("Trying again in " + std::to_string(seconds) + " s (attempt " +
                          std::to_string(link.attempts + 1) + ")");
        n.changesAt = link.nextAttemptAt - (seconds - 1) * kMsPerSecond;
    }
    n.changeButton = true;
    return n;
}

void DrawConnectionStatus() {
    if (!StatusScreen()) return;
    const ConnectionNotice n = DescribeConnection(platform::Ticks64());
    // A resting loop draws the countdown's next second and the box when it comes due.
    if (n.changesAt != 0) gfx::RedrawAt(static_cast<std::uint32_t>(n.changesAt));
    // Said once each time it changes: scripts that drive the window wait for it.
    static std::string shown;
    if (n.title != shown) {
        shown = n.title;
        if (!n.title.empty()) platform::Log(platform::kLogInfo, "connecting screen: %s", n.title.c_str());
    }
    if (n.title.empty()) return;
    DrawBox(n.changeButton ? kTroubleBox : kStartingBox, n);
}

void DrawSignedInElsewhere() {
    ConnectionNotice n;
    n.title = kElsewhereTitle;
    n.lines = {"This account is now playing in another Korvane window or on another device.",
               "This window stays out of its way until you take the session back."};
    DrawBox(kElsewhereBox, n);
    DrawPanelButton(TakeBackButton(), "Take the session back", true);
}

SDL_Rect ChangeServerButton() {
    return SDL_Rect{kTroubleBox.x + kTroubleBox.w / 2 - 110, kTroubleBox.y + kTroubleBox.h - 58, 220, 44};
}

SDL_Rect TakeBackButton() {
    return SDL_Rect{kElsewhereBox.x + kElsewhereBox.w / 2 - 150, kElsewhereBox.y + kElsewhereBox.h - 72, 300, 48};
}

bool ConnectionScreensTake(const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return false;
    const int x = event.button.x, y = event.button.y;
    const bool release = event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT;
    if (core::Screen().CurrentState == core::kScreenSignedInElsewhere && Shell().LoadProgress.load() >= 1.0f &&
        Inside(TakeBackButton(), x, y)) {
        if (release) {
            core::ChangeScreen(core::kScreenConnecting);
            net::TakeSessionBack();
        }
        return true;
    }
    if (StatusScreen() && TroubleShown() && Inside(ChangeServerButton(), x, y)) {
        if (release) OpenSettingsPanelAtServer(platform::FormatServerAddress(net::ConfiguredServer()));
        return true;
    }
    return false;
}

}  // namespace shell
