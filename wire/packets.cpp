/*
 * Checks a received frame against its packet's rule in order: length, promised entries, seat
 * bytes, then finite floats; FiniteF32 also serves handlers that read a float only in some cases.
 */
#include "wire/packets.h"

#include <cmath>

#include "wire/frame.h"

namespace net {

bool Satisfies(const PacketRule& rule, const std::uint8_t* frame, std::size_t length) {
    if (frame == nullptr || length < rule.fixed) return false;
    if (rule.countAt != kNoField) {
        const auto at = static_cast<std::size_t>(rule.countAt);
        if (at >= length) return false;
        // A count that promises more entries than the frame holds makes the whole
        // list untrustworthy: none of it is read.
        const std::size_t entries = frame[at];
        // Dividing avoids overflowing entries times entrySize, and length is at least fixed here.
        // Fixed 14, length 20, entrySize 2 holds 3 entries, so a count of 4 fails.
        if (rule.entrySize != 0 && (length - rule.fixed) / rule.entrySize < entries) return false;
    }
    for (const int seatAt : rule.seatAt) {
        if (seatAt == kNoField) continue;
        const auto at = static_cast<std::size_t>(seatAt);
        if (at >= length || frame[at] >= kSeatLimit) return false;
    }
    for (const int finiteAt : rule.finiteAt) {
        float value = 0.0f;
        if (finiteAt != kNoField && !FiniteF32(frame, length, static_cast<std::size_t>(finiteAt), value)) return false;
    }
    return true;
}

bool FiniteF32(const std::uint8_t* frame, std::size_t length, std::size_t offset, float& out) {
    float value = 0.0f;
    // out is written only when the float is read and finite.
    if (frame == nullptr || !wire::FrameReader(frame, length).F32(offset, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace net
