// The table's emojis: the chooser, the panel, the send button and the floaters that
// wobble at the sender's seat.
#pragma once

#include <cstdint>

#include "gfx/actions.h"
#include <vector>

namespace screens {

// ---- Action codes of the emoji buttons (table screen) -------------------------------
inline constexpr std::uint8_t kActEmojiChooser = gfx::Code(gfx::Action::EmojiChooser);
inline constexpr std::uint8_t kActEmojiSend = gfx::Code(gfx::Action::EmojiSend);
inline constexpr std::uint8_t kActEmoji0 = gfx::Code(gfx::Action::Emoji0);
inline constexpr std::uint8_t kActEmojiLast = gfx::Code(gfx::Action::EmojiLast);

inline constexpr std::uint8_t kMaxEmojiIndex = 6;      // 0..5 have pictures; 6 floats invisibly
inline constexpr std::size_t kMaxEmojiFloatersPerSeat = 5;   // one seat's floaters at once (each lives 2 s); more
                                                              // are dropped, so one seat cannot silence the others

// One emoji shown at a seat.
struct EmojiFloater {
    std::uint8_t emoji = 0;     // 0..6; the picture is sprite 100 + emoji
    std::uint8_t seat = 0;      // the seat that sent it
    std::uint32_t created = 0;  // tick at creation
    std::uint8_t dirX = 0;      // 1 while moving towards larger x
    std::uint8_t dirY = 0;      // 1 while moving towards larger y
    float baseX = 0.0f;         // the place it wobbles around
    float baseY = 0.0f;
    float x = 0.0f;             // current centre
    float y = 0.0f;
    float targetX = 0.0f;       // where it moves to now
    float targetY = 0.0f;
};

struct EmojiState {
    std::int32_t chosenEmoji = 3;            // what the send button sends; the chooser shows it
    bool panelOpen = false;                  // the six emojis are shown for choosing
    std::int32_t lastSentEmoji = -1;         // the emoji this client sent last (recognises its echo)
    std::vector<EmojiFloater> floaters;      // oldest first
};
EmojiState& Emojis();

// Puts the emoji state back to its program-start values (tests, ResetClientState).
void ResetEmojis();

// True for the emoji codes.
bool IsEmojiAction(std::uint8_t code);

// The release action of an emoji code.
void RunEmojiAction(std::uint8_t code);

void DrawEmojiButtons();    // the chooser and the send button; the table frame calls it after the plates
void DrawEmojiPanel();      // the open emoji panel; the table frame calls it before the notices
void DrawEmojiFloaters();   // every floater, and the expiry of the old ones; once per table frame

// A seat's emoji (packet F3/0A), on the main thread.
void AddEmojiFloater(std::uint8_t seat, std::uint8_t emoji);

}  // namespace screens
