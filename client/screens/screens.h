// The drawing of the screens that have more than fields and close buttons.
// DrawFrame calls these from its per-state switch.
#pragma once

#include <cstdint>

namespace gfx {
struct Sprite;
}

namespace screens {

// What a folder above the screens adds to them (the replays list, installed by the
// shell at start-up): a draw call made with home's buttons, and an action runner that
// the click dispatch asks about every code no menu of its own knows (true = handled).
using HomeExtraDrawFn = void (*)();
using ExtraActionFn = bool (*)(std::uint8_t code, gfx::Sprite& sprite);
struct HomeExtensions {
    HomeExtraDrawFn draw = nullptr;     // drawn with home's buttons
    ExtraActionFn action = nullptr;     // asked about codes the menus do not know
};
void SetHomeExtras(HomeExtraDrawFn draw, ExtraActionFn action);
const HomeExtensions& HomeExtras();

void DrawHomeTopBar();      // home: balances, name, top buttons
void DrawHomeButtons();     // home: create / join and the side buttons
void DrawProfilePanel();    // home: the profile panel, while open
void DrawMerchantPanel();   // home: the agent panel, while open
void DrawTablePicker();     // the table-type picker
void DrawSpinWheel();       // the prize wheel

}  // namespace screens
