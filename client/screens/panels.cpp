// The profile and merchant panels of the home screen: their open flags and drawing.
#include "screens/panels.h"

#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "screens/screens.h"

namespace screens {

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

}  // namespace screens
