// The player's card actions on the table screen (state 21): the click dispatcher
// calls these with the hit Button's code and Sprite. The client never checks a play:
// it sends one request, empties the selection and waits for the server's events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/actions.h"

#include "table/table.h"
#include "wire/packets_out.h"

namespace gfx {
struct Sprite;
}

namespace table {

// ---- Action codes of the table screen ----------------------------------------------
inline constexpr std::uint8_t kActTable = gfx::Code(gfx::Action::Table);
inline constexpr std::uint8_t kActAvatar = gfx::Code(gfx::Action::Avatar);
inline constexpr std::uint8_t kActStock = gfx::Code(gfx::Action::Stock);
inline constexpr std::uint8_t kActDiscardSeat0 = gfx::Code(gfx::Action::DiscardSeat0);
inline constexpr std::uint8_t kActMeldSeat0 = gfx::Code(gfx::Action::MeldSeat0);
inline constexpr std::uint8_t kActResultPanel = gfx::Code(gfx::Action::ResultPanel);
inline constexpr std::uint8_t kActRevealedHands = gfx::Code(gfx::Action::RevealedHands);
inline constexpr std::uint8_t kActGroupCard = gfx::Code(gfx::Action::GroupCard);
inline constexpr std::uint8_t kActHandCard0 = gfx::Code(gfx::Action::HandCard0);
inline constexpr std::uint8_t kActHandCardLast = gfx::Code(gfx::Action::HandCardLast);
inline constexpr std::uint8_t kActGroupButton = gfx::Code(gfx::Action::GroupButton);
inline constexpr std::uint8_t kActUngroupButton = gfx::Code(gfx::Action::UngroupButton);
inline constexpr std::uint8_t kActFightButton = gfx::Code(gfx::Action::FightButton);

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
// acknowledgement) goes out through the current table's sender; the shell's wiring
// gives the live table its own (net::SendPacket). Without one they go nowhere: a
// replay's table has none, so it asks nothing of anyone.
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

// The release action of a table code, with the hit Button's Sprite. Returns why the
// click was not used (the selection is kept), or "" when it was: the caller shows it.
std::string RunTableAction(std::uint8_t code, gfx::Sprite& s);

}  // namespace table
