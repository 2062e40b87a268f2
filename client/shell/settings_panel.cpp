// The settings panel.
//
//   layout     the gear's place per screen, the panel's rows
//   drawing    gear, panel, rows, the text of each control
//   input      clicks on the gear and the controls, keys and typing while open
#include "shell/settings_panel.h"

#include <SDL2_gfxPrimitives.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/sound.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "net/connection.h"
#include "platform/address.h"
#include "screens/text_field.h"
#include "shell/plain_ui.h"
#include "shell/settings.h"
#include "shell/window.h"
#include "table/model.h"

namespace shell {
namespace {

// ---- layout ---------------------------------------------------------------------------------

constexpr SDL_Point kHomeGear{40, 40};    // top left of the home screen, clear of its icons
constexpr SDL_Point kTableGear{40, 545};  // left of the own plate, between the clock and the hand
// SettingsPanelTakes hit-tests only this circle, so clicks on the teeth or the shade just outside
// it (the teeth reach 22 px) pass through to the screen.
constexpr int kGearRadius = 20;
constexpr int kGearTeeth = 8;

constexpr int kPanelW = 560;
constexpr int kPanelH = 500;
constexpr int kPanelX = (gfx::kWindowWidth - kPanelW) / 2;
constexpr int kPanelY = (gfx::kWindowHeight - kPanelH) / 2;
constexpr int kRowH = 56;
// Rows start 80 px below the panel top, clear of the title at kPanelY + 36. Row 5 (practice room)
// ends at kPanelY + 400, its message sits near +414, and Close starts at +440.
constexpr int kFirstRowY = kPanelY + 80;
constexpr int kLabelX = kPanelX + 40;
constexpr int kControlX = kPanelX + 220;
constexpr int kControlW = 300;
constexpr int kButtonH = 40;
constexpr int kSmallButtonW = 40;
// The - and + buttons pass the current volume plus or minus 10 to ChangeVolume as they are; at
// 100, + asks for 110.
constexpr int kVolumeStep = 10;
// The cap is checked per typed character in SettingsPanelTakes; text set by
// OpenSettingsPanelAtServer is taken at its full length.
constexpr std::size_t kMaxServerText = 80;   // a long host name and its port
constexpr char kPracticeRoomChoice[] = "Practice room on this computer";

constexpr SDL_Color kRim = kPanelRim;
constexpr SDL_Color kText = kPanelText;
constexpr SDL_Color kDim = kPanelDim;
constexpr SDL_Color kButtonOn = kPanelButtonOn;
constexpr SDL_Color kError = kPanelError;
constexpr SDL_Color kShade = kPanelShade;
constexpr int kTitleSize = 30;
constexpr int kLabelSize = kPanelLabelSize;

// Each row is 56 px apart but its controls are 40 px high, leaving 16 px between rows; row 2
// starts at kFirstRowY + 112.
SDL_Rect RowRect(int row, int x, int w) { return SDL_Rect{x, kFirstRowY + row * kRowH, w, kButtonH}; }

// ---- drawing --------------------------------------------------------------------------------

void DrawGearNow(SDL_Point c) {
    // Drawn in this order: a 24 px shade disc, eight teeth, the wheel, then the hole on top.
    SDL_Renderer* ren = gfx::Renderer();
    filledCircleRGBA(ren, c.x, c.y, kGearRadius + 4, kShade.r, kShade.g, kShade.b, kShade.a);
    // Teeth: small squares round the rim, then the wheel and its hole.
    for (int i = 0; i < kGearTeeth; ++i) {
        // Teeth are 45 degrees apart, centred 17 px from the middle (0.85 of 20), each 5 px in
        // radius; the wheel is 14 px and the hole 6 px.
        const double a = 2.0 * M_PI * i / kGearTeeth;
        const int tx = c.x + static_cast<int>(std::lround(std::cos(a) * kGearRadius * 0.85));
        const int ty = c.y + static_cast<int>(std::lround(std::sin(a) * kGearRadius * 0.85));
        filledCircleRGBA(ren, tx, ty, kGearRadius / 4, kRim.r, kRim.g, kRim.b, 255);
    }
    filledCircleRGBA(ren, c.x, c.y, kGearRadius * 7 / 10, kRim.r, kRim.g, kRim.b, 255);
    filledCircleRGBA(ren, c.x, c.y, kGearRadius * 3 / 10, 20, 30, 25, 255);
}

// The gear reaches past its shade only by its teeth.
constexpr int kGearReach = std::max(kGearRadius + 4, kGearRadius * 85 / 100 + 1 + kGearRadius / 4) + 1;

void DrawGear(SDL_Point c) {
    // kGearReach is max(24, 17 + 1 + 5) + 1 = 25, so the bounds are a 51 x 51 square round the
    // centre. The shape key is built from the centre, and the drawing is handed over as a lambda.
    const SDL_Rect bounds{c.x - kGearReach, c.y - kGearReach, 2 * kGearReach + 1, 2 * kGearReach + 1};
    gfx::DrawShape(bounds, ShapeKey("gear", {c.x, c.y}), [c] { DrawGearNow(c); });
}

void DrawPanel() {
    const SettingsPanelState& p = SettingsPanel();
    // The whole window is dimmed before the panel frame, so the screen under it stays visible but
    // shaded.
    gfx::FillRect(SDL_Rect{0, 0, gfx::kWindowWidth, gfx::kWindowHeight}, kShade);
    DrawFrame(SDL_Rect{kPanelX, kPanelY, kPanelW, kPanelH}, kPanelFill, kRim, 16);
    DrawTextCentred("Settings", kTitleSize, kRim, gfx::kWindowWidth / 2.0f, kPanelY + 36.0f);

    const auto label = [](int row, const char* text) {
        DrawTextLeft(text, kLabelSize, kText, kLabelX, kFirstRowY + row * kRowH + kButtonH / 2.0f);
    };
    // Volume: - [bar] +
    label(0, "Volume");
    DrawPanelButton(PanelControlRect(PanelControl::VolumeDown), "-", false);
    DrawPanelButton(PanelControlRect(PanelControl::VolumeUp), "+", false);
    const SDL_Rect bar = PanelControlRect(PanelControl::VolumeBar);
    DrawFrame(bar, SDL_Color{0, 0, 0, 200}, kRim, 6);
    SDL_Rect level = bar;
    // The bar is 204 px wide, so at 50% the filled part is 102 px. Muting keeps the level visible
    // but draws it in the dim colour.
    level.w = bar.w * gfx::VolumePercent() / gfx::kFullVolumePercent;
    if (level.w > 0) DrawFrame(level, gfx::IsMuted() ? kDim : kButtonOn, kRim, 6);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", gfx::VolumePercent());
    DrawTextCentred(percent, kLabelSize, kText, bar.x + bar.w / 2.0f, bar.y + bar.h / 2.0f);

    label(1, "Sound (M)");
    DrawPanelButton(PanelControlRect(PanelControl::Mute), SoundButtonText(),
                    gfx::HasAudioDevice() && !gfx::IsMuted());
    label(2, "Full screen (F11)");
    DrawPanelButton(PanelControlRect(PanelControl::Fullscreen), IsFullscreen() ? "On" : "Off", IsFullscreen());
    label(3, "Melds");
    // The meld choice is read from table::Prefs, not from the settings, so the button shows what
    // the table uses.
    const bool spread = table::Prefs().keepMeldsSpread;
    DrawPanelButton(PanelControlRect(PanelControl::KeepMeldsSpread), spread ? "Kept spread out" : "Fold after a moment", spread);

    label(4, "Server");
    const SDL_Rect server = PanelControlRect(PanelControl::Server);
    // While editing, the rim turns to the text colour and an underscore is appended as a cursor.
    DrawFrame(server, SDL_Color{0, 0, 0, 200}, p.editingServer ? kText : kRim, 6);
    std::string shown = p.editingServer ? p.serverText + "_" : p.serverText;
    DrawTextLeft(shown, kLabelSize, kText, server.x + 10, server.y + server.h / 2.0f);
    // The way back to the practice room, whatever was typed before.
    const bool atPractice = SavedSettings().server == platform::ServerAddress{};
    DrawPanelButton(PanelControlRect(PanelControl::PracticeRoom), kPracticeRoomChoice, atPractice);
    if (!p.message.empty()) {
        const SDL_Rect below = PanelControlRect(PanelControl::PracticeRoom);
        DrawTextLeft(p.message, 16, p.messageIsError ? kError : kDim, server.x, below.y + below.h + 14.0f);
    }
    DrawPanelButton(PanelControlRect(PanelControl::Close), "Close", false);
}

// ---- input ----------------------------------------------------------------------------------

std::string ServerText() { return platform::FormatServerAddress(SavedSettings().server); }

// Text input belongs to the panel while the address is edited, to the screen's fields after.
void GiveTypingBack() {
    // With no text field on the current screen, input is stopped, so no SDL_TEXTINPUT events
    // arrive with nowhere to go.
    if (screens::FirstFieldOf(core::Screen().CurrentState) != nullptr) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void CommitServer() {
    SettingsPanelState& p = SettingsPanel();
    p.editingServer = false;
    // ChangeServer returns false for text that does not parse; only then does the error branch
    // run.
    if (ChangeServer(p.serverText)) {
        p.messageIsError = false;
        // While connected, the live link is left alone and only the saved address changes.
        if (net::LinkNow().phase == net::LinkPhase::Connected) {
            p.message = "Saved: used from the next start";
        } else {
            // Not connected: the address is what the player is trying to fix, so it
            // is used at once.
            CurrentSettings().server = SavedSettings().server;
            net::UseServer(SavedSettings().server);
            p.message = "Saved: connecting to " + ServerText();
        }
    } else {
        p.message = "Not an address: [tls://]HOST[:PORT]";
        p.messageIsError = true;
    }
    // The field is always refilled from the saved address. After an error the typed text is
    // replaced by the last saved one; after success it shows the parsed form.
    p.serverText = ServerText();
    GiveTypingBack();
}

// Points the client at the practice room on this computer, as if its address were typed.
void ChoosePracticeRoom() {
    SettingsPanelState& p = SettingsPanel();
    // Going through CommitServer gives the practice room the same saving, message and reconnect as
    // a typed address.
    p.serverText = platform::FormatServerAddress(platform::ServerAddress{});
    CommitServer();
}

void ClickPanel(int x, int y) {
    SettingsPanelState& p = SettingsPanel();
    // Captured first, because the field's own click returns before any commit.
    const bool wasEditing = p.editingServer;
    // A click on the field starts editing and clears the message; a second click while editing
    // changes nothing.
    if (Inside(PanelControlRect(PanelControl::Server), x, y)) {
        if (!p.editingServer) {
            p.editingServer = true;
            p.message.clear();
            SDL_StartTextInput();
        }
        return;
    }
    // Any click off the field commits the typed address before the control's own action. So Close
    // finds editing already over, and the practice room overrides what was just committed.
    if (wasEditing) CommitServer();
    if (Inside(PanelControlRect(PanelControl::VolumeDown), x, y)) {
        ChangeVolume(gfx::VolumePercent() - kVolumeStep);
    } else if (Inside(PanelControlRect(PanelControl::VolumeUp), x, y)) {
        ChangeVolume(gfx::VolumePercent() + kVolumeStep);
    } else if (const SDL_Rect bar = PanelControlRect(PanelControl::VolumeBar); Inside(bar, x, y)) {
        // The bar is a slider: the click's place is the volume, in steps of 5.
        const int raw = (x - bar.x) * gfx::kFullVolumePercent / (bar.w - 1);
        // The click's offset is rounded to the nearest 5. On the 204 px bar, offset 101 gives raw
        // 10100 / 203 = 49, then (49 + 2) / 5 * 5 = 50; offset 203 gives 100.
        ChangeVolume((raw + 2) / 5 * 5);
    } else if (Inside(PanelControlRect(PanelControl::Mute), x, y)) {
        ChangeMute(!gfx::IsMuted());
    } else if (Inside(PanelControlRect(PanelControl::Fullscreen), x, y)) {
        ChangeFullscreen(!IsFullscreen());
    } else if (Inside(PanelControlRect(PanelControl::KeepMeldsSpread), x, y)) {
        ChangeKeepMeldsSpread(!table::Prefs().keepMeldsSpread);
    } else if (Inside(PanelControlRect(PanelControl::PracticeRoom), x, y)) {
        ChoosePracticeRoom();
    } else if (Inside(PanelControlRect(PanelControl::Close), x, y)) {
        CloseSettingsPanel();
    }
}

// Returns whether the panel keeps the key; false lets the main loop handle it.
bool KeyOnPanel(const SDL_KeyboardEvent& k) {
    SettingsPanelState& p = SettingsPanel();
    if (p.editingServer) {
        switch (k.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: CommitServer(); break;
            case SDLK_ESCAPE:
                // Escape while editing drops the typed text and brings back the saved address; the
                // panel stays open.
                p.editingServer = false;
                p.serverText = ServerText();
                GiveTypingBack();
                break;
            case SDLK_BACKSPACE:
                // Removes one byte; typed characters are single-byte ASCII.
                if (!p.serverText.empty()) p.serverText.pop_back();
                break;
            default: break;
        }
        return true;   // every key while typing belongs to the address (M and F11 too)
    }
    switch (k.keysym.sym) {
        case SDLK_ESCAPE: CloseSettingsPanel(); return true;
        case SDLK_F11:
        // Outside editing, M and F11 reach the main loop; every other key stops at the panel.
        case SDLK_m: return false;   // the main loop's own keys still work over the panel
        default: return true;
    }
}

}  // namespace

const char* SoundButtonText() {
    if (!gfx::HasAudioDevice()) return gfx::IsMuted() ? "No audio device (muted)" : "No audio device";
    return gfx::IsMuted() ? "Muted" : "On";
}

SettingsPanelState& SettingsPanel() {
    // One state shared by drawing, input and tests for the whole run.
    static SettingsPanelState state;
    return state;
}

void ResetSettingsPanel() { SettingsPanel() = SettingsPanelState{}; }

bool ScreenHasGear(std::int32_t state) { return state == core::kScreenHome || state == core::kScreenTable; }

// Every state other than the table gets the home position; the drawing and hit-test callers check
// ScreenHasGear first.
SDL_Point GearCentre(std::int32_t state) { return state == core::kScreenTable ? kTableGear : kHomeGear; }

SDL_Rect PanelControlRect(PanelControl control) {
    switch (control) {
        case PanelControl::VolumeDown: return RowRect(0, kControlX, kSmallButtonW);
        case PanelControl::VolumeBar:
            // The volume row is the 40 px - button, an 8 px gap, the 204 px bar, an 8 px gap, and
            // the 40 px + button, filling the 300 px control width.
            return RowRect(0, kControlX + kSmallButtonW + 8, kControlW - 2 * (kSmallButtonW + 8));
        case PanelControl::VolumeUp: return RowRect(0, kControlX + kControlW - kSmallButtonW, kSmallButtonW);
        case PanelControl::Mute: return RowRect(1, kControlX, kControlW);
        case PanelControl::Fullscreen: return RowRect(2, kControlX, kControlW);
        case PanelControl::KeepMeldsSpread: return RowRect(3, kControlX, kControlW);
        case PanelControl::Server: return RowRect(4, kControlX, kControlW);
        case PanelControl::PracticeRoom: return RowRect(5, kControlX, kControlW);
        case PanelControl::Close:
            // Close is 160 px wide, centred, 20 px above the panel's bottom edge.
            return SDL_Rect{gfx::kWindowWidth / 2 - 80, kPanelY + kPanelH - kButtonH - 20, 160, kButtonH};
    }
    // Reached only for a value outside the enum; an empty rect never matches a click.
    return SDL_Rect{};
}

void OpenSettingsPanel() {
    SettingsPanelState& p = SettingsPanel();
    // Opening starts from a fresh state, so earlier messages and unfinished edits are gone.
    p = SettingsPanelState{};
    p.open = true;
    p.serverText = ServerText();
    // The screen's fields do not take typing under the panel.
    SDL_StopTextInput();
}

void OpenSettingsPanelAtServer(const std::string& address) {
    // OpenSettingsPanel stops text input, so input is started again only after it returns.
    OpenSettingsPanel();
    SettingsPanelState& p = SettingsPanel();
    p.serverText = address;
    p.editingServer = true;
    SDL_StartTextInput();
}

void CloseSettingsPanel() {
    SettingsPanelState& p = SettingsPanel();
    // Closing an already closed panel does nothing, and typing is not handed back twice.
    if (!p.open) return;
    // Closing while editing saves the typed address rather than dropping it.
    if (p.editingServer) CommitServer();
    p.open = false;
    GiveTypingBack();
}

void KeepPanelTyping() {
    // Starts text input again only if something turned it off while the address is still being
    // typed.
    if (SettingsPanel().open && SettingsPanel().editingServer && !SDL_IsTextInputActive()) SDL_StartTextInput();
}

void DrawSettingsOverlay() {
    // The gear is hidden while the panel is open.
    if (SettingsPanel().open) {
        DrawPanel();
    } else if (ScreenHasGear(core::Screen().CurrentState)) {
        DrawGear(GearCentre(core::Screen().CurrentState));
    }
}

bool SettingsPanelTakes(const SDL_Event& event) {
    SettingsPanelState& p = SettingsPanel();
    const std::int32_t state = core::Screen().CurrentState;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int x = event.button.x, y = event.button.y;
            // While open, the panel takes presses and releases of every button; only a left
            // release acts, at the place where it was released.
            if (p.open) {
                if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) ClickPanel(x, y);
                return true;
            }
            if (!ScreenHasGear(state)) return false;
            const SDL_Point g = GearCentre(state);
            const int dx = x - g.x, dy = y - g.y;
            // Outside the 20 px radius the click is the screen's. For example, (55, 55) against
            // the home gear gives 225 + 225 = 450 > 400.
            if (dx * dx + dy * dy > kGearRadius * kGearRadius) return false;
            if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) OpenSettingsPanel();
            return true;
        }
        // Motion is taken only while open, so nothing under the panel reacts to hovering.
        case SDL_MOUSEMOTION: return p.open;
        case SDL_TEXTINPUT:
            if (!p.open) return false;
            // The length is checked before the loop and again per character, so a long pasted
            // chunk stops at 80.
            if (p.editingServer && p.serverText.size() < kMaxServerText) {
                for (const char* c = event.text.text; *c; ++c) {
                    // An address is printable ASCII: a name, a literal, brackets, a colon.
                    if (static_cast<unsigned char>(*c) > ' ' && static_cast<unsigned char>(*c) < 0x7F &&
                        p.serverText.size() < kMaxServerText) {
                        p.serverText.push_back(*c);
                    }
                }
            }
            // Text input is swallowed whenever the panel is open, even when the address is not
            // being edited.
            return true;
        case SDL_KEYDOWN: return p.open && KeyOnPanel(event.key);
        default: return false;
    }
}

}  // namespace shell
