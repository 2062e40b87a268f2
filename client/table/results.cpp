// The round's end: the result panel of packet F2/08 (who won and what the losers pay
// them, how the round ended and who called or went out, each seat's cards and points,
// the hits awarded, each loser's total and score line, and the player's new balance)
// and, below it, the opponents' hands as the server revealed them. Both stay until the
// next deal begins; a click closes either.
//
// The frame carries what each loser pays by category, not balances: a loser's total is
// the sum of its categories and the winner collects the losers' totals. The player's new
// balance is the own seat's balance the server tells right after the result (F1/04, the
// figure on the own plate); the change is measured from the balance before the result,
// so a winner sees what the house kept of the collection.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "table/actions.h"
#include "table/card.h"
#include "table/layout.h"
#include "wire/packets.h"
#include "table/table.h"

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
constexpr std::int32_t kHowSize = 18;
constexpr std::int32_t kHintSize = 14;
constexpr SDL_Color kHintGrey{170, 170, 170, 240};
constexpr float kRevealStep = 1.1f;             // revealed cards lie 1.1 card widths apart (groups: half that)
constexpr float kGroupOverlap = 0.5f;
constexpr float kHowSpacing = 1.3f;             // the how line takes 1.3 of its heights
constexpr int kHandsPad = 8;                    // the hands' box reaches this far past its lines
constexpr int kCaptionGap = 6;                  // between a caption and its cards
constexpr int kSeatGap = 8;                     // between one seat's cards and the next caption
constexpr int kHandsBottom = 24;                // the hands' box ends this far above the bottom (the countdown)
constexpr char kCloseHint[] = "Click to close";
constexpr SDL_Color kGainGreen{120, 230, 120, 240};
constexpr std::int32_t kGainSize = 20;
constexpr std::int32_t kBalanceSize = 20;

namespace res = net::rx::round_result;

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

// Whether the server told every seat's part in the ending (and so its points).
bool RolesTold(const SeatResult* r) {
    return std::all_of(r, r + kSeatCount, [](const SeatResult& x) { return x.role != res::kRoleNotTold; });
}

// Names joined with "and".
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

std::string Plural(int n, const char* one, const char* many) { return Format("%d %s", n, n == 1 ? one : many); }

// How the round ended, from the seats' parts: a Hit (who went out), a fight (who
// called, answered, let it pass or was burned) or the stock running out.
std::string HowItEnded(const SeatResult* r) {
    std::string caller;
    std::vector<std::string> answered, passed, burned;
    for (int s = 0; s < kSeatCount; ++s) {
        const std::string& name = SeatName(s);
        switch (r[s].role) {
            case res::kRoleWentOut: return Format("%s went out: a Hit.", name.c_str());
            case res::kRoleSagasa: return Format("%s went out laying every meld in one turn: a Sagasa.", name.c_str());
            case res::kRoleCalled: caller = name; break;
            case res::kRoleAnswered: answered.push_back(name); break;
            case res::kRoleDeclined: passed.push_back(name); break;
            case res::kRoleBurned: burned.push_back(name); break;
            default: break;
        }
    }
    if (caller.empty()) return "The stock ran out: the lowest points won.";
    std::string line = caller + " called fight; " + (answered.empty() ? "nobody" : Joined(answered)) + " answered";
    if (!passed.empty()) line += "; " + Joined(passed) + " let it pass";
    if (!burned.empty()) line += "; " + Joined(burned) + " had no meld (burned)";
    return line + ".";
}

}  // namespace

std::string RoundEndSummary() {
    const SeatResult* r = Model().seatResults;
    return RolesTold(r) ? HowItEnded(r) : std::string();
}

std::string SeatTotalsLine() {
    const SeatResult* r = Model().seatResults;
    const bool told = RolesTold(r);
    std::string seats;
    for (int s = 0; s < kSeatCount; ++s) {
        if (s > 0) seats += "     ";
        seats += told ? Format("%s: %s, %s", SeatName(s).c_str(), Plural(r[s].cards, "card", "cards").c_str(),
                               Plural(r[s].points, "point", "points").c_str())
                      : Format("%s: %d", SeatName(s).c_str(), r[s].cards);
    }
    return seats;
}

std::int64_t SeatTotal(const SeatResult& r) {
    return std::int64_t{r.base} + r.quadra + r.royal + r.ace + r.king + r.joker + r.fight + r.burned;
}

std::int64_t WinnerCollects() {
    const TableModel& m = Model();
    std::int64_t sum = 0;
    for (int s = 0; s < kSeatCount; ++s) {
        if (s != m.winnerSeat) sum += SeatTotal(m.seatResults[s]);
    }
    return sum;
}

std::string ResultBalanceLine() {
    const TableModel& m = Model();
    if (m.localSeat < 0 || m.localSeat >= kSeatCount) return {};
    if (!m.balanceAfterResult) return "Your balance: being settled...";
    const std::int64_t now = m.seatInfo[m.localSeat].balance;
    std::string line = Format("Your balance: %lld eCoins", static_cast<long long>(now));
    if (m.balanceBeforeResult == 0) return line;   // nothing to measure the change from
    const std::int64_t change = now - static_cast<std::int64_t>(m.balanceBeforeResult);
    if (change == 0) return line + " (no change)";
    line += Format(" (%+lld", static_cast<long long>(change));
    const std::int64_t kept = WinnerCollects() - change;
    if (m.winnerSeat == m.localSeat && change > 0 && kept > 0) {
        line += Format(": the house kept %lld", static_cast<long long>(kept));
    }
    return line + ")";
}

void CloseResultPanel() {
    Model().resultsOpen = false;
    Model().resultsUntil = 0;
}

// The table comes back as the round left it, until the next deal clears it.
void CloseRevealedHands() { Model().revealActive = false; }

void DrawResultPanel() {
    TableModel& m = Model();
    HideClickBox(gfx::kSpriteResultPanel);
    // A go-home held back for the result may go once its time is over: a frame then.
    if (m.resultsUntil != 0) {
        if (static_cast<std::uint64_t>(table::NowMs()) > m.resultsUntil) m.resultsUntil = 0;
        else gfx::RedrawAt(static_cast<std::uint32_t>(m.resultsUntil + 1));
    }
    if (!m.resultsOpen) return;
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
    double y2 = y1 + title.h;

    // What the winner collects from the losers.
    TextLine gain = RenderLine(Format("%s collects %lld eCoins", SeatName(m.winnerSeat).c_str(),
                                      static_cast<long long>(WinnerCollects())),
                               kGainSize, kGainGreen);
    e.Update(gain);
    lines.push_back({gain, static_cast<float>(y2)});
    y2 += kHowSpacing * gain.h;

    // How it ended, when the server tells each seat's part.
    const bool told = RolesTold(r);
    if (told) {
        TextLine how = RenderLine(RoundEndSummary(), kHowSize, kLineWhite);
        e.Update(how);
        lines.push_back({how, static_cast<float>(y2)});
        y2 += kHowSpacing * how.h;
    }

    TextLine heading = RenderLine(told ? "Cards and Points" : "Card Count", kHeadingSize, kHeadingBlue);
    e.Update(heading);
    lines.push_back({heading, static_cast<float>(y2)});

    TextLine counts = RenderLine(SeatTotalsLine(), kCountsSize, kLineWhite);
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
        TextLine lost = RenderLine(Format("%s Lost: pays %lld eCoins", SeatName(s).c_str(),
                                          static_cast<long long>(SeatTotal(r[s]))),
                                   kLostSize, kLostRose);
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

    // The player's own balance after the round.
    const std::string balanceText = ResultBalanceLine();
    if (!balanceText.empty()) {
        TextLine balance = RenderLine(balanceText, kBalanceSize, kTitleGold);
        e.Update(balance);
        lines.push_back({balance, static_cast<float>(Y + balance.h)});
        Y = Y + 2.0 * balance.h;
    }

    const int left = static_cast<int>(e.Lm - kPanelMargin);
    const int boxTop = static_cast<int>(top - kPanelMargin);
    const SDL_Rect box{left, boxTop, static_cast<int>(e.Rm + kPanelMargin - left),
                       static_cast<int>(Y + kPanelBottom - boxTop)};
    gfx::FillRect(box, kPanelBox);
    DrawClickBox(gfx::kSpriteResultPanel, box, kActResultPanel);
    for (PanelLine& line : lines) DrawLine(line.text, static_cast<float>(e.X), line.y);
    TextLine hint = RenderLine(kCloseHint, kHintSize, kHintGrey);
    DrawLine(hint, static_cast<float>(box.x + box.w - hint.w / 2 - kHandsPad),
             static_cast<float>(box.y + box.h - hint.h / 2 - kHandsPad));
}

void DrawRevealedHands() {
    TableModel& m = Model();
    HideClickBox(gfx::kSpriteRevealedHands);
    if (!m.revealActive) return;
    const Point t = CentreOf(gfx::kSpriteCardTable);
    const Size table = DrawnSize(gfx::kSpriteCardTable);
    const Size card = TableCardSize();
    const float cw = card.w;
    const bool told = RolesTold(m.seatResults);

    // Each other seat (all three while not seated): a caption and a row of cards,
    // stacked upwards from just above the bottom edge, under the result panel.
    struct Row {
        int seat;
        TextLine caption;
    };
    std::vector<Row> rows;
    int height = 2 * kHandsPad;
    for (int s = 0; s < kSeatCount; ++s) {
        if (s == m.localSeat) continue;
        const std::string caption = told ? Format("%s Cards: %s", SeatName(s).c_str(),
                                                  Plural(m.seatResults[s].points, "point", "points").c_str())
                                         : Format("%s Cards", SeatName(s).c_str());
        rows.push_back({s, RenderLine(caption, kRevealSize, kRevealWhite)});
        height += rows.back().caption.h + kCaptionGap + static_cast<int>(card.h) + kSeatGap;
    }
    const SDL_Rect box{static_cast<int>(t.x - table.w * 0.5f), gfx::kWindowHeight - kHandsBottom - height,
                       static_cast<int>(table.w), height};
    gfx::FillRect(box, kPanelBox);
    DrawClickBox(gfx::kSpriteRevealedHands, box, kActRevealedHands);
    TextLine hint = RenderLine(kCloseHint, kHintSize, kHintGrey);
    DrawLine(hint, static_cast<float>(box.x + box.w - hint.w / 2 - kHandsPad),
             static_cast<float>(box.y + hint.h / 2 + kHandsPad));

    float y = static_cast<float>(box.y + kHandsPad);
    for (Row& row : rows) {
        const Seat& seat = m.seats[row.seat];
        std::size_t n = seat.revealedCards.size();
        for (const auto& group : seat.revealedGroups) n += group.size();
        const int th = row.caption.h;
        DrawLine(row.caption, t.x, y + static_cast<float>(th) * 0.5f);
        y += static_cast<float>(th + kCaptionGap) + card.h * 0.5f;
        const float E = t.x - cw * kRevealStep * static_cast<float>(n) * 0.5f + cw * 0.5f;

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
        y += card.h * 0.5f + static_cast<float>(kSeatGap);
    }
}

}  // namespace table
