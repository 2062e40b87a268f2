// UTF-8 by character: a lead byte says how many bytes follow (10xxxxxx each). A stray
// continuation byte or a lead byte without its followers counts as one character of
// its own, so a broken sequence can always be removed and is never cut further.
#include "screens/utf8.h"

namespace screens {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// The bytes of the character that starts at text[at].
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size() || !IsContinuation(static_cast<unsigned char>(text[at + k]))) return 1;
    }
    return length;
}

}  // namespace

std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + CharacterLength(text, end);
        if (next > maxBytes) break;
        end = next;
    }
    return text.substr(0, end);
}

void AppendCharacters(std::string& text, std::string_view input, std::size_t maxBytes) {
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t length = CharacterLength(input, at);
        if (maxBytes != 0 && text.size() + length > maxBytes) return;
        text.append(input.substr(at, length));
        at += length;
    }
}

void RemoveLastCharacter(std::string& text) {
    if (text.empty()) return;
    // Walk back to the character's first byte, then check that it really spans the end.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
    if (start + CharacterLength(text, start) != text.size()) start = text.size() - 1;
    text.erase(start);
}

}  // namespace screens
