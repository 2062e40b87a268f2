#include "screens/text_field.h"

#include "core/screen.h"

namespace screens {
namespace {

// A screen with a text field opens with its first field emptied and focused.
bool FocusFirstField(std::int32_t screen) {
    TextField* field = FirstFieldOf(screen);
    if (field == nullptr) return false;
    field->text.clear();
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

void FreeTextFields() {
    Fields().TextFields.clear();
    Fields().FocusedFieldId = 0;
}

void InstallFieldFocus() { core::SetScreenEnterHook(&FocusFirstField); }

}  // namespace screens
