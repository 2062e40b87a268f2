// Playback: marks, the clock, dispatching due frames, seeking by rebuilding.
#include "replay/player.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/screen.h"
#include "gfx/button.h"
#include "net/receive.h"
#include "net/net_lock.h"
#include "wire/packets.h"
#include "replay/bar.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "table/layout.h"
#include "table/model.h"
#include "wire/frame.h"

namespace replay {
namespace {

constexpr std::uint64_t kNsPerMs = 1000000ull;
// What the table drawing decides per frame, mirrored for a table brought to rest
// without frames (table/deal.cpp, table/melds.cpp, table/banners.cpp hold the originals).
constexpr std::uint8_t kDealReportEvery = 36;      // initial-deal landings per report
constexpr std::uint32_t kMeldCollapseMs = 2500;    // a meld at rest stays spread out this long
constexpr std::uint32_t kBannerLifeMs = 2000;      // a play banner shows this long   // initial-deal landings per report, as the table counts them

struct Code {
    std::uint8_t opcode = 0;
    std::uint8_t sub = 0;
};

bool CodeOf(const RecordedFrame& f, Code& c) {
    const auto& b = f.bytes;
    if (!b.empty() && b[0] == wire::kShortMarker && b.size() > wire::kShortSubCodeOffset) {
        c = {b[wire::kShortOpcodeOffset], b[wire::kShortSubCodeOffset]};
        return true;
    }
    if (!b.empty() && b[0] == wire::kLongMarker && b.size() > wire::kLongSubCodeOffset) {
        c = {b[wire::kLongOpcodeOffset], b[wire::kLongSubCodeOffset]};
        return true;
    }
    return false;
}

void SetClock(Playback& p, double ms) {
    p.clock.nowNs = static_cast<std::uint64_t>(ms) * kNsPerMs;
}

void Dispatch(const RecordedFrame& f) {
    Code c;
    if (!CodeOf(f, c)) return;
    net::DispatchToInstalled(c.opcode, f.bytes.data(), f.bytes.size());
}

// Everything a session's frames change, back to how it was before the first one.
void ClearSessionState() {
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
}

// Dispatches frame i at its recorded time; brings the table to rest first when the
// recording paused long enough for the live table to have done so.
void Apply(Playback& p, std::size_t i, bool settleAlways) {
    const RecordedFrame& f = p.file.frames[i];
    const std::uint32_t before = i == 0 ? 0 : p.file.frames[i - 1].atMs;
    if (settleAlways || f.atMs - before >= kSettleGapMs) SettleTable();
    SetClock(p, f.atMs);
    Dispatch(f);
}

}  // namespace

Playback& Play() {
    static Playback p;
    return p;
}

std::vector<Mark> FindMarks(const ReplayFile& file) {
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < file.frames.size(); ++i) {
        const RecordedFrame& f = file.frames[i];
        Code c;
        if (!CodeOf(f, c)) continue;
        if (c.opcode == net::op::kSignal && c.sub == net::rx::table_set_up::kSub &&
            f.bytes.size() > net::rx::table_set_up::kResetFlag &&
            f.bytes[net::rx::table_set_up::kResetFlag] == net::rx::table_set_up::kResetValue) {
            marks.push_back({f.atMs, i, true});
        } else if (c.opcode == net::op::kLobby && c.sub == net::rx::turn::kSub) {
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
    const std::uint32_t now = platform::TicksMs();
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
    p.file = std::move(file);
    p.next = 0;
    p.positionMs = 0.0;
    p.speed = kNormalSpeed;
    p.paused = false;
    p.marks = FindMarks(p.file);
    p.active = true;
    platform::InstallFakeClock(&p.clock);
    SeekTo(0);
}

void EndPlayback() {
    platform::InstallFakeClock(nullptr);
    Playback& p = Play();
    p.active = false;
    p.file = ReplayFile{};
    p.marks.clear();
}

void ResetPlayback() {
    if (Play().active) EndPlayback();
    ResetBar();
    Playback& p = Play();
    p.next = 0;
    p.positionMs = 0.0;
    p.speed = kNormalSpeed;
    p.paused = false;
}

void Advance(double realMs) {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    Playback& p = Play();
    if (!p.active) return;
    if (!p.paused) p.positionMs += realMs * kSpeeds[p.speed];
    if (p.positionMs > p.file.endMs) p.positionMs = p.file.endMs;
    while (p.next < p.file.frames.size() && p.file.frames[p.next].atMs <= p.positionMs) {
        Apply(p, p.next, false);
        ++p.next;
    }
    SetClock(p, p.positionMs);
}

void SeekTo(std::uint32_t ms) {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    Playback& p = Play();
    if (!p.active) return;
    if (ms > p.file.endMs) ms = p.file.endMs;
    // No sound on the way: the effects of every skipped frame would play at once.
    const bool audio = Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
    if (audio) Mix_Volume(-1, 0);
    ClearSessionState();
    std::srand(p.file.header.seed);
    p.next = 0;
    while (p.next < p.file.frames.size() && p.file.frames[p.next].atMs <= ms) {
        Apply(p, p.next, true);
        ++p.next;
    }
    SettleTable();
    if (audio) {
        Mix_HaltChannel(-1);
        Mix_Volume(-1, MIX_MAX_VOLUME);
    }
    p.positionMs = ms;
    SetClock(p, ms);
}

void StepTurn(int direction) {
    Playback& p = Play();
    if (!p.active) return;
    const double at = p.positionMs;
    if (direction > 0) {
        for (const Mark& m : p.marks) {
            if (m.atMs > at) {
                SeekTo(m.atMs);
                return;
            }
        }
        SeekTo(p.file.endMs);
        return;
    }
    // Back: the last mark before the current one, so a press right after a jump
    // goes further back.
    std::uint32_t target = 0;
    for (const Mark& m : p.marks) {
        if (m.atMs < at) target = m.atMs;
    }
    SeekTo(target);
}

void TogglePause() { Play().paused = !Play().paused; }

void Faster() {
    if (Play().speed + 1 < kSpeeds.size()) ++Play().speed;
}

void Slower() {
    if (Play().speed > 0) --Play().speed;
}

}  // namespace replay
