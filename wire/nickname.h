// The one nickname rule, checked by the client before it sends a nickname and by the
// server before it stores one, and the one text that states it to the player.
//
// A nickname has 3 to 8 characters, each an ASCII letter, a digit, '_', '-' or '.'.
// The characters are those the server always took, so every nickname already stored
// still passes; the text says exactly that (letters with accents are not taken: the
// server's unique names compare letters a-z without regard to case, no others).
#pragma once

#include <cstddef>
#include <string_view>

namespace wire {

inline constexpr std::size_t kNicknameMinLength = 3;   // characters (each one byte)
inline constexpr std::size_t kNicknameMaxLength = 8;   // what the F1/08 field holds before its zero byte
inline constexpr char kNicknameRule[] = "A nickname has 3 to 8 letters a-z, digits, _ - or .";

// Whether c may stand in a nickname.
bool IsNicknameCharacter(char c);
// Whether the whole text is a nickname by the rule.
bool IsValidNickname(std::string_view text);

}  // namespace wire
