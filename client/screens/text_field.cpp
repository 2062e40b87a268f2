#include "screens/text_field.h"

#include <SDL.h>
#include "core/screen.h"
#include "screens/notices.h"

namespace screens {
namespace {

// A screen with a text field opens with its first field emptied and focused. Sign-in's
// notices go once a signed-in screen is entered.
bool FocusFirstField(std::int32_t screen) {
    DropSignInNotices(screen);
    if (FirstFieldOf(screen) == nullptr) return false;
    // A form starts blank: every field, not only the first.
    ClearFieldsOf(screen);
    Fields().FocusedFieldId = 0;
    return true;
}

}  // namespace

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

void InstallFieldFocus() { core::SetScreenEnterHook(&FocusFirstField); }

}  // namespace screens
