// The server's sound packets: what the table plays when the server says so.
#include "gfx/sound.h"
#include "table/events.h"
#include "wire/frame.h"
#include "wire/packets.h"

namespace table {

// A frame too short for the field plays nothing. Values from kWinFirst through kWinLast inclusive
// share the Win2 slot; any value outside the three cases is silent.
void OnSound(const wire::FrameReader& f) {
    using namespace net::rx::sound;
    std::uint8_t which = 0;
    if (!f.U8(kWhich, which)) return;
    if (which == kError) {
        gfx::PlaySound(gfx::SoundSlot::Error);
    } else if (which >= kWinFirst && which <= kWinLast) {
        gfx::PlaySound(gfx::SoundSlot::Win2);
    } else if (which == kLost) {
        gfx::PlaySound(gfx::SoundSlot::Lost);
    }
}

void OnResultSound(const wire::FrameReader& f) {
    using namespace net::rx::sound_and_screen;
    std::uint8_t mode = 0;
    if (!f.U8(kMode, mode)) return;
    if (mode == kLost) gfx::PlaySound(gfx::SoundSlot::Lost);
    // Both checks run independently, and any mode other than these three plays nothing.
    if (mode == kWin || mode == kWinThenNickname) gfx::PlaySound(gfx::SoundSlot::Win);
}

}  // namespace table
