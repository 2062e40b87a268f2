// The player's card actions on the table screen (state 21): the click dispatcher
// calls these with the hit Button's code and Sprite. The client never checks a play:
// it sends one request, empties the selection and waits for the server's events.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/packets_out.h"

namespace gfx {
struct Sprite;
}

namespace table {

// ---- Action codes of the table screen ----------------------------------------------
inline constexpr std::uint8_t kActTable = 16;          // the table image: discard one card or lay down a meld
inline constexpr std::uint8_t kActAvatar = 17;         // the two avatars: the default
inline constexpr std::uint8_t kActStock = 18;          // the stock pile: draw
inline constexpr std::uint8_t kActDiscardSeat0 = 19;   // a card of seat 0's discard pile (20, 21: seats 1, 2)
inline constexpr std::uint8_t kActMeldSeat0 = 22;      // a meld card of seat 0 (23, 24: seats 1, 2)
inline constexpr std::uint8_t kActResultPanel = 25;    // the round's result panel: close it
inline constexpr std::uint8_t kActRevealedHands = 26;  // the revealed hands: close them
inline constexpr std::uint8_t kActGroupCard = 30;      // a card of one of the local groups
inline constexpr std::uint8_t kActHandCard0 = 46;      // hand card 0 (up to 59: hand card 13)
inline constexpr std::uint8_t kActHandCardLast = 59;
inline constexpr std::uint8_t kActGroupButton = 64;    // '@': group the selection
inline constexpr std::uint8_t kActUngroupButton = 65;  // 'A': ungroup
inline constexpr std::uint8_t kActFightButton = 66;    // 'B': fight

// Where the group and ungroup buttons are drawn, and which group the ungroup button breaks up.
struct ActionState {
    float groupButtonX = 0.0f;       // group button (sprite 57) centre
    float groupButtonY = 0.0f;
    float ungroupButtonX = 0.0f;     // ungroup button (sprite 58) centre
    float ungroupButtonY = 0.0f;
    std::int32_t ungroupId = -1;     // groupId of the group whose card was clicked last
};
ActionState& Actions();

// Puts the action state back to its program-start values (tests, ResetClientState).
void ResetActions();

// Every request of the table (the plays, the reports, the deal's end, the resume
// acknowledgement) goes out through one sender, which the shell's wiring installs
// (net::SendPacket). Without one they go nowhere: a replay installs none, so its table
// asks nothing of anyone.
using Sender = bool (*)(const net::OutFrame& frame);
void SetSender(Sender sender);

// The action code of hand position i: 46 + i for the 14 positions the codes name;
// a position past them gets no action, so it can never pose as another button.
std::uint8_t HandCardAction(std::size_t position);

// True for the codes this file carries out on release.
bool IsTableAction(std::uint8_t code);

// The drop test, run at the start of every press and release: a dragged hand card
// released over another hand card asks the server to move it. True: consumed.
bool DropDraggedCard();

// A press on a hand card (codes 46 to 59): arms the drag of that card.
void PressHandCard(gfx::Sprite& s, std::int32_t x, std::int32_t y);

// The release action of a table code, with the hit Button's Sprite.
void RunTableAction(std::uint8_t code, gfx::Sprite& s);

}  // namespace table
