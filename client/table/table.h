// A table as a value: the model of one three-seat table and the clock its timers,
// animations and lifetimes read. The live session owns one (LiveTable); a replay's
// player owns its own and binds it while it plays, so a recording never touches the
// live table and the live connection's clock never runs at a playback position.
//
// The table's handlers, drawing and timers work on the bound table (Current, which
// Model() returns the model of); it is the live one unless a TableScope or Bind says
// otherwise. All of it is main-thread state.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "table/model.h"
#include "wire/packets_out.h"

namespace table {

// Where a table's requests go: true when the frame was handed on.
using Sender = bool (*)(const net::OutFrame& frame);

struct Table {
    TableModel model;
    // The table's own clock; null reads the client's (platform::TicksMs and Ticks64).
    const platform::FakeClock* clock = nullptr;
    // Where its requests go; null sends nothing (a replay's table).
    Sender sender = nullptr;
};

// The live session's table.
Table& LiveTable();

// The table the main thread works on now.
Table& Current();

// Makes table the current one and returns the one it replaces (never null).
Table* Bind(Table& table);

// Binds a table for a scope and puts the previous one back at its end.
class TableScope {
public:
    explicit TableScope(Table& table) : previous_(Bind(table)) {}
    ~TableScope() { Bind(*previous_); }
    TableScope(const TableScope&) = delete;
    TableScope& operator=(const TableScope&) = delete;

private:
    Table* previous_;
};

// The current table's clock: milliseconds, 32 and 64 bits, as platform::TicksMs and
// platform::Ticks64 count them.
std::uint32_t NowMs();
std::uint64_t Now64();

}  // namespace table
