// What a recording may keep: what the table shows, and nothing that belongs to the
// account. Used by the recorder only.
#pragma once

#include <cstdint>

#include "replay/format.h"

namespace replay {

// Whether a frame received while the client shows screen `screen` goes into the file:
// a packet of the replay's packet table (replay/packet_table.h), a notice only while
// the table or its waiting screen is up. The token, the one-time code prompt, the
// sign-in result, the profile, the wallet, the merchant counters and history are
// never listed, so they never reach a file.
bool IsKept(const FrameCode& code, std::int32_t screen);

}  // namespace replay
