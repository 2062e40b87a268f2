// The notices overlay: the style table, the queue, the erase pass, the layout pass
// and the drawing of each row's backdrop and every live line.
#include "screens/notices.h"

#include <algorithm>

#include "gfx/draw.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "screens/packet_events.h"
#include "screens/utf8.h"
#include "wire/frame.h"
#include "wire/packets.h"

namespace screens {
namespace {

constexpr SDL_Color kGold{248, 211, 25, 220};    // most styles
constexpr SDL_Color kSand{240, 205, 156, 220};   // styles 1 and 3
constexpr SDL_Color kBackdrop{10, 10, 10, 200};  // the box behind each row's lines
constexpr double kLineSpacing = 1.2;             // line heights between the tops of two lines
constexpr double kTopRowOffset = 1.5;            // the top row starts h / 1.5 below the edge
constexpr double kBackdropMargin = 1.8;          // the box reaches w / 1.8 and h / 1.8 from a line's centre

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
    list.push_back(Notice{kind, std::string(CutAtCharacter(text, kNoticeTextMax)), style, platform::TicksMs(), false});
}

void EraseRemovedNotices() {
    auto& list = Notices().notices;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Notice& n) { return n.removed; }), list.end());
}

namespace {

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
    constexpr int kH = gfx::kWindowHeight;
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
                     : static_cast<float>((kH / 2 - h) + row * h * kLineSpacing);
        Widen(box, line.x, line.y, w, h);
        layout.lines.push_back(line);
    }
    return layout;
}

void DrawNotices() {
    EraseRemovedNotices();
    std::vector<SDL_Texture*> textures;   // by line, in order; nullptr for an empty text
    const NoticeLayout layout =
        LayOutNotices(platform::TicksMs(), [&](std::size_t, const Notice& n, const NoticeStyle& s) {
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
