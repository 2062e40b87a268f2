// What a join costs as the server fills: a seat at an open public table, a private
// table made (its friend code drawn, the count of private tables checked), a table
// found by its friend code, and the tick's look at the tables' timers, each with 10
// and with 10,000 tables open. The lines should read the same for both: the lobby
// keeps an index for each of these, so none of them walks the tables.
//
// The tables: half private, half public and full, and one public table with a free
// seat opened last (where a walk in id order would find it last of all). Nothing is
// due in the timers but what the benchmark sets itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "lobby.h"

namespace {

using server::Lobby;
using server::Table;
using server::TableType;

constexpr std::int64_t kFirstUser = 1'000'000;
constexpr std::uint64_t kFarAway = 1ULL << 40;   // a timer that never comes due here

struct Filled {
    Lobby lobby;
    std::vector<std::int32_t> codes;
    const TableType* privateType = nullptr;
    const TableType* publicType = nullptr;
};

// `tables` open tables as described above; every one's host has a timer set far away.
void Fill(Filled& f, int tables) {
    f.privateType = server::FindTableType(0);
    f.publicType = server::FindTableType(server::kPublicKeyOffset);
    std::int64_t user = kFirstUser;
    for (int i = 0; i + 1 < tables; ++i) {
        const bool priv = i % 2 == 0;
        Table& t = f.lobby.Open(priv ? *f.privateType : *f.publicType, priv);
        if (priv) {
            f.codes.push_back(t.friendCode);
            f.lobby.Sit(t, user++);
        } else {
            for (int seat = 0; seat < server::kSeats; ++seat) f.lobby.Sit(t, user++);
        }
    }
    Table& open = f.lobby.Open(*f.publicType, false);
    f.lobby.Sit(open, user++);
    f.lobby.CloseDeserted();   // none is: each has a player
    f.lobby.TakeDue(server::kTickNow);   // Open's "at the next tick"
    for (auto& [id, t] : f.lobby.Tables()) f.lobby.WakeAt(t, kFarAway + id);
}

// A player asks for a public table: the open one is found and the seat taken; the
// player then leaves again so every iteration finds the same lobby.
void BM_JoinPublic(benchmark::State& state) {
    Filled f;
    Fill(f, static_cast<int>(state.range(0)));
    const std::int64_t player = 1;
    for (auto _ : state) {
        Table* t = f.lobby.FindOpenPublic(*f.publicType);
        benchmark::DoNotOptimize(t);
        f.lobby.Sit(*t, player);
        f.lobby.Stand(player);
    }
}
BENCHMARK(BM_JoinPublic)->Arg(10)->Arg(10000);

// A player makes a private table: the count checked, a free code drawn, the table
// opened and sat at; it closes again when the player leaves.
void BM_CreatePrivate(benchmark::State& state) {
    Filled f;
    Fill(f, static_cast<int>(state.range(0)));
    const std::int64_t player = 1;
    for (auto _ : state) {
        if (f.lobby.PrivateTables() >= server::kFriendCodeSpan) state.SkipWithError("every code taken");
        Table& t = f.lobby.Open(*f.privateType, true);
        f.lobby.Sit(t, player);
        f.lobby.Stand(player);
    }
}
BENCHMARK(BM_CreatePrivate)->Arg(10)->Arg(10000);

// A friend joins by code (the table found; the seat is not taken, to keep the lobby as it is).
void BM_FindByFriendCode(benchmark::State& state) {
    Filled f;
    Fill(f, static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.lobby.FindByFriendCode(f.codes[i]));
        i = (i + 1) % f.codes.size();
    }
}
BENCHMARK(BM_FindByFriendCode)->Arg(10)->Arg(10000);

// A tick with one table due among all the others: that one comes out, is woken again.
void BM_TickWithOneTableDue(benchmark::State& state) {
    Filled f;
    Fill(f, static_cast<int>(state.range(0)));
    Table& due = f.lobby.Tables().begin()->second;
    std::uint64_t now = 1;
    for (auto _ : state) {
        f.lobby.WakeAt(due, now);
        benchmark::DoNotOptimize(f.lobby.TakeDue(now));
        ++now;
    }
}
BENCHMARK(BM_TickWithOneTableDue)->Arg(10)->Arg(10000);

// For comparison: what finding the open public table cost when it walked the tables
// in id order (as the lobby did before it kept the index).
void BM_WalkForOpenPublicTable(benchmark::State& state) {
    Filled f;
    Fill(f, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Table* found = nullptr;
        for (auto& [id, t] : f.lobby.Tables()) {
            if (t.type == f.publicType && t.friendCode == 0 && !t.IsFull()) {
                found = &t;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_WalkForOpenPublicTable)->Arg(10)->Arg(10000);

}  // namespace
