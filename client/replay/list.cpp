// The Replays screen: its rows, their drawing and their actions.
//
// Drawn in the style of the other menus: dark boxes with a gold rim and gold captions,
// the close picture every screen has at its bottom right, and nothing over the logo of
// the background (the list and its page buttons stand above it).
#include "replay/list.h"
#include "platform/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "replay/folder.h"
#include "screens/actions.h"
#include "screens/notices.h"

namespace replay {
namespace {

// Sprites made at run time for the list's buttons (no picture files needed).
constexpr std::int32_t kSpriteOpenReplays = 2000;
constexpr std::int32_t kSpriteRowFirst = 2001;        // kRowsPerPage rows
constexpr std::int32_t kSpriteDeleteFirst = 2021;     // kRowsPerPage delete buttons
constexpr std::int32_t kSpritePageBack = 2041;
constexpr std::int32_t kSpritePageOn = 2042;
constexpr std::int32_t kSpriteClose = 2043;
constexpr std::int32_t kSpriteConfirmFirst = 2044;    // kRowsPerPage delete buttons asking again

constexpr float kW = static_cast<float>(gfx::kWindowWidth);
constexpr float kH = static_cast<float>(gfx::kWindowHeight);
constexpr int kRowW = 940, kRowH = 34, kDeleteW = 110, kSmallW = 60;
constexpr float kTitleY = 50.0f;
constexpr float kPagesY = 100.0f;                     // the page buttons and caption, under the title
constexpr float kFirstRowY = 144.0f;
constexpr float kRowStep = 40.0f;                     // ten rows end above the logo (kLogoTop)
constexpr float kPageButtonX = 220.0f;                // from the middle
constexpr int kOpenW = 180, kOpenH = 44;              // the home screen's Replays button
constexpr float kRowX = kW / 2 - kDeleteW / 2 - 8;
constexpr float kDeleteX = kRowX + kRowW / 2 + 8 + kDeleteW / 2;
constexpr int kTitleSize = 34, kRowTextSize = 18, kReasonSize = 16;
constexpr float kDateColumn = 0.0f, kTableColumn = 200.0f, kRoundsColumn = 420.0f, kNetColumn = 540.0f,
                kReasonColumn = 690.0f;   // from the row's text edge
constexpr std::int32_t kCursorHand = 11;
constexpr std::uint8_t kOpaque = 255;
constexpr std::uint8_t kCloseAlpha = 250;             // as every screen's close button
// The menus' colours: dark boxes with a gold rim, gold captions.
constexpr SDL_Color kGold = {248, 211, 25, 255};
constexpr SDL_Color kRowFill = {12, 18, 16, 225};
constexpr SDL_Color kButtonFill = {20, 60, 38, 240};
constexpr SDL_Color kDeleteFill = {96, 26, 22, 235};
constexpr SDL_Color kConfirmFill = {190, 50, 35, 250};
constexpr SDL_Color kNothing = {0, 0, 0, 0};
constexpr int kRimWidth = 2;
constexpr int kRowRadius = 8;
constexpr SDL_Color kText = {245, 245, 245, 255};
constexpr SDL_Color kWarn = {255, 180, 60, 255};
constexpr SDL_Color kDim = {170, 175, 190, 255};

ReplayLauncher g_launcher = nullptr;

// Whether (x, y) lies inside a box of w x h whose corners are rounded by radius r,
// shrunk by inset on every side (pixel centres).
bool InRoundedBox(int x, int y, int w, int h, int r, int inset) {
    const float px = x + 0.5f, py = y + 0.5f;
    const float left = static_cast<float>(inset), top = static_cast<float>(inset);
    const float right = static_cast<float>(w - inset), bottom = static_cast<float>(h - inset);
    if (px < left || px > right || py < top || py > bottom) return false;
    const float rr = static_cast<float>(std::max(0, r - inset));
    const float cx = std::clamp(px, left + rr, right - rr);
    const float cy = std::clamp(py, top + rr, bottom - rr);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rr * rr;
}

// A box of the menus as a sprite of its own, made once: rounded, filled, with a gold
// rim (a fill and rim of kNothing make a clear box, a hit area over a picture).
void EnsureBox(std::int32_t id, int w, int h, SDL_Color fill, SDL_Color rim = kNothing, int radius = kRowRadius) {
    if (gfx::FindSprite(id) != nullptr || gfx::Renderer() == nullptr) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return;
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            SDL_Color c = kNothing;
            if (InRoundedBox(x, y, w, h, radius, kRimWidth)) c = fill;
            else if (InRoundedBox(x, y, w, h, radius, 0)) c = rim;
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    SDL_UnlockSurface(s);
    auto sprite = std::make_unique<gfx::Sprite>();
    sprite->texture = SDL_CreateTextureFromSurface(gfx::Renderer(), s);
    SDL_FreeSurface(s);
    if (sprite->texture == nullptr) return;
    SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
    sprite->width = static_cast<float>(w);
    sprite->height = static_cast<float>(h);
    gfx::RegisterSprite(id, std::move(sprite));
}

void Text(const std::string& text, int size, SDL_Color colour, float cx, float cy) {
    gfx::DrawText(text, size, colour, cx, cy);
}

// Text whose left edge is at x.
void TextFrom(const std::string& text, int size, SDL_Color colour, float x, float cy) {
    gfx::DrawText(text, size, colour, x, cy, gfx::TextAlign::Left);
}

gfx::Sprite* Button(std::int32_t id, float x, float y, std::uint8_t action) {
    return gfx::DrawSprite(id, x, y, kScreenReplays, kCursorHand, action, kOpaque);
}

std::string DateOf(std::int64_t unix) {
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    localtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &tm);
    return out;
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Launch(const std::string& path) {
    if (g_launcher) {
        g_launcher(path);
        return;
    }
    platform::Log(platform::kLogError, "replay list: no player for %s", path.c_str());
}

// One row's texts from its text edge: a session's date, table, rounds and net; a file
// that does not play shows its name instead; what is wrong goes at the right.
void DrawRowTexts(const SessionSummary& s, float left, float y) {
    if (!s.read) {
        TextFrom(FileName(s.path), kRowTextSize, kDim, left + kDateColumn, y);
        TextFrom("reading...", kReasonSize, kDim, left + kReasonColumn, y);
        return;
    }
    if (!s.playable) {
        TextFrom(FileName(s.path), kRowTextSize, kDim, left + kDateColumn, y);
    } else {
        TextFrom(DateOf(s.startedAt), kRowTextSize, kText, left + kDateColumn, y);
        TextFrom(s.tableType.empty() ? "unknown table" : s.tableType, kRowTextSize, kText, left + kTableColumn, y);
        TextFrom(Counted(static_cast<std::size_t>(std::max(0, s.rounds)), "round", "rounds"), kRowTextSize, kText,
                 left + kRoundsColumn, y);
        char net[48];
        std::snprintf(net, sizeof net, "%+lld eCoins", static_cast<long long>(s.netECoins));
        TextFrom(net, kRowTextSize, s.netECoins < 0 ? kWarn : kText, left + kNetColumn, y);
    }
    if (!s.reason.empty()) TextFrom(s.reason, kReasonSize, kWarn, left + kReasonColumn, y);
}

// A row that cannot play says why, on the list's own notice line.
void Explain(const SessionSummary& s) {
    const std::string why = s.read ? s.reason : "still being read";
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, FileName(s.path) + ": " + why);
}

}  // namespace

ReplayList& List() {
    static ReplayList list;
    return list;
}

std::string ListCaption() {
    const ReplayList& list = List();
    const std::size_t pages = std::max<std::size_t>(1, (list.sessions.size() + kRowsPerPage - 1) / kRowsPerPage);
    return "page " + std::to_string(list.page + 1) + " of " + std::to_string(pages) + "  (" +
           Counted(list.sessions.size(), "session", "sessions") + ")";
}

void DrawReplaysButton() {
    // A pill like the home screen's other small buttons.
    EnsureBox(kSpriteOpenReplays, kOpenW, kOpenH, kRowFill, kGold, kOpenH / 2);
    // Under the logo, clear of its "CARD ROOM" line.
    const float y = kH - 36.0f;
    // The home screen's own state carries the button.
    if (gfx::DrawSprite(kSpriteOpenReplays, kW / 2, y, core::kScreenHome, kCursorHand, kActOpenReplays, kOpaque) ==
        nullptr) {
        return;
    }
    Text("Replays", 22, kGold, kW / 2, y);
}

namespace {

// The close button's rectangle: the close picture's size, at the menus' place.
SDL_Rect ListCloseRect() {
    const gfx::Sprite* picture = gfx::FindSprite(gfx::kSpriteCloseJoinMenu);
    // Without the picture (no assets) a small box at the same corner.
    const float w = picture ? picture->width * picture->scaleX : static_cast<float>(kSmallW);
    const float h = picture ? picture->height * picture->scaleY : static_cast<float>(kRowH);
    // Where every menu screen has its close button: bottom right.
    const float cx = kW - 0.75f * w, cy = kH - 1.2f * h;
    return SDL_Rect{static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2), static_cast<int>(w),
                    static_cast<int>(h)};
}

}  // namespace

void DrawReplayList() {
    CollectScanned();
    ReplayList& list = List();
    for (std::size_t i = 0; i < kRowsPerPage; ++i) {
        EnsureBox(kSpriteRowFirst + static_cast<std::int32_t>(i), kRowW, kRowH, kRowFill, kGold);
        EnsureBox(kSpriteDeleteFirst + static_cast<std::int32_t>(i), kDeleteW, kRowH, kDeleteFill, kGold);
        EnsureBox(kSpriteConfirmFirst + static_cast<std::int32_t>(i), kDeleteW, kRowH, kConfirmFill, kGold);
    }
    EnsureBox(kSpritePageBack, kSmallW, kRowH, kButtonFill, kGold, kRowH / 2);
    EnsureBox(kSpritePageOn, kSmallW, kRowH, kButtonFill, kGold, kRowH / 2);
    // The close button is the close picture of every other screen; its sprite here is the
    // clear box that carries its Button.
    const SDL_Rect close = ListCloseRect();
    EnsureBox(kSpriteClose, close.w, close.h, kNothing);

    Text("Replays", kTitleSize, kGold, kW / 2, kTitleY);
    if (Button(kSpriteClose, close.x + close.w / 2.0f, close.y + close.h / 2.0f, screens::kActClose) != nullptr) {
        if (const gfx::Sprite* picture = gfx::FindSprite(gfx::kSpriteCloseJoinMenu); picture && picture->texture) {
            gfx::DrawTexture(picture->texture, nullptr, close);
        }
    }
    if (list.sessions.empty()) {
        Text("No recorded sessions yet: every table you sit at is recorded here.", kRowTextSize, kText, kW / 2, kH / 2);
        return;
    }
    const std::size_t first = list.page * kRowsPerPage;
    for (std::size_t i = 0; i < kRowsPerPage && first + i < list.sessions.size(); ++i) {
        const SessionSummary& s = list.sessions[first + i];
        const float y = kFirstRowY + kRowStep * static_cast<float>(i);
        const std::int32_t row = static_cast<std::int32_t>(first + i);
        const std::int32_t slot = static_cast<std::int32_t>(i);
        if (gfx::Sprite* r = Button(kSpriteRowFirst + slot, kRowX, y, kActPlayReplay)) r->cardIndex = row;
        // The delete button asks once: pressed, it turns into the question, which deletes.
        const bool asking = list.confirmDelete == row;
        const std::int32_t deleteSprite = (asking ? kSpriteConfirmFirst : kSpriteDeleteFirst) + slot;
        if (gfx::Sprite* d = Button(deleteSprite, kDeleteX, y, kActDeleteReplay)) d->cardIndex = row;
        DrawRowTexts(s, kRowX - kRowW / 2.0f + 16.0f, y);
        Text(asking ? "Delete?" : "Delete", kRowTextSize, asking ? kText : kGold, kDeleteX, y);
    }
    // The pages: under the title, so nothing stands over the logo below the list.
    Text(ListCaption(), kRowTextSize, kText, kW / 2, kPagesY);
    if (gfx::Sprite* b = Button(kSpritePageBack, kW / 2 - kPageButtonX, kPagesY, kActReplaysPage)) {
        b->cardIndex = -1;
        Text("<", kRowTextSize + 4, kGold, b->centerX, b->centerY);
    }
    if (gfx::Sprite* n = Button(kSpritePageOn, kW / 2 + kPageButtonX, kPagesY, kActReplaysPage)) {
        n->cardIndex = +1;
        Text(">", kRowTextSize + 4, kGold, n->centerX, n->centerY);
    }
}

bool IsReplayAction(std::uint8_t code) {
    return code == kActOpenReplays || code == kActPlayReplay || code == kActDeleteReplay || code == kActReplaysPage;
}

void RunReplayAction(std::uint8_t code, gfx::Sprite& sprite) {
    ReplayList& list = List();
    const auto row = static_cast<std::size_t>(sprite.cardIndex);
    const bool onRow = sprite.cardIndex >= 0 && row < list.sessions.size();
    // Anything but the delete button asking again takes the question back.
    const bool confirming = code == kActDeleteReplay && onRow && list.confirmDelete == sprite.cardIndex;
    if (!confirming) list.confirmDelete = kNoRow;
    switch (code) {
        case kActOpenReplays:
            ScanReplays();
            core::ChangeScreen(kScreenReplays);
            return;
        case kActPlayReplay:
            if (!onRow) return;
            if (list.sessions[row].read && list.sessions[row].playable) Launch(list.sessions[row].path);
            else Explain(list.sessions[row]);
            return;
        case kActDeleteReplay:
            if (!onRow) return;
            if (!confirming) {
                list.confirmDelete = sprite.cardIndex;
                return;
            }
            list.confirmDelete = kNoRow;
            if (!DeleteSession(list.sessions[row].path)) return;
            list.sessions.erase(list.sessions.begin() + static_cast<std::ptrdiff_t>(row));
            // The rows move up: their Buttons are redrawn next frame.
            gfx::Buttons().clear();
            if (list.page * kRowsPerPage >= list.sessions.size() && list.page > 0) --list.page;
            return;
        case kActReplaysPage: {
            const std::size_t pages = (list.sessions.size() + kRowsPerPage - 1) / kRowsPerPage;
            if (sprite.cardIndex < 0 && list.page > 0) --list.page;
            if (sprite.cardIndex > 0 && list.page + 1 < pages) ++list.page;
            gfx::Buttons().clear();
            return;
        }
        default: return;
    }
}

void SetReplayLauncher(ReplayLauncher launcher) { g_launcher = launcher; }

void ResetReplayList() {
    ResetScan();
    List() = ReplayList{};
    g_launcher = nullptr;
}

}  // namespace replay
