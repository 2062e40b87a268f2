// The table-type picker (state 13): the names the server announced (F1/0A) and the
// row of slots that request a table of one type, each with its entry price and stake
// under it when the server told them.
#include <SDL.h>

#include <cstdio>
#include <optional>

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
constexpr std::int32_t kPriceTextSize = 18;   // point size of a slot's price line
constexpr SDL_Color kPriceColour{248, 211, 25, 255};
constexpr SDL_Color kPriceStrip{10, 10, 10, 200};
constexpr int kPriceGap = 12;                 // the price line stands this far below its slot
constexpr int kPricePad = 6;
constexpr std::size_t kPriceBytes = 48;

struct Caption {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    std::uint8_t key = 0;
    std::optional<TablePrice> price;
};

// The price line under a slot, on a dark strip, centred on the slot.
void DrawPrice(const TablePrice& price, const gfx::Sprite& slot) {
    int w = 0, h = 0;
    SDL_Texture* t = gfx::RenderText(PriceLine(price).c_str(), kPriceTextSize, kPriceColour, w, h);
    if (t == nullptr) return;
    const float y = slot.centerY + slot.height * slot.scaleY / 2 + kPriceGap + h / 2.0f;
    gfx::FillRect(SDL_Rect{static_cast<int>(slot.centerX) - w / 2 - kPricePad, static_cast<int>(y) - h / 2 - kPricePad / 2,
                           w + 2 * kPricePad, h + kPricePad},
                  kPriceStrip);
    gfx::DrawTextureCentered(t, slot.centerX, y, static_cast<float>(w), static_cast<float>(h));
}

}  // namespace

PickerState& Picker() {
    static PickerState state;
    return state;
}

void ResetPicker() { Picker() = PickerState{}; }

std::uint8_t PickerAction(std::uint8_t key) { return static_cast<std::uint8_t>(kActPickerFirst + key); }

std::vector<PickerEntry> ShownTableTypes() {
    std::vector<PickerEntry> shown;
    const auto& prices = Picker().TablePrices;
    for (const auto& [key, name] : Picker().TableTypeNames) {
        if (key > kPickerMaxKey || shown.size() == kPickerSlots) break;
        if (Picker().publicOnly && key < kPickerKeysPerMode) continue;
        const auto price = prices.find(key);
        shown.push_back({key, name, price == prices.end() ? std::nullopt : std::optional<TablePrice>(price->second)});
    }
    return shown;
}

std::string PriceLine(const TablePrice& price) {
    char text[kPriceBytes];
    std::snprintf(text, sizeof text, "Entry %u \xC2\xB7 Stake %u", price.entry, price.stake);
    return text;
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
        // The prices follow all the names; a frame without them leaves the type unpriced.
        const std::size_t price = PricesAt(count) + i * kPriceSize;
        TablePrice p;
        if (f.U32(price + kPriceEntry, p.entry) && f.U32(price + kPriceStake, p.stake)) {
            Picker().TablePrices[key] = p;
        } else {
            Picker().TablePrices.erase(key);
        }
    }
}

void DrawTablePicker() {
    const SDL_Color colour{kNameShade, kNameShade, kNameShade, core::Screen().PulseAlpha};
    const std::vector<PickerEntry> entries = ShownTableTypes();
    std::vector<Caption> captions;
    for (const PickerEntry& e : entries) {
        Caption c;
        c.key = e.key;
        c.price = e.price;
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
        if (s != nullptr && c.price) DrawPrice(*c.price, *s);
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
