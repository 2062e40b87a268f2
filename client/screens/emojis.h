// The table's emojis: the chooser, the panel, the send button and the floaters that
// rise at the sender's seat.
#pragma once

#include <cstdint>

namespace screens {

// ---- Action codes of the emoji buttons (table screen) -------------------------------
inline constexpr std::uint8_t kActEmojiChooser = 91;   // '[': open the emoji panel
inline constexpr std::uint8_t kActEmojiSend = 92;      // '\': send the chosen emoji
inline constexpr std::uint8_t kActEmoji0 = 93;         // ']': choose emoji 0 (up to 'b', 98: emoji 5)
inline constexpr std::uint8_t kActEmojiLast = 98;

// True for the emoji codes.
bool IsEmojiAction(std::uint8_t code);

// The release action of an emoji code.
void RunEmojiAction(std::uint8_t code);

void DrawEmojiButtons();   // the chooser and the send button; the table frame calls it after the plates
void DrawEmojiPanel();     // the open emoji panel; the table frame calls it before the notices

// A seat's emoji (packet F3/0A), on the network thread with NetLock held.
void AddEmojiFloater(std::uint8_t seat, std::uint8_t emoji);

}  // namespace screens
