// What an end-to-end test needs to play: every frame the client's read loop
// dispatches passes through here first (a dispatch hook that then runs the real
// dispatcher), and the cards of the own hand are followed from the table plays,
// as the table drawing will once the deal's slides land.
//
// All of it is the test thread's: the hook runs as the test drains the inbox.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/card.h"

namespace playtest {

inline constexpr std::uint16_t kNobodyListens = 9;   // a loopback port with no server: attempts are refused

struct SeenFrame {
    std::uint8_t opcode = 0;
    std::uint8_t subCode = 0;
    std::vector<std::uint8_t> bytes;
    std::size_t connection = 0;   // how many reconnects had happened when it arrived
};

struct TableWatch {
    std::vector<SeenFrame> frames;       // every dispatched frame, in order
    std::size_t connection = 0;          // bumped by the test each time it drops the connection

    int ownSeat = -1;                    // from F2/06
    std::uint64_t deals = 0;             // F2/06 frames with the reset flag: a new deal or a replay
    std::vector<core::Card> hand;        // own cards: dealt, drawn, minus those played
    int stock = -1;                      // from F1/01
    int turnSeat = -1;                   // from F1/02
    std::uint32_t turnMs = 0;            // its duration; 0 between rounds
    std::uint64_t turns = 0;             // F1/02 frames seen
    int results = 0;                     // F2/08 frames seen
    std::vector<std::uint8_t> lastResult;   // the last F2/08
    std::vector<std::string> notices;    // every F2/00 text

    bool dropAtOwnTurn = false;          // lose the connection when the own turn next begins
    std::uint16_t serverPort = 0;        // the server's port while the client is kept away
    bool dropped = false;                // it was lost that way
    int droppedInTurnOf = -1;            // the seat whose turn it was (ours)
    int stockAtDrop = -1;                // stock then

    // Frames of one packet that arrived on connection `conn` (or on any when conn is npos).
    std::size_t Count(std::uint8_t opcode, std::uint8_t sub, std::size_t conn = SIZE_MAX) const;

};
TableWatch& Watch();

// The dispatch hook: records, follows the hand, then runs net::DispatchPacket; when
// asked, it then loses the connection at the start of the own turn, as a network
// failure would (on the network thread, like every connection change).
void WatchAndDispatch(std::uint8_t opcode, const std::uint8_t* frame, std::size_t length);

}  // namespace playtest
