/*
 * Checks a nickname's length first, then each byte against ASCII letters, digits, '_', '-' and
 * '.'; any other byte fails.
 */
#include "wire/nickname.h"

namespace wire {

bool IsNicknameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool IsValidNickname(std::string_view text) {
    if (text.size() < kNicknameMinLength || text.size() > kNicknameMaxLength) return false;
    for (char c : text)
        if (!IsNicknameCharacter(c)) return false;
    return true;
}

}  // namespace wire
