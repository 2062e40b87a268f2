// Playback: marks, the clock, dispatching due frames, snapshots, seeking by rebuilding.
#include "replay/player.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/sound.h"
#include "replay/bar.h"
#include "replay/packet_table.h"
#include "table/actions.h"
#include "table/layout.h"
#include "wire/packets.h"
#include "table/table.h"

namespace replay {
namespace {

constexpr std::uint64_t kNsPerMs = 1000000ull;
// What the table drawing decides per frame, mirrored for a table brought to rest
// without frames (table/deal.cpp, table/melds.cpp, table/banners.cpp hold the originals).
constexpr std::uint8_t kDealReportEvery = 36;      // initial-deal landings per report
constexpr std::uint32_t kMeldCollapseMs = 2500;    // a meld at rest stays spread out this long
constexpr std::uint32_t kBannerLifeMs = 2000;      // a play banner shows this long

void SetClock(Playback& p, double ms) {
    p.clock.nowNs = static_cast<std::uint64_t>(ms) * kNsPerMs;
}

// Everything a session's frames change, back to how it was before the first one.
void ClearSessionState(Playback& p) {
    table::ResetTable();
    table::ResetTableModel();
    screens::ResetNotices();
    screens::ResetEmojis();
    gfx::Buttons().clear();
    core::ScreenState& screen = core::Screen();
    screen.WaitingCount = 0;
    screen.WaitingBarWidth = 0.0f;
    screen.WaitingBarTarget = 0;
    screen.CurrentState = core::kScreenTable;
    screen.PreviousState = 0;
    screen.InputLock = false;
    core::TableRandom().Seed(p.file.header.seed);
    p.next = 0;
    SetClock(p, 0);
}

Snapshot Take(const Playback& p) {
    Snapshot s;
    s.next = p.next;
    s.clockMs = static_cast<std::uint32_t>(p.clock.nowNs.load() / kNsPerMs);
    s.table = table::Model();
    s.notices = screens::Notices();
    s.emojis = screens::Emojis();
    s.random = core::TableRandom();
    s.inputLock = core::Screen().InputLock;
    return s;
}

void Restore(Playback& p, const Snapshot& s) {
    ClearSessionState(p);
    table::Model() = s.table;
    screens::Notices() = s.notices;
    screens::Emojis() = s.emojis;
    core::TableRandom() = s.random;
    core::Screen().InputLock = s.inputLock;
    p.next = s.next;
    SetClock(p, s.clockMs);
}

// Dispatches frame i at its recorded time; brings the table to rest first when the
// recording paused long enough for the live table to have done so (always, when
// rebuilding).
void Apply(Playback& p, std::size_t i, bool settleAlways) {
    const RecordedFrame& f = p.file.frames[i];
    const std::uint32_t before = i == 0 ? 0 : p.file.frames[i - 1].atMs;
    if (settleAlways || f.atMs - before >= kSettleGapMs) SettleTable();
    SetClock(p, f.atMs);
    ShowFrame(f.data, f.length);
}

// Applies, brought to rest, every frame from p.next whose time is at most ms.
void Rebuild(Playback& p, std::uint32_t ms) {
    while (p.next < p.file.frames.size() && p.file.frames[p.next].atMs <= ms) {
        Apply(p, p.next, true);
        ++p.next;
    }
}

// No sound while the table is rebuilt: every skipped frame's effect would play at once.
// The player's own mute and volume are left as they are.
class Silence {
public:
    Silence() : muted_(gfx::IsMuted()) { gfx::SetMuted(true); }
    ~Silence() {
        if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) Mix_HaltChannel(-1);
        gfx::SetMuted(muted_);
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    bool muted_;
};

// One pass over the whole file, keeping the table every SnapshotSpacing frames.
void TakeSnapshots(Playback& p) {
    Silence quiet;
    p.snapshots.clear();
    ClearSessionState(p);
    p.snapshots.push_back(Take(p));
    const std::size_t every = SnapshotSpacing(p.file.frames.size());
    while (p.next < p.file.frames.size()) {
        Apply(p, p.next, true);
        ++p.next;
        if (p.next % every == 0) p.snapshots.push_back(Take(p));
    }
}

// The last snapshot all of whose frames are due at ms.
const Snapshot& NearestBefore(const Playback& p, std::uint32_t ms) {
    const Snapshot* best = &p.snapshots.front();
    for (const Snapshot& s : p.snapshots) {
        if (s.next > 0 && p.file.frames[s.next - 1].atMs > ms) break;
        best = &s;
    }
    return *best;
}

// The next (+1) or previous (-1) mark from the position (round marks only, or every
// mark); the end or the start when there is none. Back goes to the last mark before the
// position, so a press right after a jump goes further back.
void StepMark(int direction, bool roundsOnly) {
    Playback& p = Play();
    if (!p.active) return;
    const double at = p.positionMs;
    std::uint32_t target = direction > 0 ? p.file.endMs : 0;
    for (const Mark& m : p.marks) {
        if (roundsOnly && !m.round) continue;
        if (direction > 0 && m.atMs > at) {
            target = m.atMs;
            break;
        }
        if (direction < 0 && m.atMs < at) target = m.atMs;
    }
    SeekTo(target);
}

}  // namespace

Playback& Play() {
    static Playback p;
    return p;
}

std::vector<Mark> FindMarks(const ReplayFile& file) {
    using namespace net;
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < file.frames.size(); ++i) {
        const RecordedFrame& f = file.frames[i];
        const FrameCode c = CodeOf(f);
        if (c.Is(op::kSignal, rx::table_set_up::kSub) && f.length > rx::table_set_up::kResetFlag &&
            f.data[rx::table_set_up::kResetFlag] == rx::table_set_up::kResetValue) {
            marks.push_back({f.atMs, i, true});
        } else if (c.Is(op::kLobby, rx::turn::kSub)) {
            marks.push_back({f.atMs, i, false});
        }
    }
    return marks;
}

void SettleTable() { SettleTable(table::Model()); }

void SettleTable(table::TableModel& m) {
    for (const table::FlyingCard& c : m.dealQueue) {
        const bool initialDeal = c.kind == net::rx::card_from_stock::kInitialDeal;
        if (static_cast<std::int32_t>(c.seat) == m.localSeat && c.card.suit != table::kSuitNone &&
            m.hand.size() < table::kMaxHeldCards) {
            m.hand.push_back(c.card);
            if (c.kind == 0) m.seats[c.seat].lastDrawn = c.card;
        }
        if (initialDeal) {
            m.stockCount -= 1;
            // The live client reports every kDealReportEvery landings; a replay sends nothing.
            m.dealtCount = static_cast<std::uint8_t>((m.dealtCount + 1) % kDealReportEvery);
        }
    }
    m.dealQueue.clear();
    const std::uint32_t now = table::NowMs();
    // A result panel whose time is over is gone, as its drawing drops it.
    if (m.resultsUntil != 0 && now > m.resultsUntil) m.resultsUntil = 0;
    std::erase_if(m.banners, [&](const table::Banner& b) {
        return static_cast<std::uint32_t>(b.created) + kBannerLifeMs < now;
    });
    // A fight label still flying has reached the centre and grown by now: it rests there
    // for its hold, as the live table's label did once it arrived.
    for (table::FightBanner& b : m.fightBanners) {
        if (b.active == 0 || b.done != 0 || b.holdUntil != 0) continue;
        b.x = b.targetX;
        b.y = b.targetY = b.finalY;
        b.fontSize = table::kFightLabelFullFontSize;
        b.holdUntil = now + table::kFightLabelHoldMs;
    }
    for (table::Seat& seat : m.seats) {
        for (table::DiscardCard& d : seat.discards) {
            d.x = d.targetX;
            d.y = d.targetY;
            d.settled = 1;
        }
        for (table::Meld& meld : seat.melds) {
            for (table::MeldCard& c : meld) {
                if (c.collapseAt == 0) {
                    c.x = c.targetX;
                    c.y = c.targetY;
                    // At rest from now: the next frames fold it into the compact row in time.
                    c.collapseAt = now + kMeldCollapseMs;
                }
                c.rotation += c.pendingRotation;
                c.pendingRotation = 0.0f;
            }
        }
    }
}

void BeginPlayback(ReplayFile file) {
    Playback& p = Play();
    if (p.active) EndPlayback();
    p.file = std::move(file);
    p.speed = kNormalSpeed;
    p.paused = false;
    p.marks = FindMarks(p.file);
    p.helpLeftMs = kHelpShowMs;
    p.active = true;
    p.table = table::Table{};
    p.table.clock = &p.clock;
    p.unbound = table::Bind(p.table);
    // A replay answers nothing: the player's table has no sender, so whatever it would
    // ask of a server goes nowhere.
    TakeSnapshots(p);
    SeekTo(0);
}

void EndPlayback() {
    Playback& p = Play();
    if (p.unbound != nullptr) table::Bind(*p.unbound);
    p.unbound = nullptr;
    p.active = false;
    p.file = ReplayFile{};
    p.marks.clear();
    p.snapshots.clear();
}

void ResetPlayback() {
    if (Play().active) EndPlayback();
    ResetBar();
    Playback& p = Play();
    p.next = 0;
    p.positionMs = 0.0;
    p.speed = kNormalSpeed;
    p.paused = false;
    p.ended = false;
    p.helpLeftMs = 0.0;
}

void Advance(double realMs) {
    Playback& p = Play();
    if (!p.active) return;
    if (!p.paused) p.positionMs += realMs * kSpeeds[p.speed];
    p.helpLeftMs = std::max(0.0, p.helpLeftMs - realMs);
    if (p.positionMs >= p.file.endMs) {
        p.positionMs = p.file.endMs;
        // The end says so and waits there.
        p.ended = true;
        p.paused = true;
    }
    while (p.next < p.file.frames.size() && p.file.frames[p.next].atMs <= p.positionMs) {
        Apply(p, p.next, false);
        ++p.next;
    }
    SetClock(p, p.positionMs);
}

void SeekTo(std::uint32_t ms) {
    Playback& p = Play();
    if (!p.active || p.snapshots.empty()) return;
    if (ms > p.file.endMs) ms = p.file.endMs;
    {
        Silence quiet;
        Restore(p, NearestBefore(p, ms));
        Rebuild(p, ms);
        SettleTable();
    }
    p.positionMs = ms;
    p.ended = ms >= p.file.endMs;
    if (p.ended) p.paused = true;
    SetClock(p, ms);
}

void StepTurn(int direction) { StepMark(direction, false); }

void StepRound(int direction) { StepMark(direction, true); }

void TogglePause() {
    Playback& p = Play();
    if (p.ended) {
        SeekTo(0);
        p.paused = false;
        return;
    }
    p.paused = !p.paused;
}

void ToggleHelp() {
    Playback& p = Play();
    p.helpLeftMs = p.helpLeftMs > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
}

void Faster() {
    if (Play().speed + 1 < kSpeeds.size()) ++Play().speed;
}

void Slower() {
    if (Play().speed > 0) --Play().speed;
}

}  // namespace replay
