// The text fields: the eighteen records with their places, their drawing with the
// caret and placeholder, and typing into the focused one.
//
//   kFieldRows        every field in list order, with its box, focus, limit and place
//   CreateTextFields  builds the list (start-up), placing each below the one it names
//   DrawField         box, then caption / text and caret, then the placeholder
//   EditField         append the typed characters, or remove one (Backspace)
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "screens/text_field.h"
#include "screens/utf8.h"

namespace screens {
namespace {

constexpr std::int32_t kNoRef = -1;
constexpr int kTextInset = 20;                 // typed text starts this far right of the box's left edge
constexpr std::uint32_t kCaretOnMs = 500;      // the caret shows for the first half of each cycle
constexpr std::uint32_t kCaretCycleMs = 1000;  // one blink cycle
constexpr char kCaretOn[] = "|";
constexpr char kCaretOff[] = " ";
// The fields that once had no limit: ample for any number the server takes, and a
// bound on what is drawn every frame.
constexpr std::int32_t kNumberFieldMax = 16;
// Why typing was refused, shown beside the field.
constexpr std::int32_t kHintSize = 16;
constexpr SDL_Color kHintColour{255, 170, 120, 255};
constexpr SDL_Color kHintStrip{10, 10, 10, 200};
constexpr int kHintGap = 18;                  // between the box and the hint's text
constexpr int kHintPad = 5;
constexpr std::size_t kHintBytes = 64;
constexpr char kDigitsOnly[] = "Digits only.";

enum class Place {
    First,         // the screen's first field: two box heights from the top
    ButtonBelow,   // below the named field: half its height and two thirds of the own box further down
    SecondBelow,   // a second input: one and a half of the named field's heights further down
};

// What an input field holds (its hints say "characters" or "digits").
enum class Takes : std::uint8_t {
    Text,
    Number,   // a number, checked when sent
    Digits,   // a code of digits: anything else typed is refused as it is typed
};

struct FieldRow {
    std::int32_t screen;
    const char* label;
    bool isButton;
    std::uint8_t focusId;
    std::int32_t maxLength;
    Place place;
    std::int32_t ref;   // list index of the field this one is placed below
    Takes takes = Takes::Text;
};

// List order: lookups by screen take the first match in this order.
constexpr FieldRow kFieldRows[] = {
    {core::kScreenMobile, "Mobile Number", false, 0, 12, Place::First, kNoRef, Takes::Number},                 // 0
    {core::kScreenMobile, "Submit", true, 1, 0, Place::ButtonBelow, 0},                         // 1
    {core::kScreenOtp, "OTP Code", false, 0, 6, Place::First, kNoRef, Takes::Number},                          // 2
    {core::kScreenOtp, "Submit", true, 1, 0, Place::ButtonBelow, 2},                            // 3
    {core::kScreenFriendCode, "Friend Code", false, 0, 6, Place::First, kNoRef, Takes::Digits},                // 4
    {core::kScreenFriendCode, "Join", true, 1, 0, Place::ButtonBelow, 4},                       // 5
    {core::kScreenReferral, "Referral ID", false, 0, 5, Place::First, kNoRef, Takes::Digits},                  // 6
    {core::kScreenReferral, "Submit", true, 1, 0, Place::ButtonBelow, 6},                       // 7
    {core::kScreenAddECoins, "Agent User ID.", false, 0, kNumberFieldMax, Place::First, kNoRef, Takes::Number},              // 8
    {core::kScreenAddECoins, "Add eCoins", false, 1, kNumberFieldMax, Place::SecondBelow, 8, Takes::Number},                 // 9
    {core::kScreenCashOut, "E-Wallet Mobile No.", false, 0, 12, Place::First, kNoRef, Takes::Number},          // 10
    {core::kScreenCashOut, "eCoins to cash out", false, 1, kNumberFieldMax, Place::SecondBelow, 10, Takes::Number},          // 11
    {core::kScreenCashOut, "Cash Out", true, 2, 0, Place::ButtonBelow, 11},                     // 12
    {core::kScreenCashIn, "User ID", false, 0, 5, Place::First, kNoRef, Takes::Number},                        // 13
    {core::kScreenCashIn, "Cashin Amount", false, 1, kNumberFieldMax, Place::ButtonBelow, 13, Takes::Number},                // 14
    {core::kScreenCashIn, "Cash In", true, 2, 0, Place::ButtonBelow, 14},                       // 15
    {core::kScreenNickname, "Nick Name", false, 0, 8, Place::First, kNoRef},                    // 16
    {core::kScreenNickname, "Submit", true, 1, 0, Place::ButtonBelow, 16},                      // 17
};

std::int32_t CenterYOf(const FieldRow& row, float hs, const TextField* ref) {
    switch (row.place) {
        case Place::First: return static_cast<std::int32_t>(2.0f * hs);
        case Place::ButtonBelow:
            return static_cast<std::int32_t>(
                static_cast<float>(ref->centerY + ref->height / 2 + static_cast<double>(hs) / 1.5));
        case Place::SecondBelow: return ref->centerY + ref->height + ref->height / 2;
    }
    return 0;
}

TTF_Font* FieldFont(const TextField& f) {
    const auto& fonts = gfx::Fonts();
    auto it = fonts.find(f.fontStyle * 16 + f.fontSize);
    return it == fonts.end() ? nullptr : it->second;
}

// Renders text in the field's colour; draws it at left (or centred on the box when
// centred is set) and vertically centred on the box.
void DrawFieldText(const TextField& f, TTF_Font* font, const std::string& text, bool centred) {
    if (font == nullptr || text.empty()) return;
    // Typed text is UTF-8: drawn as its characters, not one glyph per byte. Rendered
    // through the text cache, so a text that stays the same is known from frame to frame.
    int w = 0, h = 0;
    SDL_Texture* texture = gfx::RenderText(text.c_str(), f.fontStyle * 16 + f.fontSize, f.color, w, h);
    if (texture == nullptr) return;
    SDL_Rect dst;
    dst.x = centred ? f.centerX - w / 2 : static_cast<int>(f.centerX - f.width * 0.5f) + kTextInset;
    dst.y = static_cast<int>(f.centerY - h * 0.5f);
    dst.w = w;
    dst.h = h;
    gfx::DrawOwnedTexture(texture, dst);
}

// The caret for this moment of the blink cycle; restarts the cycle when it has run out.
const char* Caret(TextField& f) {
    const std::uint32_t d = platform::TicksMs() - f.blinkStart;
    if (d < kCaretOnMs) {
        gfx::RedrawAt(f.blinkStart + kCaretOnMs);
        return kCaretOn;
    }
    if (d > kCaretOnMs && d <= kCaretCycleMs) {
        gfx::RedrawAt(f.blinkStart + kCaretCycleMs + 1);
        return kCaretOff;
    }
    f.blinkStart = platform::TicksMs();
    // The caret comes back on at the next frame.
    gfx::RedrawAt(f.blinkStart);
    return kCaretOff;
}

}  // namespace

void CreateTextFields() {
    auto& list = Fields().TextFields;
    list.clear();
    for (const FieldRow& row : kFieldRows) {
        auto f = std::make_unique<TextField>();
        f->screen = row.screen;
        f->label = row.label;
        f->isButton = row.isButton;
        f->focusId = row.focusId;
        f->maxLength = row.maxLength;
        f->numeric = row.takes != Takes::Text;
        f->digitsOnly = row.takes == Takes::Digits;
        gfx::Sprite* box = gfx::FindSprite(row.isButton ? gfx::kSpriteSubmitBox : gfx::kSpriteInputBox);
        const float ws = box ? box->width * box->scaleX : 0.0f;
        if (ws >= 1.0f) {
            const float hs = box->height * box->scaleY;
            f->background = box;
            f->width = static_cast<std::int32_t>(ws);
            f->height = static_cast<std::int32_t>(hs);
            f->centerX = gfx::kWindowWidth / 2;
            f->centerY = CenterYOf(row, hs, row.ref == kNoRef ? nullptr : list[row.ref].get());
            f->blinkStart = platform::TicksMs();
        }
        list.push_back(std::move(f));
    }
}

void DrawField(TextField& field, std::uint8_t alpha) {
    if (field.background == nullptr) return;
    SDL_Rect box;
    box.x = static_cast<int>(field.centerX - field.width * 0.5f);
    box.y = static_cast<int>(field.centerY - field.height * 0.5f);
    box.w = field.width;
    box.h = field.height;
    if (SDL_Texture* t = field.background->texture) {
        SDL_SetTextureAlphaMod(t, alpha);
        gfx::DrawTexture(t, nullptr, box);
    }
    TTF_Font* font = FieldFont(field);
    if (field.isButton) {
        DrawFieldText(field, font, field.label, true);
        return;
    }
    std::string shown = field.text;
    if (field.focusId == Fields().FocusedFieldId) shown += Caret(field);
    DrawFieldText(field, font, shown, false);
    // An empty text shows its placeholder, with the caret beside it when focused.
    if (field.text.empty()) DrawFieldText(field, font, field.label, true);
    // Why the last input was refused, beside the box on a dark strip.
    if (!field.hint.empty()) {
        int w = 0, h = 0;
        SDL_Texture* t = gfx::RenderText(field.hint.c_str(), kHintSize, kHintColour, w, h);
        if (t == nullptr) return;
        const int left = box.x + box.w + kHintGap;
        gfx::FillRect(SDL_Rect{left - kHintPad, field.centerY - h / 2 - kHintPad, w + 2 * kHintPad, h + 2 * kHintPad},
                      kHintStrip);
        gfx::DrawTextureCentered(t, left + w / 2.0f, static_cast<float>(field.centerY), static_cast<float>(w),
                                 static_cast<float>(h));
    }
}



void EditField(const char* text) {
    const std::int32_t current = core::Screen().CurrentState;
    for (auto& f : Fields().TextFields) {
        if (f->screen != current || f->focusId != Fields().FocusedFieldId || f->isButton) continue;
        if (text == nullptr) {
            RemoveLastCharacter(f->text);
            f->hint.clear();
            return;
        }
        // A code of digits takes its digits only; the rest is refused and the field says so.
        std::string typed = text;
        if (f->digitsOnly) {
            std::erase_if(typed, [](char c) { return c < '0' || c > '9'; });
            if (typed.size() != std::string_view(text).size()) {
                AppendCharacters(f->text, typed.c_str(), static_cast<std::size_t>(f->maxLength));
                f->hint = kDigitsOnly;
                return;
            }
        }
        // Whole characters while they fit: the text never passes its limit nor ends
        // inside a character. What did not fit is refused, and the field says why.
        const std::size_t before = f->text.size();
        AppendCharacters(f->text, typed.c_str(), static_cast<std::size_t>(f->maxLength));
        if (f->text.size() - before < typed.size()) {
            char why[kHintBytes];
            std::snprintf(why, sizeof why, f->numeric ? "At most %d digits." : "At most %d characters.",
                          static_cast<int>(f->maxLength));
            f->hint = why;
        } else {
            f->hint.clear();
        }
        return;
    }
}

void ClearFieldsOf(std::int32_t screen) {
    for (auto& f : Fields().TextFields) {
        if (f->screen != screen) continue;
        f->text.clear();
        f->hint.clear();
    }
}

}  // namespace screens
