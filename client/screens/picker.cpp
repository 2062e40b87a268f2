// The table-type picker (state 13): the names the server announced (F1/0A) and the
// row of slots that request a table of one type.
#include <SDL.h>

#include "gfx/draw.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "screens/actions.h"
#include "screens/home.h"
#include "screens/packet_events.h"
#include "screens/screens.h"
#include "core/screen.h"
#include "wire/frame.h"

namespace screens {
namespace {

constexpr float kW = static_cast<float>(gfx::kWindowWidth);
constexpr float kH = static_cast<float>(gfx::kWindowHeight);
constexpr float kHalfW = static_cast<float>(gfx::kWindowWidth / 2);
constexpr float kHalfH = static_cast<float>(gfx::kWindowHeight / 2);
constexpr std::int32_t kNameSize = 30;        // point size of a slot's caption
constexpr std::uint8_t kNameShade = 245;      // caption colour (alpha pulses)
constexpr std::uint8_t kCloseAlpha = 250;
constexpr std::uint8_t kSlotAlpha = 255;
constexpr float kSlotSpacing = 1.2f;          // slots stand 1.2 slot widths apart

struct Caption {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    std::uint8_t key = 0;
};

}  // namespace

PickerState& Picker() {
    static PickerState state;
    return state;
}

void ResetPicker() { Picker() = PickerState{}; }

std::uint8_t PickerAction(std::uint8_t key) { return static_cast<std::uint8_t>(kActPickerFirst + key); }

std::vector<PickerEntry> ShownTableTypes() {
    std::vector<PickerEntry> shown;
    for (const auto& [key, name] : Picker().TableTypeNames) {
        if (key > kPickerMaxKey || shown.size() == kPickerSlots) break;
        shown.push_back({key, name});
    }
    return shown;
}

void OnTableTypeNames(const wire::FrameReader& f) {
    using namespace net::rx::table_type_names;
    std::uint8_t count = 0;
    if (!f.U8(kCount, count)) return;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kEntries + i * kEntrySize;
        std::uint8_t key = 0;
        std::string name;
        if (!f.U8(at + kEntryKey, key) || !f.Text(at + kEntryName, kEntryNameWidth, name)) return;
        Picker().TableTypeNames[key] = name;
    }
}

void DrawTablePicker() {
    const SDL_Color colour{kNameShade, kNameShade, kNameShade, core::Screen().PulseAlpha};
    const std::vector<PickerEntry> entries = ShownTableTypes();
    std::vector<Caption> captions;
    for (const PickerEntry& e : entries) {
        Caption c;
        c.key = e.key;
        c.texture = gfx::RenderText(e.name.c_str(), kNameSize, colour, c.w, c.h);
        captions.push_back(c);
    }

    if (const gfx::Sprite* close = gfx::FindSprite(gfx::kSpriteClosePicker)) {
        const float w = close->width * close->scaleX;
        const float h = close->height * close->scaleY;
        gfx::DrawSprite(gfx::kSpriteClosePicker, kW - 0.75f * w, kH - 1.2f * h, core::kScreenTablePicker,
                        gfx::kCursorHand, kActClose, kCloseAlpha);
    }

    const gfx::Sprite* slot = gfx::FindSprite(gfx::kSpriteECoinSlots);
    const float sw = slot ? slot->width * slot->scaleX : 0.0f;
    const float n = static_cast<float>(captions.size());
    const float x0 = kHalfW - n * (kSlotSpacing * sw) / 2 + sw / 2;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Slot i is sprite 75 + i, the last five of the eCoins slot pictures.
        const std::int32_t id = gfx::kSpriteECoinSlots + static_cast<std::int32_t>(kPickerSlots + i);
        const std::uint8_t action = PickerAction(captions[i].key);
        const gfx::Sprite* s = gfx::DrawSprite(id, x0 + static_cast<float>(i) * sw * kSlotSpacing, kHalfH,
                                               core::kScreenTablePicker, gfx::kCursorHand, action, kSlotAlpha);
        // A Button keeps the code of its first draw, but a slot's type moves when the
        // list of types changes: the slot requests the type its caption names.
        auto button = gfx::Buttons().find(id);
        if (button != gfx::Buttons().end()) button->second.action = action;
        Caption& c = captions[i];
        if (c.texture == nullptr) continue;
        if (s != nullptr) {
            // The name stands above the slot's centre and ends at its centre line.
            const float dh = s->height * s->scaleY;
            SDL_SetTextureAlphaMod(c.texture, 255);
            const SDL_Rect dst{static_cast<int>(s->centerX - c.w), static_cast<int>(s->centerY - dh / 4 - c.h / 2.0f),
                               c.w, c.h};
            gfx::DrawOwnedTexture(c.texture, dst);
        } else {
            SDL_DestroyTexture(c.texture);
        }
    }
}

}  // namespace screens
