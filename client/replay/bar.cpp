// The playback bar: drawn with filled rectangles and the client's font; its hit
// areas are its own (the table's buttons stay untouched, so nothing there acts).
#include "replay/bar.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "replay/player.h"

namespace replay {
namespace {

constexpr int kW = gfx::kWindowWidth;
constexpr int kTop = kBarTop;
constexpr int kCentreY = kTimelineY;
// The vertical centre of the status row: kBarTop + 40 + 15.
constexpr int kStatusY = kBarTop + kBarRowHeight + kBarStatusHeight / 2;
constexpr int kTextSize = 16;
constexpr int kMessageSize = 15;

// Button strip, left to right, each a box of kButtonW at these x positions.
constexpr int kButtonW = 44;
constexpr int kPlayX = 8;
constexpr int kSpeedX = kPlayX + kButtonW + 6;
constexpr int kPrevX = kSpeedX + kButtonW + 6;
constexpr int kNextX = kPrevX + kButtonW + 6;
// With 44 px buttons and 6 px gaps, the buttons start at x 8, 58, 108 and 158, and the track
// starts at 218.
constexpr int kTimelineLeft = kNextX + kButtonW + 16;
// 130 px are left on the right for the time text, which is centred 65 px into that space.
constexpr int kTimelineRight = kW - 130;
constexpr int kTimeTextX = kTimelineRight + 65;
constexpr int kRoundMarkHalf = 14;   // half height of a round mark
constexpr int kTurnMarkHalf = 6;     // half height of a turn mark
constexpr int kTrackHalf = 2;        // half height of the track
constexpr int kSnapPx = 4;           // a click this close to a mark jumps to the mark itself

constexpr SDL_Color kBarFill = {10, 12, 20, 255};
constexpr SDL_Color kStatusFill = {22, 25, 36, 255};
constexpr SDL_Color kButtonFill = {60, 66, 88, 230};
constexpr SDL_Color kTrack = {90, 96, 120, 255};
constexpr SDL_Color kPlayed = {39, 150, 245, 255};
constexpr SDL_Color kRoundMark = {248, 211, 25, 255};
constexpr SDL_Color kTurnMark = {220, 220, 230, 255};
constexpr SDL_Color kHead = {245, 60, 60, 255};
constexpr SDL_Color kText = {245, 245, 245, 255};
constexpr SDL_Color kWarn = {255, 180, 60, 255};
constexpr SDL_Color kDim = {150, 155, 170, 255};
constexpr SDL_Color kEnd = {248, 211, 25, 255};

// Set only by a press on the track and cleared by any release; while it is set, drags seek.
bool g_dragging = false;   // a drag that began on the timeline

void Fill(int x, int y, int w, int h, SDL_Color c) {
    gfx::FillRect(SDL_Rect{x, y, w, h}, c);
}

void Text(const char* text, int size, SDL_Color colour, float cx, float cy) { gfx::DrawText(text, size, colour, cx, cy); }

void Button(int x, const char* label) {
    Fill(x, kTop + 6, kButtonW, kBarRowHeight - 12, kButtonFill);
    Text(label, kTextSize, kText, static_cast<float>(x + kButtonW / 2), static_cast<float>(kCentreY));
}

bool InButton(int x, int px) { return px >= x && px < x + kButtonW; }

// The time at x, or the nearest mark's when one lies within kSnapPx.
std::uint32_t SnappedMs(int x) {
    std::uint32_t best = TimelineMs(x);
    // Starts one beyond kSnapPx, so only a mark within 4 px replaces the plain time. The strict
    // comparison keeps the earlier of two equally near marks: with marks at x 300 and 306, a click
    // at 303 picks the one at 300.
    int nearest = kSnapPx + 1;
    for (const Mark& m : Play().marks) {
        const int d = std::abs(TimelineX(m.atMs) - x);
        if (d < nearest) {
            nearest = d;
            best = m.atMs;
        }
    }
    return best;
}

void Clock(char* out, std::size_t size, double ms) {
    // Truncates to whole seconds and leaves minutes unbounded: 125400 ms shows as "2:05", and
    // 3725000 ms as "62:05".
    const unsigned s = static_cast<unsigned>(ms / 1000.0);
    std::snprintf(out, size, "%u:%02u", s / 60, s % 60);
}

}  // namespace

int TimelineX(double ms) {
    const Playback& p = Play();
    // The fraction of the file's length is clamped to 0..1. An endMs of 0 counts as 1, so nothing
    // divides by zero, and any positive time then sits at the right end.
    const double end = p.file.endMs == 0 ? 1.0 : static_cast<double>(p.file.endMs);
    const double f = ms <= 0 ? 0.0 : (ms >= end ? 1.0 : ms / end);
    return kTimelineLeft + static_cast<int>(f * (kTimelineRight - kTimelineLeft));
}

// The inverse of TimelineX, truncated to whole ms: left of the track gives 0, right of it gives
// endMs.
std::uint32_t TimelineMs(int x) {
    const Playback& p = Play();
    if (x <= kTimelineLeft) return 0;
    if (x >= kTimelineRight) return p.file.endMs;
    const double f = static_cast<double>(x - kTimelineLeft) / (kTimelineRight - kTimelineLeft);
    return static_cast<std::uint32_t>(f * p.file.endMs);
}

void DrawBar(const std::string& message) {
    const Playback& p = Play();
    // Backgrounds are drawn first, then the track, the played part and the marks, and the play
    // head last so it lies over them.
    Fill(0, kTop, kW, kBarRowHeight, kBarFill);
    Fill(0, kTop + kBarRowHeight, kW, kBarStatusHeight, kStatusFill);
    Button(kPlayX, p.paused ? ">" : "||");
    char speed[16];
    std::snprintf(speed, sizeof speed, "%gx", static_cast<double>(kSpeeds[p.speed]));
    Button(kSpeedX, speed);
    Button(kPrevX, "|<");
    Button(kNextX, ">|");

    const int head = TimelineX(p.positionMs);
    Fill(kTimelineLeft, kCentreY - kTrackHalf, kTimelineRight - kTimelineLeft, 2 * kTrackHalf, kTrack);
    // The played part runs from the track's left end to the head, so it is zero wide at time 0.
    Fill(kTimelineLeft, kCentreY - kTrackHalf, head - kTimelineLeft, 2 * kTrackHalf, kPlayed);
    for (const Mark& m : p.marks) {
        const int x = TimelineX(m.atMs);
        const int half = m.round ? kRoundMarkHalf : kTurnMarkHalf;
        // Round marks are 2 px wide and 28 tall, turn marks 1 px wide and 12 tall, both centred on
        // the track.
        Fill(x, kCentreY - half, m.round ? 2 : 1, 2 * half, m.round ? kRoundMark : kTurnMark);
    }
    Fill(head - 2, kTop + 3, 4, kBarRowHeight - 6, kHead);

    char now[16], end[16], both[40];
    Clock(now, sizeof now, p.positionMs);
    Clock(end, sizeof end, p.file.endMs);
    std::snprintf(both, sizeof both, "%s / %s", now, end);
    Text(both, kTextSize, kText, static_cast<float>(kTimeTextX), static_cast<float>(kCentreY));
    // The bottom row: the keys while asked for, else the end, else the file's trouble.
    const float statusY = static_cast<float>(kStatusY);
    if (p.helpLeftMs > 0.0) {
        Text(kKeysLine, kMessageSize, kText, kW / 2.0f, statusY);
    } else if (p.ended) {
        // At the end, a complaint about the file is added after the end line instead of replacing
        // it.
        const std::string end = message.empty() ? std::string(kEndLine) : std::string(kEndLine) + ".   " + message;
        Text(end.c_str(), kMessageSize, kEnd, kW / 2.0f, statusY);
    } else if (!message.empty()) {
        Text(message.c_str(), kMessageSize, kWarn, kW / 2.0f, statusY);
    } else {
        Text(kKeysHint, kMessageSize, kDim, kW / 2.0f, statusY);
    }
}

// The flags pick one of three cases: motion with the button held, release, or press. Only a press
// inside the top row starts anything. A release returns true only when it ends a timeline drag.
bool BarPointer(int x, int y, bool pressed, bool dragging) {
    if (dragging) {
        if (!g_dragging) return false;
        // A drag seeks to the unsnapped time, which TimelineMs clamps even when the pointer leaves
        // the track.
        SeekTo(TimelineMs(x));
        return true;
    }
    if (!pressed) {
        const bool was = g_dragging;
        g_dragging = false;
        return was;
    }
    // Presses in the status row or above the bar are not taken. Any press in the top row is taken,
    // even in the gaps between buttons.
    if (y < kTop || y >= kTop + kBarRowHeight) return false;
    if (InButton(kPlayX, x)) TogglePause();
    else if (InButton(kSpeedX, x)) {
        // The speed button cycles: after the last entry of kSpeeds it goes back to index 0 by
        // setting the field directly.
        if (Play().speed + 1 < kSpeeds.size()) Faster();
        else Play().speed = 0;
    } else if (InButton(kPrevX, x)) StepTurn(-1);
    else if (InButton(kNextX, x)) StepTurn(+1);
    else if (x >= kTimelineLeft - kButtonW / 4 && x <= kTimelineRight + kButtonW / 4) {
        g_dragging = true;
        SeekTo(SnappedMs(x));
    }
    return true;
}

void ResetBar() { g_dragging = false; }

bool BarKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE: TogglePause(); return true;
        case SDLK_LEFTBRACKET: Slower(); return true;
        case SDLK_RIGHTBRACKET: Faster(); return true;
        case SDLK_LEFT: StepTurn(-1); return true;
        case SDLK_RIGHT: StepTurn(+1); return true;
        case SDLK_PAGEUP: StepRound(-1); return true;
        case SDLK_PAGEDOWN: StepRound(+1); return true;
        case SDLK_HOME: SeekTo(0); return true;
        case SDLK_END: SeekTo(Play().file.endMs); return true;
        case SDLK_F1:
        case SDLK_SLASH:      // ? is Shift and / on most keyboards
        case SDLK_QUESTION: ToggleHelp(); return true;
        default: return false;
    }
}

}  // namespace replay
