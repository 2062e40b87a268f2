// Screen entry points whose real bodies come with the click dispatcher, the text
// fields, the home screen, the panels and the wheel. Until then each
// draws nothing beyond what DrawFrame already drew (the background) and each packet
// here changes nothing. Each function leaves this file when its body lands.
#include "screens/input.h"
#include "screens/packet_events.h"
#include "screens/screens.h"

namespace screens {

// -- the wheel gesture --
void SwipePress(std::int32_t, std::int32_t) {}
void SwipeMotion(std::int32_t, std::int32_t) {}
void SwipeRelease(std::int32_t, std::int32_t) {}

// -- packets of the picker and the wheel --
void OnTableTypeNames(const wire::FrameReader&) {}
void OnSpinResult(const wire::FrameReader&) {}

// -- home, picker, panels, wheel --
void DrawHomeTopBar() {}
void DrawHomeButtons() {}
void DrawProfilePanel() {}
void DrawMerchantPanel() {}
void DrawTablePicker() {}
void DrawSpinWheel() {}

}  // namespace screens
