// Playback: a recorded session goes through the same packet dispatcher at its
// recorded times, with the client's clock set to the playback position, so the
// table draws, animates and sounds as it did. Nothing is sent: there is no
// connection, and the replay's loop hands no input to the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "replay/format.h"

namespace table {
struct TableModel;
}

namespace replay {

inline constexpr std::array<float, 5> kSpeeds = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
inline constexpr std::size_t kNormalSpeed = 1;          // index of 1x
inline constexpr std::uint32_t kSettleGapMs = 300;      // a pause this long in the recording: the live
                                                        // table had come to rest before the next frame

// A place on the timeline worth jumping to.
struct Mark {
    std::uint32_t atMs = 0;       // the frame's recorded time
    std::size_t frame = 0;        // index of the frame that begins it
    bool round = false;           // a new round (a table set-up that clears the table), else a turn
};

struct Playback {
    bool active = false;                  // a file is loaded
    ReplayFile file;                      // the file as read (frames before any break)
    std::vector<Mark> marks;              // rounds and turns, in time order
    std::size_t next = 0;                 // frames [0, next) have been dispatched
    double positionMs = 0.0;              // playback position on the recording's time
    std::size_t speed = kNormalSpeed;     // index into kSpeeds
    bool paused = false;                  // Space toggles
    platform::FakeClock clock;            // the client's clock while playing
};
Playback& Play();

// The rounds and turns of a file.
std::vector<Mark> FindMarks(const ReplayFile& file);

// Takes file, installs the playback clock and rebuilds the table at its start.
void BeginPlayback(ReplayFile file);

// Removes the playback clock and forgets the file.
void EndPlayback();

// Back to program-start values; removes the playback clock only if a file plays.
void ResetPlayback();

// Moves the position on by realMs of wall time at the chosen speed (unless paused)
// and dispatches every frame that has come due. Takes NetLock.
void Advance(double realMs);

// Rebuilds the table from the start of the file up to ms at once: every frame up to
// it is dispatched with the animations brought to rest and no sound. Takes NetLock.
void SeekTo(std::uint32_t ms);

// Jumps to the next (+1) or previous (-1) turn mark from the position.
void StepTurn(int direction);

void TogglePause();
void Faster();
void Slower();

// Brings every animation of the table to rest as the frames would: cards in flight
// land (a local card joins the hand, an initial-deal card leaves the stock), piles
// and melds stand at their targets, turned fully.
void SettleTable();
void SettleTable(table::TableModel& model);

}  // namespace replay
