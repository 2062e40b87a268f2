// What the home screen, the picker and the panels share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace screens {

// The designated account gets a reduced home screen and profile panel.
inline constexpr char kDesignatedMobile[] = "639000000417";
bool IsDesignatedAccount();

// ---- Table types (packet F1/0A) --------------------------------------------------------
// Key -> display name, ascending by key; names are at most the packet's 10 bytes and
// keys one byte, so the map holds at most 256 short names. Never cleared in a run.
// What sitting at a type of table costs, when the server tells it.
struct TablePrice {
    std::uint32_t entry = 0;   // eCoins a player needs to sit down
    std::uint32_t stake = 0;   // eCoins of one stake
    friend bool operator==(const TablePrice&, const TablePrice&) = default;
};

struct PickerState {
    std::map<std::uint8_t, std::string> TableTypeNames;
    std::map<std::uint8_t, TablePrice> TablePrices;   // by key, for the types whose prices came with their names
    bool publicOnly = false;   // opened from Join Game: only the public types (keys 5..9), which are joined
};
PickerState& Picker();

// The picker has five slots (sprites 75..79) and action codes for keys 0..9 only.
inline constexpr std::size_t kPickerSlots = 5;
inline constexpr std::uint8_t kPickerMaxKey = 9;

struct PickerEntry {
    std::uint8_t key = 0;
    std::string name;
    std::optional<TablePrice> price;   // none when the server sent the name alone
};

// A slot's price line, e.g. "Entry 50 · Stake 5".
std::string PriceLine(const TablePrice& price);
// What the picker shows: the first five entries in key order whose key has an action
// code (0..9), only the public ones (5..9) when opened from Join Game; the others are
// not shown.
std::vector<PickerEntry> ShownTableTypes();

// The slot action of a key ('P' + key).
std::uint8_t PickerAction(std::uint8_t key);

void ResetPicker();

}  // namespace screens
