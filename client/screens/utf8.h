// UTF-8 text of the forms: typed text is UTF-8 (SDL_TEXTINPUT), edited and cut a
// whole character at a time, so no field and no request ever ends inside one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screens {

// The longest start of text that has at most maxBytes bytes and does not end inside
// a character.
std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes);

// Appends the characters of input in order while the text stays within maxBytes
// (0 = no limit); a character that does not fit ends the append.
void AppendCharacters(std::string& text, std::string_view input, std::size_t maxBytes);

// Removes the last character (all of its bytes); nothing when text is empty.
void RemoveLastCharacter(std::string& text);

}  // namespace screens
