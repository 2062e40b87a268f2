// The emoji chooser, panel and send button, and the emoji packet.
#include "screens/emojis.h"

#include <SDL.h>

#include <cmath>
#include <memory>

#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "screens/packet_events.h"
#include "table/model.h"
#include "wire/frame.h"

namespace screens {
namespace {

constexpr std::int32_t kTableState = core::kScreenTable;
constexpr std::uint8_t kButtonAlpha = 250;
constexpr double kSlotWidth = 1.2;                // panel slots are 1.2 emoji widths
constexpr float kSendRise = 4.0f;                 // the send button sits B.h / 4 above the chooser's centre
constexpr SDL_Color kPanelBackdrop{245, 245, 245, 200};

// The panel has sprites of its own (the floaters keep 100..105), so a floater's
// Button or expiry never touches a panel emoji, and the reverse.
void ShowPanel(bool visible) {
    for (std::int32_t i = 0; i < gfx::kEmojiCount; ++i) {
        if (gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteEmojiPanel + i)) s->visible = visible;
    }
    if (gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteEmojiPanelBackdrop)) s->visible = visible;
}

void BumpDrawOrder(gfx::Sprite* s) {
    if (s != nullptr) s->drawOrder += 1;
}

// The backdrop is a filled rectangle with no picture; a sprite of that size carries
// its Button, which swallows every click on the panel that hits no emoji.
gfx::Sprite* Backdrop(const SDL_Rect& box) {
    gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteEmojiPanelBackdrop);
    if (s == nullptr) s = gfx::RegisterSprite(gfx::kSpriteEmojiPanelBackdrop, std::make_unique<gfx::Sprite>());
    s->width = static_cast<float>(box.w);
    s->height = static_cast<float>(box.h);
    s->visible = true;
    return s;
}

}  // namespace

EmojiState& Emojis() {
    static EmojiState state;
    return state;
}

void ResetEmojis() {
    Emojis() = EmojiState{};
    ShowPanel(false);
}

bool IsEmojiAction(std::uint8_t code) { return code >= kActEmojiChooser && code <= kActEmojiLast; }

void RunEmojiAction(std::uint8_t code) {
    EmojiState& e = Emojis();
    if (code == kActEmojiChooser) {
        // While an emoji floats the chooser stays shut.
        if (!e.floaters.empty()) return;
        ShowPanel(true);
        e.panelOpen = true;
    } else if (code == kActEmojiSend) {
        if (e.panelOpen) return;
        net::SendPacket(net::BuildSendEmoji(static_cast<std::uint8_t>(e.chosenEmoji)));
        e.lastSentEmoji = e.chosenEmoji;
    } else if (code >= kActEmoji0 && code <= kActEmojiLast) {
        e.chosenEmoji = code - kActEmoji0;
        ShowPanel(false);
        e.panelOpen = false;
        table::Model().selection.clear();
    }
}

void DrawEmojiButtons() {
    const std::int32_t plateId = table::OwnPlateSprite();
    const gfx::Sprite* plate = gfx::FindSprite(plateId);
    const gfx::Sprite* small = gfx::FindSprite(gfx::kSpriteEmojiSmall);
    if (plate == nullptr || small == nullptr) return;
    const float plateW = plate->width * plate->scaleX;
    const float emojiW = small->width * small->scaleX;
    const std::int32_t chooserId = gfx::kSpriteEmojiSmall + Emojis().chosenEmoji;
    gfx::Sprite* chooser = gfx::DrawSprite(chooserId, plate->centerX + plateW / 2 + emojiW, plate->centerY,
                                           kTableState, gfx::kCursorHand, kActEmojiChooser, kButtonAlpha);
    BumpDrawOrder(chooser);
    const gfx::Sprite* send = gfx::FindSprite(gfx::kSpriteEmojiSend);
    if (chooser == nullptr || send == nullptr) return;
    const float bw = chooser->width * chooser->scaleX;
    const float bh = chooser->height * chooser->scaleY;
    const float uw = send->width * send->scaleX;
    BumpDrawOrder(gfx::DrawSprite(gfx::kSpriteEmojiSend, chooser->centerX + bw / 2 + uw, chooser->centerY - bh / kSendRise,
                                  kTableState, gfx::kCursorHand, kActEmojiSend, kButtonAlpha));
}

void DrawEmojiPanel() {
    const gfx::Sprite* first = gfx::FindSprite(gfx::kSpriteEmojiPanel);
    if (first == nullptr) return;
    const double ew = first->width * first->scaleX;
    const double eh = first->height * first->scaleY;
    const int halfW = gfx::kWindowWidth / 2;
    const int halfH = gfx::kWindowHeight / 2;
    const double row = ew * kSlotWidth * gfx::kEmojiCount * 0.5;
    const int x0 = static_cast<int>(std::trunc(halfW - row + ew * 0.5));
    const int left = static_cast<int>(std::trunc(x0 - ew));
    const int right = static_cast<int>(std::trunc(row + halfW + ew * 0.5));
    const int top = static_cast<int>(std::trunc(halfH - eh));
    const int bottom = static_cast<int>(std::trunc(eh + halfH));
    const SDL_Rect box{left, top, right - left, bottom - top};
    Backdrop(box);
    gfx::FillRect(box, kPanelBackdrop);
    // Everything drawn before the panel lies under it: the backdrop and then each emoji
    // take the next draw orders, so the occlusion test sends no click through the panel.
    gfx::MarkDrawnOnTop(gfx::DrawSprite(gfx::kSpriteEmojiPanelBackdrop, box.x + box.w * 0.5f, box.y + box.h * 0.5f,
                                        kTableState, gfx::kCursorArrow, gfx::kActionSwallow, kButtonAlpha));
    for (std::int32_t i = 0; i < gfx::kEmojiCount; ++i) {
        gfx::MarkDrawnOnTop(gfx::DrawSprite(gfx::kSpriteEmojiPanel + i, static_cast<float>(x0 + i * ew * kSlotWidth),
                                            static_cast<float>(halfH), kTableState, gfx::kCursorHand,
                                            static_cast<std::uint8_t>(kActEmoji0 + i), kButtonAlpha));
    }
}

void OnEmoji(const wire::FrameReader& f) {
    using namespace net::rx::emoji;
    std::uint8_t seat = 0, index = 0;
    if (!f.U8(kSeat, seat) || !f.U8(kIndex, index)) return;
    AddEmojiFloater(seat, index);
}

}  // namespace screens
