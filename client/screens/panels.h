// The home screen's two panels: the account profile and the merchant tool.
//
// Each is a background sprite (134, 142) with child sprites; a panel is shown by
// making its background and children visible and hidden the same way. The two are
// never open together. Their drawing is DrawProfilePanel / DrawMerchantPanel.
#pragma once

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

// Both panels closed (tests).
void ResetPanels();

}  // namespace screens
