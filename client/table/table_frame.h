// The card table screen (state 21): seats, piles, melds, the hand and its overlays.
#pragma once

namespace table {

// What the screens above draw inside the table's frame, each at its fixed place;
// a null layer draws nothing.
struct TableOverlays {
    void (*emojiButtons)() = nullptr;   // after the plates, before the timers
    void (*onTop)() = nullptr;          // after the banners: emoji floaters and panel, then the notices
    bool playerButtons = true;          // the fight, group and ungroup buttons; a replay, where they
                                        // would do nothing, draws none
};

// Draws one frame of the table, its own background first and the overlays last.
void DrawTableFrame(const TableOverlays& overlays);

}  // namespace table
