/*
 * Turns the network link's status and the practice room's state into the notices the player sees,
 * draws them, and answers clicks on their buttons. DescribeConnection and DescribeTrust build the
 * text fresh from net::LinkNow on every call; DrawConnectionStatus shows the trust box in
 * preference to the connection box, and only while loading or on the connecting screen.
 * ConnectionScreensTake hit-tests the same rectangles the drawing uses, and TrustButton sizes its
 * box from DescribeTrust's line count each time, so a drawn button and its clickable area agree.
 * The only state kept here is the last title written to the log.
 */
#include "shell/connection_screens.h"

#include <filesystem>

#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/video.h"
#include "net/connection.h"
#include "net/known_servers.h"
#include "net/tls.h"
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
constexpr int kTrustBoxX = 90;
constexpr int kTrustBoxW = 1100;
constexpr int kTrustButtonW = 280;
constexpr int kTrustButtonH = 48;
constexpr int kTrustButtonGap = 40;
constexpr int kTitleSize = 28;
constexpr int kLineSize = 20;
constexpr int kLineGap = 34;
constexpr int kFingerprintSize = 22;
constexpr std::uint64_t kMsPerSecond = 1000;

constexpr const char* kElsewhereTitle = "Signed in from another window or device";

// Failure kinds other than Tls ignore the detail text; Other and None fall through to the generic
// sentence, which gets the detail appended only when it is non-empty.
std::string ReasonText(net::Failure failure, const std::string& detail) {
    switch (failure) {
        case net::Failure::Refused: return "Refused: nothing is listening at that address.";
        case net::Failure::TimedOut: return "Timed out: no answer from that address.";
        case net::Failure::NoSuchHost: return "No such host: that name is not known.";
        case net::Failure::Unreachable: return "Network unreachable: no way to that address from here.";
        case net::Failure::LookupFailed: return "The name could not be looked up: no answer from the network.";
        case net::Failure::Closed: return "The server closed the connection.";
        case net::Failure::Tls:
            // Most often a server without --tls at a tls:// address.
            return "No TLS handshake (does the server run with --tls?)" + (detail.empty() ? "." : ": " + detail + ".");
        case net::Failure::Other:
        case net::Failure::None: break;
    }
    return detail.empty() ? "The connection failed." : "The connection failed: " + detail + ".";
}

// A fingerprint on two lines of 16 bytes each, so that each fits the box at the
// text's size; the colon between the halves ends the first.
void AddFingerprint(std::vector<TrustLine>& lines, const wire::Fingerprint& fp) {
    const std::string text = wire::FormatFingerprint(fp);
    const std::size_t second = wire::kFingerprintTextLength / 2 + 1;   // 16 bytes with their colons
    // Both halves are flagged as fingerprint lines, so DrawConnectionStatus draws them at
    // kFingerprintSize in the rim colour.
    lines.push_back({text.substr(0, second), true});
    lines.push_back({text.substr(second), true});
}

// Uses the non-throwing std::filesystem::absolute overload: on an error it shows the path as
// configured instead of the resolved one.
std::string KnownServersShown() {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(net::KnownServersPath(), ec);
    return ec ? net::KnownServersPath() : path.string();
}

// The trust box's height for its lines, with room for the buttons.
SDL_Rect TrustBox(std::size_t lines) {
    // 84 matches where DrawConnectionStatus starts the first line, each line adds kLineGap, then
    // the button height and 30 below it; for example 5 lines give 84 + 170 + 48 + 30 = 332,
    // centred vertically in the window.
    const int h = 84 + static_cast<int>(lines) * kLineGap + kTrustButtonH + 30;
    return SDL_Rect{kTrustBoxX, (gfx::kWindowHeight - h) / 2, kTrustBoxW, h};
}

// Rebuilds the whole notice from the link's current status, so it reflects the phase at the moment
// of the click, not at the last draw.
bool TrustShown() { return DescribeTrust().kind != TrustBoxKind::None; }

bool TroubleShown() {
    // Besides answering whether the trouble box has its button, this schedules the redraw at which
    // the notice's text changes.
    const ConnectionNotice n = DescribeConnection(platform::Ticks64());
    // A resting loop draws the countdown's next second and the box when it comes due.
    if (n.changesAt != 0) gfx::RedrawAt(static_cast<std::uint32_t>(n.changesAt));
    return n.changeButton;
}

// The loading screen shows the box too once the network runs; other screens never.
bool StatusScreen() {
    // A LoadProgress below 1 means the loading screen is still up.
    return Shell().LoadProgress.load() < 1.0f || core::Screen().CurrentState == core::kScreenConnecting;
}

// Same geometry as the trust box: title 38 px below the top, lines from 84 px down, kLineGap
// apart. The "Change server" button is placed by kTroubleBox, so only that box is drawn with
// changeButton set.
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
    const net::LinkStatus link = net::LinkNow();
    // Checks run in order and the first that applies decides: nothing while the network is off,
    // connected or replaced; then the practice room; then silence until an attempt has failed.
    if (!net::NetworkRunning() || link.phase == net::LinkPhase::Connected ||
        link.phase == net::LinkPhase::Replaced) {
        return n;
    }
    const PracticeRoomState room = PracticeRoomNow();
    if (room.phase == RoomPhase::Starting || room.phase == RoomPhase::Running) {
        n.title = "Starting a practice room on this computer...";
        n.lines.push_back("You will play against bots; your one-time code shows on screen.");
        return n;
    }
    // No failed attempt yet: an empty notice with changesAt 0, so no box and no timed redraw.
    if (link.failedAttempts == 0) return n;
    if (nowMs - link.outageSince < kTroubleAfterMs) {
        // Empty for now, but with a due time: outageSince 10000 and now 11200 give changesAt
        // 13000, when the box first appears.
        n.changesAt = link.outageSince + kTroubleAfterMs;
        return n;
    }
    n.title = "Cannot reach the game server";
    n.lines.push_back("Address: " + platform::FormatServerAddress(net::ConfiguredServer()));
    n.lines.push_back(ReasonText(link.lastFailure, link.failureDetail));
    if (room.phase == RoomPhase::Failed) n.lines.push_back(room.failure);
    // While a lookup or connection is under way, or the next attempt is due, there is no countdown
    // and no changesAt.
    if (link.phase == net::LinkPhase::LookingUp || link.phase == net::LinkPhase::Connecting ||
        nowMs >= link.nextAttemptAt) {
        n.lines.push_back("Trying again now...");
    } else {
        // Rounds the remaining time up: nextAttemptAt 20500 and now 18000 give (2500 + 999) / 1000
        // = 3 s.
        const std::uint64_t seconds = (link.nextAttemptAt - nowMs + kMsPerSecond - 1) / kMsPerSecond;
        n.lines.push_back("Trying again in " + std::to_string(seconds) + " s (attempt " +
                          std::to_string(link.attempts + 1) + ")");
        // The moment the shown number drops by one: with the numbers above, 20500 - 2000 = 18500,
        // when 2000 ms remain and the line reads "2 s".
        n.changesAt = link.nextAttemptAt - (seconds - 1) * kMsPerSecond;
    }
    n.changeButton = true;
    return n;
}

TrustNotice DescribeTrust() {
    TrustNotice n;
    const net::LinkStatus link = net::LinkNow();
    const net::ServerTrust& t = link.trust;
    // First sight needs a presented certificate; the key-changed case below needs both the pinned
    // and the presented one because it prints both. Any other phase or problem leaves kind None.
    if (link.phase == net::LinkPhase::AwaitingTrust && t.presented) {
        n.kind = TrustBoxKind::FirstSight;
        n.title = "A new server: compare its fingerprint";
        n.lines.push_back({t.address + " is new to this computer. Its certificate's SHA-256 fingerprint:"});
        AddFingerprint(n.lines, *t.presented);
        n.lines.push_back({"Its operator sees the fingerprint on the server's console at every start."});
        n.lines.push_back({"Trust the server only if theirs is the same. Nothing is sent to it before."});
    } else if (link.phase == net::LinkPhase::Untrusted && t.problem == net::TrustProblem::KeyChanged && t.pinned &&
               t.presented) {
        n.kind = TrustBoxKind::Refused;
        n.title = "Refused: this server's key has changed";
        n.lines.push_back({t.address + " shows another certificate than the one pinned for it."});
        n.lines.push_back({"Pinned when it was first trusted:"});
        AddFingerprint(n.lines, *t.pinned);
        n.lines.push_back({"Shown now:"});
        AddFingerprint(n.lines, *t.presented);
        n.lines.push_back({"Nothing was sent to it. Someone may be between you and the server, or it was set up"});
        n.lines.push_back({"anew. Ask its operator; only if the new fingerprint is theirs, remove its line from"});
        n.lines.push_back({KnownServersShown() + " and try again."});
    } else if (link.phase == net::LinkPhase::Untrusted && t.problem == net::TrustProblem::CertificateRefused) {
        n.kind = TrustBoxKind::Refused;
        n.title = "Refused: the server's certificate is not valid";
        n.lines.push_back({t.address + ": " + t.detail + "."});
        // The CA file is named only when one is configured.
        if (!net::ConfiguredTls().caFile.empty()) {
            n.lines.push_back({"Checked against the certificates of " + net::ConfiguredTls().caFile + "."});
        }
        n.lines.push_back({"Nothing was sent to it."});
    }
    return n;
}

// With the box at x 90 and width 1100 its centre is 640, so Accept starts at 640 - 280 - 20 = 340
// and Change at 340 + 280 + 40 = 660; both sit 22 px above the box's bottom.
SDL_Rect TrustButton(TrustControl control) {
    const SDL_Rect box = TrustBox(DescribeTrust().lines.size());
    const int y = box.y + box.h - kTrustButtonH - 22;
    const int left = box.x + box.w / 2 - kTrustButtonW - kTrustButtonGap / 2;
    const int x = control == TrustControl::Accept ? left : left + kTrustButtonW + kTrustButtonGap;
    return SDL_Rect{x, y, kTrustButtonW, kTrustButtonH};
}

void DrawConnectionStatus() {
    if (!StatusScreen()) return;
    const TrustNotice t = DescribeTrust();
    // When the trust box shows, the connection notice stays empty, so no countdown redraw is
    // scheduled for it.
    const ConnectionNotice n = t.kind == TrustBoxKind::None ? DescribeConnection(platform::Ticks64()) : ConnectionNotice{};
    // A resting loop draws the countdown's next second and the box when it comes due.
    if (n.changesAt != 0) gfx::RedrawAt(static_cast<std::uint32_t>(n.changesAt));
    // Said once each time it changes: scripts that drive the window wait for it.
    static std::string shown;
    const std::string& title = t.kind == TrustBoxKind::None ? n.title : t.title;
    if (title != shown) {
        shown = title;
        if (!title.empty()) platform::Log(platform::kLogInfo, "connecting screen: %s", title.c_str());
    }
    if (t.kind != TrustBoxKind::None) {
        const SDL_Rect box = TrustBox(t.lines.size());
        // Shades the whole window behind the trust box, matching ConnectionScreensTake, which
        // swallows every click while it shows.
        gfx::FillRect(SDL_Rect{0, 0, gfx::kWindowWidth, gfx::kWindowHeight}, kPanelShade);
        const bool refused = t.kind == TrustBoxKind::Refused;
        DrawFrame(box, kPanelFill, refused ? kPanelError : kPanelRim, 16);
        const float cx = box.x + box.w / 2.0f;
        DrawTextCentred(t.title, kTitleSize, refused ? kPanelError : kPanelRim, cx, box.y + 38.0f);
        float y = box.y + 84.0f;
        for (const TrustLine& line : t.lines) {
            DrawTextCentred(line.text, line.fingerprint ? kFingerprintSize : kLineSize,
                            line.fingerprint ? kPanelRim : kPanelText, cx, y);
            y += kLineGap;
        }
        // The left button's label follows the kind: a refused server offers "Try again", a first
        // sight "Trust this server".
        DrawPanelButton(TrustButton(TrustControl::Accept), refused ? "Try again" : "Trust this server", !refused);
        DrawPanelButton(TrustButton(TrustControl::Change), "Change server", false);
        return;
    }
    if (n.title.empty()) return;
    // Only the trouble notice has a button, so it gets the larger box; the practice-room notice
    // uses kStartingBox.
    DrawBox(n.changeButton ? kTroubleBox : kStartingBox, n);
}

// Not gated by StatusScreen: the caller decides when this screen is drawn.
void DrawSignedInElsewhere() {
    ConnectionNotice n;
    n.title = kElsewhereTitle;
    n.lines = {"This account is now playing in another Korvane window or on another device.",
               "This window stays out of its way until you take the session back."};
    DrawBox(kElsewhereBox, n);
    DrawPanelButton(TakeBackButton(), "Take the session back", true);
}

SDL_Rect ChangeServerButton() {
    // 240 + 400 - 110 = 530 across and 36 + 262 - 58 = 240 down, 220 by 44, centred near the
    // trouble box's bottom.
    return SDL_Rect{kTroubleBox.x + kTroubleBox.w / 2 - 110, kTroubleBox.y + kTroubleBox.h - 58, 220, 44};
}

SDL_Rect TakeBackButton() {
    // 200 + 440 - 150 = 490 across and 220 + 230 - 72 = 378 down, 300 by 48.
    return SDL_Rect{kElsewhereBox.x + kElsewhereBox.w / 2 - 150, kElsewhereBox.y + kElsewhereBox.h - 72, 300, 48};
}

bool ConnectionScreensTake(const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return false;
    const int x = event.button.x, y = event.button.y;
    // Presses and releases on a button are both consumed so neither falls through to what lies
    // under it, but only a left-button release acts.
    const bool release = event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT;
    // The take-back button answers only after loading has finished.
    if (core::Screen().CurrentState == core::kScreenSignedInElsewhere && Shell().LoadProgress.load() >= 1.0f &&
        Inside(TakeBackButton(), x, y)) {
        if (release) {
            core::ChangeScreen(core::kScreenConnecting);
            net::TakeSessionBack();
        }
        return true;
    }
    if (StatusScreen() && TrustShown()) {
        const bool accept = Inside(TrustButton(TrustControl::Accept), x, y);
        const bool change = Inside(TrustButton(TrustControl::Change), x, y);
        if (release && accept) {
            // The phase is read again at the click: AwaitingTrust pins the presented server, any
            // other phase is the refused box's "Try again", which asks for a new attempt.
            if (net::LinkNow().phase == net::LinkPhase::AwaitingTrust) {
                net::TrustPresentedServer();
            } else {
                net::RequestAttempt();
            }
        } else if (release && change) {
            OpenSettingsPanelAtServer(platform::FormatServerAddress(net::ConfiguredServer()));
        }
        // The box covers the screen: nothing under it takes a click.
        return true;
    }
    // TroubleShown is true only when DescribeConnection offered the button, so the button is never
    // live under the practice-room or empty notice.
    if (StatusScreen() && TroubleShown() && Inside(ChangeServerButton(), x, y)) {
        if (release) OpenSettingsPanelAtServer(platform::FormatServerAddress(net::ConfiguredServer()));
        return true;
    }
    return false;
}

}  // namespace shell
