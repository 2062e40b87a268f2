// Emoji entry points whose bodies come with the table emojis. Until then the codes
// are recognised and do nothing, and a seat's emoji packet changes nothing.
#include "screens/emojis.h"

#include "screens/packet_events.h"

namespace screens {

bool IsEmojiAction(std::uint8_t code) { return code >= kActEmojiChooser && code <= kActEmojiLast; }
void RunEmojiAction(std::uint8_t) {}
void DrawEmojiButtons() {}
void DrawEmojiPanel() {}
void AddEmojiFloater(std::uint8_t, std::uint8_t) {}
void OnEmoji(const wire::FrameReader&) {}

}  // namespace screens
