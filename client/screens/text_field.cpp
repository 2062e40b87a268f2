#include "screens/text_field.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "core/screen.h"
#include "screens/money_ask.h"
#include "screens/notices.h"

namespace screens {
namespace {

// A screen with a text field opens with its first field emptied and focused. Sign-in's
// notices go once a signed-in screen is entered.
bool FocusFirstField(std::int32_t screen) {
    DropSignInNotices(screen);
    // A question about money belongs to the form it was asked on: gone with it.
    CancelMoneyAsk();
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

void FocusNextInput(bool backwards) {
    const std::int32_t current = core::Screen().CurrentState;
    std::vector<std::uint8_t> inputs;   // the form's inputs in focus order (buttons take no typing)
    for (const auto& f : Fields().TextFields) {
        if (f->screen == current && !f->isButton) inputs.push_back(f->focusId);
    }
    if (inputs.empty()) return;
    std::sort(inputs.begin(), inputs.end());
    const auto at = std::find(inputs.begin(), inputs.end(), Fields().FocusedFieldId);
    std::size_t i = at == inputs.end() ? 0 : static_cast<std::size_t>(at - inputs.begin());
    if (at != inputs.end()) i = backwards ? (i + inputs.size() - 1) % inputs.size() : (i + 1) % inputs.size();
    Fields().FocusedFieldId = inputs[i];
}

void FreeTextFields() {
    Fields().TextFields.clear();
    Fields().FocusedFieldId = 0;
}

void InstallFieldFocus() { core::SetScreenEnterHook(&FocusFirstField); }

}  // namespace screens
