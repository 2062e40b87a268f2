// Playback: a recorded session goes through the replay's own packet table
// (replay/packet_table.h) at its recorded times, with the client's clock set to the
// playback position, so the table draws, animates and sounds as it did. Nothing is
// sent (the table has no sender in a replay) and nothing outside the table's picture
// changes, whatever the file holds.
//
// Seeking rebuilds the table at once: from the nearest snapshot of the table before
// the wanted time (one is kept every kSnapshotFrames frames, taken when the file is
// loaded, and at most kMaxSnapshots of them), every frame up to it is applied with
// the animations brought to rest and no sound. So a seek costs at most
// SnapshotSpacing frames: kSnapshotFrames for any session up to 16,384 frames, and
// a very long (or crafted) file trades seek time for memory, never the reverse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "platform/clock.h"
#include "replay/format.h"
#include "screens/emojis.h"
#include "screens/notices.h"
#include "table/model.h"
#include "table/table.h"

namespace replay {

inline constexpr std::array<float, 5> kSpeeds = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
inline constexpr std::size_t kNormalSpeed = 1;          // index of 1x
inline constexpr std::uint32_t kSettleGapMs = 300;      // a pause this long in the recording: the live
                                                        // table had come to rest before the next frame
inline constexpr std::size_t kSnapshotFrames = 64;      // frames between two snapshots of the table ...
inline constexpr std::size_t kMaxSnapshots = 256;       // ... at most this many (with the one at frame 0):
                                                        // a longer file spaces them wider, so what a file
                                                        // makes the player hold stays bounded
// The frames between two snapshots for a file of `frames` frames.
constexpr std::size_t SnapshotSpacing(std::size_t frames) {
    const std::size_t spread = (frames + kMaxSnapshots - 1) / kMaxSnapshots;
    return spread > kSnapshotFrames ? spread : kSnapshotFrames;
}
inline constexpr double kHelpShowMs = 10000.0;          // the line of keys shows this long at the start

// A place on the timeline worth jumping to.
struct Mark {
    std::uint32_t atMs = 0;       // the frame's recorded time
    std::size_t frame = 0;        // index of the frame that begins it
    bool round = false;           // a new round (a table set-up that clears the table), else a turn
};

// Everything the recorded frames change, as it stood before frame `next` was applied.
struct Snapshot {
    std::size_t next = 0;                 // frames [0, next) are applied
    std::uint32_t clockMs = 0;            // the clock as the last of them left it
    table::TableModel table;
    screens::NoticeQueue notices;
    screens::EmojiState emojis;
    core::SessionRandom random;
    bool inputLock = false;
};

struct Playback {
    bool active = false;                  // a file is loaded
    ReplayFile file;                      // the file as read (frames before any break)
    std::vector<Mark> marks;              // rounds and turns, in time order
    std::vector<Snapshot> snapshots;      // one every SnapshotSpacing frames, the first at frame 0
    std::size_t next = 0;                 // frames [0, next) have been dispatched
    double positionMs = 0.0;              // playback position on the recording's time
    std::size_t speed = kNormalSpeed;     // index into kSpeeds
    bool paused = false;                  // Space toggles
    bool ended = false;                   // the position reached the end (and paused there)
    double helpLeftMs = 0.0;              // wall time the line of keys still shows (? and F1 toggle it)
    platform::FakeClock clock;            // the playback position: the clock of the player's table
    table::Table table;                   // the player's own table, bound while a file plays
    table::Table* unbound = nullptr;      // the table that was current before it (put back at the end)
};
Playback& Play();

// The rounds and turns of a file.
std::vector<Mark> FindMarks(const ReplayFile& file);

// Takes file, binds the player's own table (its clock is the playback position; the
// client's clock and the live table are left alone), takes the table's sender away,
// keeps the snapshots and rebuilds the table at its start.
void BeginPlayback(ReplayFile file);

// Binds the table that was current before again and forgets the file.
void EndPlayback();

// Back to program-start values; unbinds the player's table only if a file plays.
void ResetPlayback();

// Moves the position on by realMs of wall time at the chosen speed (unless paused)
// and dispatches every frame that has come due; at the end, pauses there. The line of
// keys counts down by realMs.
void Advance(double realMs);

// Rebuilds the table as it stood at ms (clamped to the file) at once: the frames up to
// it are applied with the animations brought to rest and no sound; the player's volume
// and mute stay as they were.
void SeekTo(std::uint32_t ms);

// Jumps to the next (+1) or previous (-1) turn mark from the position; StepRound the same
// for round marks (a previous round from inside one goes to its start first).
void StepTurn(int direction);
void StepRound(int direction);

// Space: pause or play on; at the end, play again from the start.
void TogglePause();
// ? and F1: the line of keys shows (until pressed again) or goes.
void ToggleHelp();
void Faster();
void Slower();

// Brings every animation of the table to rest as the frames would: cards in flight
// land (a local card joins the hand, an initial-deal card leaves the stock), piles
// and melds stand at their targets, turned fully.
void SettleTable();
void SettleTable(table::TableModel& model);

}  // namespace replay
