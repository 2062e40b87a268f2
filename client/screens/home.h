// What the home screen, the picker and the panels share.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace screens {

// The designated account gets a reduced home screen and profile panel.
inline constexpr char kDesignatedMobile[] = "639000000417";
bool IsDesignatedAccount();

// ---- Table types (packet F1/0A) --------------------------------------------------------
// Key -> display name, ascending by key; names are at most the packet's 10 bytes and
// keys one byte, so the map holds at most 256 short names. Never cleared in a run.
struct PickerState {
    std::map<std::uint8_t, std::string> TableTypeNames;
};
PickerState& Picker();

// The picker has five slots (sprites 75..79) and action codes for keys 0..9 only.
inline constexpr std::size_t kPickerSlots = 5;
inline constexpr std::uint8_t kPickerMaxKey = 9;

struct PickerEntry {
    std::uint8_t key = 0;
    std::string name;
};
// What the picker shows: the first five entries in key order whose key has an action
// code (0..9); the others are not shown.
std::vector<PickerEntry> ShownTableTypes();

// The slot action of a key ('P' + key).
std::uint8_t PickerAction(std::uint8_t key);

void ResetPicker();

}  // namespace screens
