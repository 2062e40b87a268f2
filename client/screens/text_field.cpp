#include "screens/text_field.h"

#include <SDL.h>

#include "core/screen.h"

namespace screens {

TextFieldState& Fields() {
    static TextFieldState state;
    return state;
}

TextField* FirstFieldOf(std::int32_t screen) {
    for (auto& f : Fields().TextFields) {
        if (f->screen == screen) return f.get();
    }
    return nullptr;
}

void KeepTypingTarget() {
    const std::int32_t current = core::Screen().CurrentState;
    if (FirstFieldOf(current) == nullptr) {
        SDL_StopTextInput();
        return;
    }
    bool named = false;
    for (auto& f : Fields().TextFields) {
        if (f->screen == current && f->focusId == Fields().FocusedFieldId) named = true;
    }
    if (!named) Fields().FocusedFieldId = 0;
    SDL_StartTextInput();
}

void FreeTextFields() {
    Fields().TextFields.clear();
    Fields().FocusedFieldId = 0;
}

}  // namespace screens
