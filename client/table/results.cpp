// The round's end: the result panel of packet F2/08 (who won, the card counts, the
// hits awarded and each loser's score line) and, while it is not shown, the
// opponents' hands as the server revealed them.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "table/card.h"
#include "table/layout.h"

namespace table {
namespace {

constexpr float kPanelMargin = 30.0f;           // the panel reaches this far past its lines
constexpr float kPanelBottom = 60.0f;           // and this far below the last line
constexpr float kTitleDrop = 1.5f;              // the title's centre lies 1.5 line heights down
constexpr std::size_t kLineBytes = 256;         // room for one formatted line (names are cut to 32)
constexpr SDL_Color kPanelBox{51, 51, 51, 240};
constexpr SDL_Color kTitleGold{248, 211, 25, 240};
constexpr SDL_Color kHeadingBlue{39, 174, 245, 240};
constexpr SDL_Color kLineWhite{245, 245, 245, 240};
constexpr SDL_Color kLostRose{219, 133, 125, 240};
constexpr SDL_Color kRevealWhite{245, 245, 245, 250};
constexpr std::int32_t kTitleSize = 30;
constexpr std::int32_t kHeadingSize = 20;
constexpr std::int32_t kCountsSize = 18;
constexpr std::int32_t kLostSize = 18;
constexpr std::int32_t kScoreSize = 16;
constexpr std::int32_t kRevealSize = 20;
constexpr float kRevealStep = 1.1f;             // revealed cards lie 1.1 card widths apart (groups: half that)
constexpr float kGroupOverlap = 0.5f;

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[kLineBytes];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

struct PanelLine {
    TextLine text;
    float y = 0.0f;
};

// The running edges of the panel: every line widens them as needed.
struct PanelEdges {
    double X = 0.0;
    double Lm = 0.0;
    double Rm = 0.0;
    void Update(const TextLine& line) {
        Lm = std::min(Lm, X - (line.w / 2));
        Rm = std::max(Rm, Lm + line.w);
    }
};

}  // namespace

void DrawResultPanel() {
    TableModel& m = Model();
    if (m.resultsUntil == 0) return;
    if (static_cast<std::uint64_t>(platform::TicksMs()) > m.resultsUntil) {
        m.resultsUntil = 0;
        return;
    }
    gfx::RedrawAt(static_cast<std::uint32_t>(m.resultsUntil + 1));
    for (int s = 0; s < kSeatCount; ++s) {
        if (SeatName(s).empty()) return;
    }
    if (m.winnerSeat >= kSeatCount) return;

    std::vector<PanelLine> lines;
    PanelEdges e;
    e.X = gfx::kWindowWidth / 2;
    const SeatResult* r = m.seatResults;

    TextLine title = RenderLine(Format("%s Won!", SeatName(m.winnerSeat).c_str()), kTitleSize, kTitleGold);
    const double y1 = kTitleDrop * title.h;
    e.Lm = e.X - (title.w / 2) - kPanelMargin;
    e.Rm = title.w + e.Lm + kPanelMargin;
    const double top = y1 - kPanelMargin;
    lines.push_back({title, static_cast<float>(y1)});

    TextLine heading = RenderLine("Card Count", kHeadingSize, kHeadingBlue);
    const double y2 = y1 + title.h;
    e.Update(heading);
    lines.push_back({heading, static_cast<float>(y2)});

    TextLine counts = RenderLine(Format("%s: %d     %s: %d     %s: %d", SeatName(0).c_str(), r[0].cards,
                                        SeatName(1).c_str(), r[1].cards, SeatName(2).c_str(), r[2].cards),
                                 kCountsSize, kLineWhite);
    const double y3 = y2 + heading.h;
    e.Update(counts);
    lines.push_back({counts, static_cast<float>(y3)});

    double Y = 0.0;
    if (m.hitsAwarded != 0) {
        TextLine hits = RenderLine(Format("Hits Awarded: %d", static_cast<int>(m.hitsAwarded)), kHeadingSize,
                                   kLineWhite);
        e.Update(hits);
        lines.push_back({hits, static_cast<float>(y3 + 2.0 * hits.h)});
        Y = y3 + 4.0 * hits.h;
    } else {
        Y = y3 + counts.h;
    }

    for (int s = 0; s < kSeatCount; ++s) {
        if (s == m.winnerSeat) continue;
        TextLine lost = RenderLine(Format("%s Lost", SeatName(s).c_str()), kLostSize, kLostRose);
        const int hL = lost.h;
        e.Update(lost);
        lines.push_back({lost, static_cast<float>(Y + hL)});
        Y = Y + hL + (hL / 2);
        TextLine score = RenderLine(Format("Base: %d Fight: %d Ace: %d King: %d Burned: %d Quadra: %d Royal: %d "
                                           "Joker: %d",
                                           r[s].base, r[s].fight, r[s].ace, r[s].king, r[s].burned, r[s].quadra,
                                           r[s].royal, r[s].joker),
                                    kScoreSize, kLineWhite);
        e.Update(score);
        lines.push_back({score, static_cast<float>(Y + hL)});
        Y = Y + 2.0 * hL;
    }

    const int left = static_cast<int>(e.Lm - kPanelMargin);
    const int boxTop = static_cast<int>(top - kPanelMargin);
    gfx::FillRect(SDL_Rect{left, boxTop, static_cast<int>(e.Rm + kPanelMargin - left),
                      static_cast<int>(Y + kPanelBottom - boxTop)},
             kPanelBox);
    for (PanelLine& line : lines) DrawLine(line.text, static_cast<float>(e.X), line.y);
}

void DrawRevealedHands() {
    TableModel& m = Model();
    if (!m.revealActive || m.resultsUntil != 0) return;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const Size card = TableCardSize();
    const float cw = card.w;
    gfx::FillRect(SDL_Rect{static_cast<int>(t.x - table.w * 0.5f), 0, static_cast<int>(table.w),
                      static_cast<int>(table.h * 1.5f)},
             kPanelBox);
    float y = 0.0f;
    for (int s = 0; s < kSeatCount; ++s) {
        if (s == m.localSeat) continue;
        const Seat& seat = m.seats[s];
        std::size_t n = seat.revealedCards.size();
        for (const auto& group : seat.revealedGroups) n += group.size();

        TextLine caption = RenderLine(Format("%s Cards", SeatName(s).c_str()), kRevealSize, kRevealWhite);
        const int th = caption.h;
        y += t.y - table.h * 0.5f + 2.0f * static_cast<float>(th);
        DrawLine(caption, t.x, y);
        const float E = t.x - cw * kRevealStep * static_cast<float>(n) * 0.5f + cw * 0.5f;
        y += card.h + static_cast<float>(th / 2);

        float j = 0.0f;
        float G = 0.0f;
        auto drawCard = [&](const Card& c, float x) {
            gfx::Sprite* sprite = gfx::DrawSprite(CardSprite(c, CardSeries::Table), x, y, kTableState,
                                                  gfx::kCursorArrow, gfx::kActionNone, kOpaque);
            if (sprite != nullptr) sprite->tintReset = true;
        };
        for (const auto& group : seat.revealedGroups) {
            if (group.empty()) continue;
            for (const Card& c : group) {
                drawCard(c, j * cw * kGroupOverlap * kRevealStep + E + G);
                j += 1.0f;
            }
            G = cw;
        }
        for (const Card& c : seat.revealedCards) {
            drawCard(c, j * cw * kRevealStep + E);
            j += 1.0f;
        }
        if (!seat.revealedCards.empty()) y += card.h * 0.5f;
    }
}

}  // namespace table
