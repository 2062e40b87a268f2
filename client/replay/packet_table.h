// The replay's own packet table: the frames a recording keeps and a replay plays, each
// with the handler that shows it.
//
// The recorder keeps a frame only when this table lists it (replay/privacy.cpp), and
// playback runs a frame only through this table: a file may hold any bytes, but a frame
// the table does not list does nothing. Every handler listed belongs to the table (its
// model, its animations and sounds) or to the table screen's overlays (notices, emoji
// floaters). The live client's packet table (shell/dispatch.cpp) is never used, so no
// file can reach the handlers of the token, the sign-in, the account, the wallet or the
// screens; the table's own requests go out through a sender that a replay never
// installs (table::SetSender), so nothing is sent either.
#pragma once

#include <cstddef>
#include <cstdint>

#include "replay/format.h"
#include "wire/packets.h"

namespace wire {
class FrameReader;
}

namespace replay {

struct ShownPacket {
    std::uint8_t opcode = 0;
    std::uint8_t sub = 0;
    const net::PacketRule* rule = nullptr;             // what the handler reads, checked first
    void (*show)(const wire::FrameReader&) = nullptr;   // the table's or its overlays' handler
};

// Whether the table lists the frame's packet.
bool IsShown(const FrameCode& code);

// Runs one recorded frame through the table: nothing for a packet it does not list, or
// for a frame its packet's rule refuses (too short, a seat of 3 or more). Main thread.
void ShowFrame(const std::uint8_t* frame, std::size_t length);

}  // namespace replay
