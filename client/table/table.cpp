// The live table and the binding of the current one.
#include "table/table.h"

namespace table {
namespace {

constexpr std::uint64_t kNsPerMs = 1000000ull;

// This stays null until the first Bind, and while it is null Current falls back to the live table.
Table*& Bound() {
    static Table* bound = nullptr;
    return bound;
}

}  // namespace

Table& LiveTable() {
    static Table live;
    return live;
}

Table& Current() {
    Table* bound = Bound();
    return bound ? *bound : LiveTable();
}

Table* Bind(Table& table) {
    // Taking &Current() rather than the raw pointer means the first call returns the live table,
    // never null, so TableScope can always restore it.
    Table* previous = &Current();
    Bound() = &table;
    return previous;
}

std::uint64_t Now64() {
    const platform::FakeClock* clock = Current().clock;
    // Fake nanoseconds are divided down to milliseconds; 2,500,000,000 ns gives 2500.
    return clock ? clock->nowNs.load() / kNsPerMs : platform::Ticks64();
}

std::uint32_t NowMs() {
    const platform::FakeClock* clock = Current().clock;
    return clock ? static_cast<std::uint32_t>(clock->nowNs.load() / kNsPerMs) : platform::TicksMs();
}

}  // namespace table
