// The home screen's two panels: the account profile and the merchant tool.
//
// Each is a background sprite (134, 142) with child sprites; a panel is shown by
// making its background and children visible and hidden the same way. The two are
// never open together. Their drawing is DrawProfilePanel / DrawMerchantPanel: an
// opaque panel with a close control at its top right. Escape and a click beside the
// open panel close it too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace net {
struct AccountProfile;
struct MerchantData;
struct HistoryEntry;
}  // namespace net

namespace screens {

struct PanelState {
    bool ProfilePanelOpen = false;   // sprite 134 and its children are shown
    bool AgentPanelOpen = false;     // sprite 142 and its children are shown
};
PanelState& Panels();

void OpenProfilePanel();    // shows the profile panel (the caller closes the other first)
void CloseProfilePanel();   // hides the profile panel
void OpenAgentPanel();      // shows the merchant panel
void CloseAgentPanel();     // hides the merchant panel

// Closes whichever panel is open (Escape, its close control, a click beside it); false
// when none was.
bool CloseOpenPanel();
// Whether a panel is open on the home screen and (x, y) lies off it: such a click only
// closes the panel.
bool IsBesideOpenPanel(float x, float y);

// Both panels closed (tests).
void ResetPanels();

// ---- What the panels show, without pixels ------------------------------------------------

struct PanelRow {
    std::string label;   // e.g. "eCoins:"
    std::string value;   // e.g. "12.500"; empty when the row shows a button instead
    friend bool operator==(const PanelRow&, const PanelRow&) = default;
};

// The profile panel's rows in order: four for the designated account; otherwise
// mobile, nickname, eCoins, Promo eCoins, user ID, referrer (empty without one), earned.
std::vector<PanelRow> ProfileRows(const net::AccountProfile& a);

// The merchant panel's value rows in order: the agent's eCoins, and for a master agent
// the server and bot counters.
std::vector<PanelRow> MerchantRows(const net::AccountProfile& a, const net::MerchantData& m);

// The merchant panel draws at most this many history lines (the server sends its last
// five); more would push the panel's buttons off the window.
inline constexpr std::size_t kHistoryLinesShown = 5;

// One line of the transfer history: "%05d   %05d   %s".
std::string HistoryLine(const net::HistoryEntry& e);

}  // namespace screens
