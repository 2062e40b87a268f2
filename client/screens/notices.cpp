// The notices overlay: the style table, the queue, the erase pass, the layout pass
// and the drawing of each row's backdrop and every live line.
#include "screens/notices.h"

#include <algorithm>

#include "account/account.h"
#include "core/screen.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "screens/packet_events.h"
#include "screens/utf8.h"
#include "wire/frame.h"
#include "wire/packets.h"
#include "table/table.h"

namespace screens {
namespace {

constexpr SDL_Color kGold{248, 211, 25, 220};    // most styles
constexpr SDL_Color kSand{240, 205, 156, 220};   // styles 1 and 3
constexpr SDL_Color kBackdrop{10, 10, 10, 200};  // the box behind each row's lines
constexpr double kLineSpacing = 1.2;             // line heights between the tops of two lines
constexpr double kTopRowOffset = 1.5;            // the top row starts h / 1.5 below the edge
constexpr double kBackdropMargin = 1.8;          // the box reaches w / 1.8 and h / 1.8 from a line's centre
constexpr double kBelowGap = 0.8;                // a centre row moved below a picture starts this many lines under it

struct StyleRow {
    std::uint8_t style;
    NoticeStyle value;
};

constexpr StyleRow kStyles[] = {
    {0, {5000, 20, kGold, NoticeRow::Centre}},
    {1, {10000, 20, kSand, NoticeRow::Centre}},
    {2, {10000, 30, kGold, NoticeRow::Centre}},
    {3, {10000, 30, kSand, NoticeRow::Centre}},
    {5, {10000, 16, kGold, NoticeRow::Centre}},
    {6, {10000, 16, kGold, NoticeRow::Centre}},
    {7, {2000, 16, kGold, NoticeRow::Centre}},
    {8, {5000, 20, kGold, NoticeRow::Top}},
};

}  // namespace

NoticeQueue& Notices() {
    static NoticeQueue queue;
    return queue;
}

std::optional<NoticeStyle> NoticeStyleOf(std::uint8_t style) {
    for (const StyleRow& row : kStyles) {
        if (row.style == style) return row.value;
    }
    return std::nullopt;
}

void PushNotice(std::uint8_t kind, std::uint8_t style, const std::string& text) {
    auto& list = Notices().notices;
    if (list.size() >= kNoticeQueueMax) {
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kNoticeQueueMax + 1));
    }
    // Cut between characters: the line is drawn as UTF-8.
    list.push_back(Notice{kind, std::string(CutAtCharacter(text, kNoticeTextMax)), style, table::NowMs(), false,
                          core::Screen().CurrentState});
}

void DropNoticesShownOn(std::int32_t screen) {
    auto& list = Notices().notices;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Notice& n) { return n.pushedOn == screen; }),
               list.end());
}

void DropOwnNoticesShownOn(std::int32_t screen) {
    auto& list = Notices().notices;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Notice& n) { return n.kind == kOwnNoticeKind && n.pushedOn == screen; }),
               list.end());
}

void DropSignInNotices(std::int32_t entered) {
    const std::int32_t left = core::Screen().PreviousState;
    // The nickname screen's notices ("You need to set your nick name", a refusal) have
    // served once the account has its nickname and another screen follows.
    if (left == core::kScreenNickname && entered != core::kScreenNickname && !net::Account().nickname.empty()) {
        DropNoticesShownOn(core::kScreenNickname);
        return;
    }
    if (left != core::kScreenMobile && left != core::kScreenOtp) return;
    switch (entered) {
        case core::kScreenHome:
        case core::kScreenNickname:
        case core::kScreenTable:
        case core::kScreenWaiting:
            // Signed in: the number's and the code's notices have served.
            DropNoticesShownOn(core::kScreenMobile);
            DropNoticesShownOn(core::kScreenOtp);
            break;
        default: break;
    }
}

void EraseRemovedNotices() {
    auto& list = Notices().notices;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Notice& n) { return n.removed; }), list.end());
}

namespace {

// The bottom edge of a sprite as last drawn; nothing when it is not loaded.
std::optional<double> BottomOf(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr || s->height <= 0.0f) return std::nullopt;
    return s->centerY + s->height * s->scaleY * 0.5;
}

// The centre of the centre row's first line of height h. It stands just above the
// window's middle, except on the screens whose middle holds what the player needs:
// there it starts below it (the waiting picture and its title, the home screen's game
// buttons, the table's stock pile with the play banners around it).
double CentreRowStart(double h) {
    constexpr double kMiddle = gfx::kWindowHeight / 2;
    std::optional<double> below;
    switch (core::Screen().CurrentState) {
        case core::kScreenWaiting: below = BottomOf(gfx::kSpriteWaiting); break;
        case core::kScreenHome: below = BottomOf(gfx::kSpriteCreateGame); break;
        case core::kScreenTable:
            if (const gfx::Sprite* t = gfx::FindSprite(gfx::kSpriteCardTable)) {
                if (const gfx::Sprite* stock = gfx::FindSprite(gfx::kSpriteStockPile)) {
                    below = t->centerY + stock->height * stock->scaleY * 0.5;
                }
            }
            break;
        default: break;
    }
    return below ? *below + h * kBelowGap : kMiddle - h;
}

// Widens a row's backdrop by a line of w x h centred at (x, y).
void Widen(NoticeBox& box, double x, double y, double w, double h) {
    const float minX = static_cast<float>(x - w / kBackdropMargin);
    const float maxX = static_cast<float>(x + w / kBackdropMargin);
    const float minY = static_cast<float>(y - h / kBackdropMargin);
    const float maxY = static_cast<float>(y + h / kBackdropMargin);
    if (box.lines++ == 0) {
        box.minX = minX;
        box.maxX = maxX;
        box.minY = minY;
        box.maxY = maxY;
        return;
    }
    box.minX = std::min(box.minX, minX);
    box.maxX = std::max(box.maxX, maxX);
    box.minY = std::min(box.minY, minY);
    box.maxY = std::max(box.maxY, maxY);
}

void FillBox(const NoticeBox& box) {
    if (box.lines == 0) return;
    const SDL_Rect rect{static_cast<int>(box.minX), static_cast<int>(box.minY), static_cast<int>(box.maxX - box.minX),
                        static_cast<int>(box.maxY - box.minY)};
    gfx::FillRect(rect, kBackdrop);
}

}  // namespace

NoticeLayout LayOutNotices(std::uint64_t nowMs, const MeasureText& measure) {
    constexpr int kW = gfx::kWindowWidth;
    NoticeLayout layout;
    auto& list = Notices().notices;
    // By index: a measure that pushed a notice would move the elements.
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::optional<NoticeStyle> style = NoticeStyleOf(list[k].style);
        if (!style) continue;
        if (nowMs - list[k].created > style->lifetimeMs) {
            list[k].removed = true;
            continue;
        }
        gfx::RedrawAt(static_cast<std::uint32_t>(list[k].created + style->lifetimeMs + 1));
        const TextSize size = measure(k, list[k], *style);
        const double w = size.w;
        const double h = size.h;
        const bool top = style->row == NoticeRow::Top;
        NoticeBox& box = top ? layout.top : layout.centre;
        // Each row counts its own lines.
        const int row = box.lines;
        NoticeLine line;
        line.index = k;
        line.w = size.w;
        line.h = size.h;
        line.x = static_cast<float>(kW / 2);
        line.y = top ? static_cast<float>(row * h * kLineSpacing + h / kTopRowOffset)
                     : static_cast<float>(CentreRowStart(h) + row * h * kLineSpacing);
        Widen(box, line.x, line.y, w, h);
        layout.lines.push_back(line);
    }
    return layout;
}

void DrawNotices() {
    EraseRemovedNotices();
    std::vector<SDL_Texture*> textures;   // by line, in order; nullptr for an empty text
    const NoticeLayout layout =
        LayOutNotices(table::NowMs(), [&](std::size_t, const Notice& n, const NoticeStyle& s) {
            TextSize size;
            textures.push_back(gfx::RenderText(n.text.c_str(), s.fontSize, s.colour, size.w, size.h));
            return size;
        });
    if (layout.lines.empty()) return;
    FillBox(layout.top);
    FillBox(layout.centre);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        SDL_Texture* t = textures[i];
        if (t == nullptr) continue;
        const NoticeLine& line = layout.lines[i];
        const SDL_Rect dst{static_cast<int>(line.x - line.w * 0.5f), static_cast<int>(line.y - line.h * 0.5f),
                           line.w, line.h};
        SDL_SetTextureAlphaMod(t, 255);
        gfx::DrawOwnedTexture(t, dst);
    }
}

void ResetNotices() { Notices().notices.clear(); }

void OnNotice(const wire::FrameReader& f) {
    using namespace net::rx::notice;
    std::uint8_t kind = 0, style = 0;
    std::string text;
    if (!f.U8(kKind, kind) || !f.U8(kStyle, style)) return;
    // The text runs to its terminator or to the frame's end; no more than a notice holds is read.
    f.Text(kText, std::min(f.Length() - std::min(f.Length(), kText), kNoticeTextMax), text);
    PushNotice(kind, style, text);
}

}  // namespace screens
