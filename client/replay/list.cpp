// The Replays screen: the scan and its cache, the summaries, the rows and actions.
#include "replay/list.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "wire/packets.h"
#include "platform/log.h"
#include "replay/recorder.h"
#include "screens/actions.h"
#include "wire/frame.h"

extern char** environ;

namespace replay {
namespace {

// Sprites made at run time for the list's buttons (no picture files needed).
constexpr std::int32_t kSpriteOpenReplays = 2000;
constexpr std::int32_t kSpriteRowFirst = 2001;        // kRowsPerPage rows
constexpr std::int32_t kSpriteDeleteFirst = 2021;     // kRowsPerPage delete buttons
constexpr std::int32_t kSpritePageBack = 2041;
constexpr std::int32_t kSpritePageOn = 2042;
constexpr std::int32_t kSpriteClose = 2043;

constexpr float kW = static_cast<float>(gfx::kWindowWidth);
constexpr float kH = static_cast<float>(gfx::kWindowHeight);
constexpr int kRowW = 940, kRowH = 46, kDeleteW = 110, kSmallW = 60;
constexpr float kFirstRowY = 130.0f;
constexpr float kRowStep = 54.0f;
constexpr float kRowX = kW / 2 - kDeleteW / 2 - 8;
constexpr float kDeleteX = kRowX + kRowW / 2 + 8 + kDeleteW / 2;
constexpr int kTitleSize = 34, kRowTextSize = 18;
constexpr std::int32_t kCursorHand = 11;
constexpr std::uint8_t kOpaque = 255;
constexpr SDL_Color kRowColour = {30, 40, 64, 220};
constexpr SDL_Color kDeleteColour = {120, 36, 36, 230};
constexpr SDL_Color kButtonColour = {39, 100, 200, 240};
constexpr SDL_Color kText = {245, 245, 245, 255};
constexpr SDL_Color kWarn = {255, 180, 60, 255};

ReplayLauncher g_launcher = nullptr;

std::map<std::string, SessionSummary>& Cache() {
    static std::map<std::string, SessionSummary> cache;
    return cache;
}

// A plain box as a sprite of its own, made once.
void EnsureBox(std::int32_t id, int w, int h, SDL_Color c) {
    if (gfx::FindSprite(id) != nullptr || gfx::Renderer() == nullptr) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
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
    int w = 0, h = 0;
    SDL_Texture* t = gfx::RenderText(text.c_str(), size, colour, w, h);
    gfx::DrawTextureCentered(t, cx, cy, static_cast<float>(w), static_cast<float>(h));
}

// Text whose left edge is at x.
void TextFrom(const std::string& text, int size, SDL_Color colour, float x, float cy) {
    int w = 0, h = 0;
    SDL_Texture* t = gfx::RenderText(text.c_str(), size, colour, w, h);
    gfx::DrawTextureCentered(t, x + w / 2.0f, cy, static_cast<float>(w), static_cast<float>(h));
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

void Launch(const std::string& path) {
    if (g_launcher) {
        g_launcher(path);
        return;
    }
    // A window of its own: playback drives the client's clock and table model, which
    // the running client still needs for its connection.
    char exe[] = "/proc/self/exe";
    char flag[] = "--replay";
    std::string file = path;
    char* argv[] = {exe, flag, file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, environ) != 0) {
        platform::Log(platform::kLogError, "replay: cannot start the player for %s", path.c_str());
    }
}

}  // namespace

ReplayList& List() {
    static ReplayList list;
    return list;
}

SessionSummary Summarise(const ReplayFile& file) {
    using namespace net;
    SessionSummary s;
    s.startedAt = file.header.startedAt;
    s.tableType = file.header.tableType;
    s.problem = file.message;
    bool haveFirst = false;
    std::uint32_t first = 0, last = 0;
    for (const RecordedFrame& f : file.frames) {
        const auto& b = f.bytes;
        if (b.size() <= wire::kShortSubCodeOffset || b[0] != wire::kShortMarker) continue;
        const std::uint8_t opcode = b[wire::kShortOpcodeOffset], sub = b[wire::kShortSubCodeOffset];
        if (opcode == op::kSignal && sub == rx::round_result::kSub) ++s.rounds;
        if (opcode == op::kLobby && sub == rx::seat_balance::kSub && b.size() >= rx::seat_balance::kRule.fixed &&
            b[rx::seat_balance::kSeat] == file.header.localSeat) {
            const std::size_t at = rx::seat_balance::kBalance;
            const std::uint32_t value = static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
                                        static_cast<std::uint32_t>(b[at + 3]) << 24;
            // A zero goes before a large balance so the plate's jump rule lets it
            // through; it is no balance of its own.
            if (value == 0) continue;
            last = value;
            if (!haveFirst) first = last;
            haveFirst = true;
        }
    }
    s.netECoins = static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first);
    return s;
}

void ScanReplays(const std::string& folderIn) {
    const std::string folder = folderIn.empty() ? ReplaysFolder() : folderIn;
    ReplayList& list = List();
    std::map<std::string, SessionSummary> seen;
    if (DIR* dir = opendir(folder.c_str())) {
        const std::string suffix = kReplaySuffix;
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string path = folder + "/" + name;
            struct stat st {};
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const auto it = Cache().find(path);
            if (it != Cache().end() && it->second.size == static_cast<std::uint64_t>(st.st_size) &&
                it->second.mtime == static_cast<std::int64_t>(st.st_mtime)) {
                seen[path] = it->second;
                continue;
            }
            SessionSummary s = Summarise(ReadReplayFile(path));
            ++list.parses;
            s.path = path;
            s.size = static_cast<std::uint64_t>(st.st_size);
            s.mtime = static_cast<std::int64_t>(st.st_mtime);
            seen[path] = s;
        }
        closedir(dir);
    }
    Cache() = seen;
    list.sessions.clear();
    for (const auto& [path, s] : seen) list.sessions.push_back(s);
    // Names begin with the UTC date: the newest first.
    std::sort(list.sessions.begin(), list.sessions.end(),
              [](const SessionSummary& a, const SessionSummary& b) { return a.path > b.path; });
    if (list.page * kRowsPerPage >= list.sessions.size()) list.page = 0;
}

void DrawReplaysButton() {
    EnsureBox(kSpriteOpenReplays, 180, 50, kButtonColour);
    // Under the logo, clear of its "CARD ROOM" line.
    const float y = kH - 36.0f;
    // The home screen's own state carries the button.
    if (gfx::DrawSprite(kSpriteOpenReplays, kW / 2, y, core::kScreenHome, kCursorHand, kActOpenReplays, kOpaque) ==
        nullptr) {
        return;
    }
    Text("Replays", 24, kText, kW / 2, y);
}

void DrawReplayList() {
    ReplayList& list = List();
    for (std::size_t i = 0; i < kRowsPerPage; ++i) {
        EnsureBox(kSpriteRowFirst + static_cast<std::int32_t>(i), kRowW, kRowH, kRowColour);
        EnsureBox(kSpriteDeleteFirst + static_cast<std::int32_t>(i), kDeleteW, kRowH, kDeleteColour);
    }
    EnsureBox(kSpritePageBack, kSmallW, kRowH, kButtonColour);
    EnsureBox(kSpritePageOn, kSmallW, kRowH, kButtonColour);
    EnsureBox(kSpriteClose, kSmallW, kRowH, kDeleteColour);

    Text("Replays", kTitleSize, kText, kW / 2, 50.0f);
    if (gfx::Sprite* c = Button(kSpriteClose, kW - kSmallW, 50.0f, screens::kActClose)) {
        Text("X", kRowTextSize + 4, kText, c->centerX, c->centerY);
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
        if (gfx::Sprite* r = Button(kSpriteRowFirst + static_cast<std::int32_t>(i), kRowX, y, kActPlayReplay)) {
            r->cardIndex = row;
        }
        if (gfx::Sprite* d = Button(kSpriteDeleteFirst + static_cast<std::int32_t>(i), kDeleteX, y, kActDeleteReplay)) {
            d->cardIndex = row;
        }
        const float left = kRowX - kRowW / 2.0f + 16.0f;
        TextFrom(DateOf(s.startedAt), kRowTextSize, kText, left, y);
        TextFrom(s.tableType.empty() ? "unknown table" : s.tableType, kRowTextSize, kText, left + 200.0f, y);
        char rounds[32], net[48];
        std::snprintf(rounds, sizeof rounds, "%d round%s", s.rounds, s.rounds == 1 ? "" : "s");
        std::snprintf(net, sizeof net, "%+lld eCoins", static_cast<long long>(s.netECoins));
        TextFrom(rounds, kRowTextSize, kText, left + 420.0f, y);
        TextFrom(net, kRowTextSize, s.netECoins < 0 ? kWarn : kText, left + 560.0f, y);
        if (!s.problem.empty()) TextFrom("damaged", kRowTextSize, kWarn, left + 780.0f, y);
        Text("Delete", kRowTextSize, kText, kDeleteX, y);
    }
    const float pagesY = kFirstRowY + kRowStep * kRowsPerPage;
    const std::size_t pages = (list.sessions.size() + kRowsPerPage - 1) / kRowsPerPage;
    char where[48];
    std::snprintf(where, sizeof where, "page %zu of %zu  (%zu sessions)", list.page + 1, pages,
                  list.sessions.size());
    Text(where, kRowTextSize, kText, kW / 2, pagesY);
    if (gfx::Sprite* b = Button(kSpritePageBack, kW / 2 - 220.0f, pagesY, kActReplaysPage)) {
        b->cardIndex = -1;
        Text("<", kRowTextSize + 4, kText, b->centerX, b->centerY);
    }
    if (gfx::Sprite* n = Button(kSpritePageOn, kW / 2 + 220.0f, pagesY, kActReplaysPage)) {
        n->cardIndex = +1;
        Text(">", kRowTextSize + 4, kText, n->centerX, n->centerY);
    }
}

bool IsReplayAction(std::uint8_t code) {
    return code == kActOpenReplays || code == kActPlayReplay || code == kActDeleteReplay || code == kActReplaysPage;
}

void RunReplayAction(std::uint8_t code, gfx::Sprite& sprite) {
    ReplayList& list = List();
    const auto row = static_cast<std::size_t>(sprite.cardIndex);
    switch (code) {
        case kActOpenReplays:
            ScanReplays();
            core::ChangeScreen(kScreenReplays);
            return;
        case kActPlayReplay:
            if (sprite.cardIndex >= 0 && row < list.sessions.size()) Launch(list.sessions[row].path);
            return;
        case kActDeleteReplay:
            if (sprite.cardIndex < 0 || row >= list.sessions.size()) return;
            if (unlink(list.sessions[row].path.c_str()) != 0) {
                platform::Log(platform::kLogError, "replay: cannot delete %s", list.sessions[row].path.c_str());
            }
            Cache().erase(list.sessions[row].path);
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
    List() = ReplayList{};
    Cache().clear();
    g_launcher = nullptr;
}

}  // namespace replay
