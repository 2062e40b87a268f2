// The profile and merchant panels of the home screen: their open flags, the rows they
// show and their drawing.
//
//   state    open flags, shown and hidden with their child sprites
//   rows     the texts of each row, formatted
//   drawing  two columns measured from the panel and its first label
#include "screens/panels.h"

#include <SDL.h>

#include <cstdio>

#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "account/account.h"
#include "screens/actions.h"
#include "screens/home.h"
#include "screens/screens.h"
#include "core/screen.h"

namespace screens {
namespace {

constexpr float kHalfW = static_cast<float>(gfx::kWindowWidth / 2);
constexpr float kHalfH = static_cast<float>(gfx::kWindowHeight / 2);
constexpr std::uint8_t kPanelAlpha = 240;
constexpr std::uint8_t kOpaque = 255;       // the panels hide what lies under them
constexpr float kCloseInset = 0.75f;        // the close control sits this share of its size in from the corner
constexpr std::size_t kValueBufferSize = 100;

constexpr SDL_Color kTitleColour{5, 5, 5, 240};
constexpr SDL_Color kLabelColour{15, 15, 15, 240};
constexpr SDL_Color kValueColour{80, 80, 80, 240};
constexpr std::int32_t kTitleSize = 20;
constexpr std::int32_t kRowSize = 14;
constexpr float kValueInset = 20.0f;        // values start this many scaled pixels right of their column
constexpr float kEditButtonInset = 40.0f;   // the referral edit button's scaled distance from the value column
constexpr float kPictureShare = 1.5f;       // pictures sit their width / 1.5 in from the panel's left edge
constexpr float kProfileValueColumn = 1.5f; // the profile's values start 1.5 first-label widths from the labels
constexpr int kProfileRowsBeforeId = 4;     // mobile, nickname, eCoins, Promo eCoins
constexpr int kDesignatedRows = 4;

constexpr char kFormatBalance[] = "%0.3f";
constexpr char kFormatEarned[] = "%0.3f eCoins";
constexpr char kFormatServer[] = "Online:%d P:%d W:%d";
constexpr char kFormatBots[] = "Online:%d W:%d L:%d";
constexpr char kFormatHistory[] = "%05d   %05d   %s";

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[kValueBufferSize];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Balance(float v) { return Format(kFormatBalance, static_cast<double>(v)); }

int MeasureWidth(const std::string& s) { return gfx::MeasureText(s, kRowSize, kLabelColour).w; }

// The two columns of a panel, measured from its sprite and its first label's width.
struct Columns {
    float labelX = 0.0f;
    float valueX = 0.0f;
};

// A label on the row whose top is y; its height.
int DrawLabel(const Columns& c, const std::string& label, float y) {
    const int h = gfx::MeasureText(label, kRowSize, kLabelColour).h;
    gfx::DrawText(label, kRowSize, kLabelColour, c.labelX, y + h, gfx::TextAlign::Left);
    return h;
}
void DrawValue(const Columns& c, const std::string& value, float y) {
    const int h = gfx::MeasureText(value, kRowSize, kValueColour).h;
    gfx::DrawText(value, kRowSize, kValueColour, c.valueX + kValueInset * gfx::Sprites().GlobalScale, y + h,
                  gfx::TextAlign::Left);
}
// A label and its value on the row whose top is y; the label's height.
int DrawRow(const Columns& c, const PanelRow& row, float y) {
    const int lh = DrawLabel(c, row.label, y);
    if (!row.value.empty()) DrawValue(c, row.value, y);
    return lh;
}

float DrawnW(const gfx::Sprite* s) { return s ? s->width * s->scaleX : 0.0f; }
float DrawnH(const gfx::Sprite* s) { return s ? s->height * s->scaleY : 0.0f; }

// The panel background (opaque, catching the clicks that fall on it), its title and
// its close control at the top right corner; returns the top of the first row.
float DrawPanelFrame(std::int32_t id, std::int32_t closeId, const char* title) {
    gfx::Sprite* p =
        gfx::DrawSprite(id, kHalfW, kHalfH, core::kScreenHome, gfx::kCursorIBeam, gfx::kActionSwallow, kOpaque);
    gfx::MarkDrawnOnTop(p);
    const float top = p->centerY - DrawnH(p) / 2;
    const int th = gfx::MeasureText(title, kTitleSize, kTitleColour).h;
    gfx::DrawText(title, kTitleSize, kTitleColour, p->centerX, top + th);
    const gfx::Sprite* close = gfx::FindSprite(closeId);
    const float right = p->centerX + DrawnW(p) / 2;
    gfx::MarkDrawnOnTop(gfx::DrawSprite(closeId, right - kCloseInset * DrawnW(close),
                                        top + kCloseInset * DrawnH(close), core::kScreenHome, gfx::kCursorHand,
                                        kActClosePanel, kOpaque));
    return top + 2.0f * th;
}

float PanelLeft(const gfx::Sprite* p) { return p->centerX - DrawnW(p) / 2; }

}  // namespace

// ---- State ---------------------------------------------------------------------------------

PanelState& Panels() {
    static PanelState state;
    return state;
}

void OpenProfilePanel() {
    Panels().ProfilePanelOpen = true;
    gfx::SetVisibleWithChildren(gfx::kSpriteProfilePanel, true);
}

void CloseProfilePanel() {
    Panels().ProfilePanelOpen = false;
    gfx::SetVisibleWithChildren(gfx::kSpriteProfilePanel, false);
}

void OpenAgentPanel() {
    Panels().AgentPanelOpen = true;
    gfx::SetVisibleWithChildren(gfx::kSpriteAgentPanel, true);
}

void CloseAgentPanel() {
    Panels().AgentPanelOpen = false;
    gfx::SetVisibleWithChildren(gfx::kSpriteAgentPanel, false);
}

void ResetPanels() { Panels() = PanelState{}; }

bool CloseOpenPanel() {
    if (Panels().ProfilePanelOpen) {
        CloseProfilePanel();
        return true;
    }
    if (Panels().AgentPanelOpen) {
        CloseAgentPanel();
        return true;
    }
    return false;
}

bool IsBesideOpenPanel(float x, float y) {
    if (core::Screen().CurrentState != core::kScreenHome) return false;
    std::int32_t id = 0;
    if (Panels().ProfilePanelOpen) id = gfx::kSpriteProfilePanel;
    else if (Panels().AgentPanelOpen) id = gfx::kSpriteAgentPanel;
    else return false;
    const auto button = gfx::Buttons().find(id);
    // Not drawn yet: nothing to be beside.
    return button != gfx::Buttons().end() && !gfx::Contains(button->second, x, y);
}

// ---- Rows ----------------------------------------------------------------------------------

std::vector<PanelRow> ProfileRows(const net::AccountProfile& a) {
    std::vector<PanelRow> rows{{"Mobile No.:", a.mobile}, {"Nickname:", a.nickname}};
    if (a.mobile == kDesignatedMobile) {
        rows.push_back({"Tolm:", Balance(a.eCoins)});
        rows.push_back({"Jewels:", Balance(a.jewels)});
        return rows;
    }
    rows.push_back({"eCoins:", Balance(a.eCoins)});
    rows.push_back({"Promo eCoins:", Balance(a.promoECoins)});
    rows.push_back({"User ID:", Format("%d", a.userId)});
    rows.push_back({"Referred By:", a.referrerId != 0 ? Format("%d", static_cast<std::int32_t>(a.referrerId)) : ""});
    // The server counts every prize of the wheel here: not referral income, though it sits below it.
    rows.push_back({"Wheel winnings:", Format(kFormatEarned, static_cast<double>(a.earned))});
    return rows;
}

std::vector<PanelRow> MerchantRows(const net::AccountProfile& a, const net::MerchantData& m) {
    std::vector<PanelRow> rows{{"Agent eCoins:", Balance(a.agentECoins)}};
    if (a.masterAgentFlag) {
        const net::ServerCounters& c = m.counters;
        rows.push_back({"Server Info:", Format(kFormatServer, int{c.playersOnline}, int{c.playersPlaying},
                                               int{c.playersWaiting})});
        rows.push_back({"Bts Info:", Format(kFormatBots, int{c.botsOnline}, int{c.botWins}, int{c.botLosses})});
    }
    return rows;
}

std::string HistoryLine(const net::HistoryEntry& e) { return Format(kFormatHistory, e.first, e.second, e.text.c_str()); }

// ---- Drawing -------------------------------------------------------------------------------

void DrawProfilePanel() {
    if (!Panels().ProfilePanelOpen || gfx::FindSprite(gfx::kSpriteProfilePanel) == nullptr) return;
    const net::AccountProfile& a = net::Account();
    const float gs = gfx::Sprites().GlobalScale;
    float y = DrawPanelFrame(gfx::kSpriteProfilePanel, gfx::kSpriteCloseProfile, "Account Profile");
    const gfx::Sprite* p = gfx::FindSprite(gfx::kSpriteProfilePanel);

    const gfx::Sprite* user = gfx::FindSprite(gfx::kSpriteProfileUser);
    gfx::DrawSprite(gfx::kSpriteProfileUser, PanelLeft(p) + DrawnW(user) / kPictureShare, y + DrawnH(user) / 2, 0,
                    gfx::kCursorIBeam, gfx::kActionNone, kPanelAlpha);
    y += DrawnH(user);

    const std::vector<PanelRow> rows = ProfileRows(a);
    const float lw0 = static_cast<float>(MeasureWidth(rows[0].label));
    Columns c;
    c.labelX = PanelLeft(p) + lw0 / 3;
    c.valueX = c.labelX + kProfileValueColumn * lw0;
    auto advance = [&](int lh) { y += static_cast<float>(lh + lh / 2); };

    if (rows.size() == kDesignatedRows) {
        advance(DrawRow(c, rows[0], y));
        advance(DrawRow(c, rows[1], y));
        advance(DrawRow(c, rows[2], y));
        DrawRow(c, rows[3], y);
        return;
    }
    for (int i = 0; i < kProfileRowsBeforeId; ++i) advance(DrawRow(c, rows[i], y));
    const int idHeight = DrawRow(c, rows[kProfileRowsBeforeId], y);

    const gfx::Sprite* referral = gfx::FindSprite(gfx::kSpriteProfileReferral);
    float v = y + DrawnH(referral) / kPictureShare + static_cast<float>(idHeight);
    gfx::DrawSprite(gfx::kSpriteProfileReferral, PanelLeft(p) + DrawnW(referral) / kPictureShare,
                    v + DrawnH(referral) / 2, 0, gfx::kCursorIBeam, gfx::kActionNone, kPanelAlpha);
    v += DrawnH(referral);

    const PanelRow& referredBy = rows[kProfileRowsBeforeId + 1];
    const int lh = DrawRow(c, referredBy, v);
    if (referredBy.value.empty()) {
        // No referrer yet: the button that opens the referral entry.
        const gfx::Sprite* edit = gfx::FindSprite(gfx::kSpriteProfileEdit);
        gfx::MarkDrawnOnTop(gfx::DrawSprite(gfx::kSpriteProfileEdit, c.valueX + DrawnW(edit) / 2 + kEditButtonInset * gs,
                                            v + static_cast<float>(lh / 2), core::kScreenHome, gfx::kCursorHand,
                                            kActReferral, kPanelAlpha));
    }
    y = v + static_cast<float>(lh);
    DrawRow(c, rows[kProfileRowsBeforeId + 2], y);
}

void DrawMerchantPanel() {
    const net::AccountProfile& a = net::Account();
    if (!Panels().AgentPanelOpen || !(a.masterAgentFlag || a.agentFlag)) return;
    if (gfx::FindSprite(gfx::kSpriteAgentPanel) == nullptr) return;
    float y = DrawPanelFrame(gfx::kSpriteAgentPanel, gfx::kSpriteCloseMerchant, "Merchant Tool");
    const gfx::Sprite* p = gfx::FindSprite(gfx::kSpriteAgentPanel);

    const std::vector<PanelRow> rows = MerchantRows(a, net::Merchant());
    const float lw0 = static_cast<float>(MeasureWidth(rows[0].label));
    Columns c;
    c.labelX = PanelLeft(p) + lw0 / 3;
    c.valueX = c.labelX + lw0;

    int lh = DrawRow(c, rows[0], y);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        y += static_cast<float>(lh);
        lh = DrawRow(c, rows[i], y);
    }
    y += static_cast<float>(lh + lh / 2);
    int lineH = DrawLabel(c, "Last 5 History:", y);
    const std::vector<net::HistoryEntry>& history = net::Merchant().history;
    for (std::size_t i = 0; i < history.size() && i < kHistoryLinesShown; ++i) {
        y += static_cast<float>(lineH);
        lineH = DrawLabel(c, HistoryLine(history[i]), y);
    }
    y += static_cast<float>(lineH + lineH / 2);

    const gfx::Sprite* cashIn = gfx::FindSprite(gfx::kSpriteAgentCashIn);
    gfx::MarkDrawnOnTop(gfx::DrawSprite(gfx::kSpriteAgentCashIn, p->centerX, y + DrawnH(cashIn), core::kScreenHome,
                                        gfx::kCursorHand, kActAgentCashIn, kPanelAlpha));
    if (a.masterAgentFlag) {
        const gfx::Sprite* load = gfx::FindSprite(gfx::kSpriteAgentLoad);
        gfx::MarkDrawnOnTop(gfx::DrawSprite(gfx::kSpriteAgentLoad, p->centerX,
                                            y + 1.2f * DrawnH(cashIn) + DrawnH(load), core::kScreenHome,
                                            gfx::kCursorHand, kActAddECoins, kPanelAlpha));
    }
}

}  // namespace screens
