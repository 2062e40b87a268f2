// The lobby's indexes and timers against what a walk over its tables would say:
// the open public table of a type (lowest id first), tables by friend code, the
// deserted tables, and the tables whose host is due at a tick.
#include <gtest/gtest.h>

#include <vector>

#include "lobby.h"

namespace server {
namespace {

const TableType& Public() { return *FindTableType(kPublicKeyOffset); }
const TableType& OtherPublic() { return *FindTableType(kPublicKeyOffset + 1); }
const TableType& Private() { return *FindTableType(0); }

struct KeptOpen : TableHost {
    bool KeepsOpen() const override { return true; }
};

// What a walk over every table finds: the lowest id of the type, public, with a free seat.
Table* WalkForOpenPublic(Lobby& lobby, const TableType& type) {
    for (auto& [id, t] : lobby.Tables())
        if (t.type == &type && !t.isPrivate && !t.IsFull()) return &t;
    return nullptr;
}

TEST(LobbyIndex, TheOpenPublicTableIsTheOneAWalkWouldFindThroughSeatingBotsAndLeaving) {
    Lobby lobby;
    std::int64_t next = 100;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(lobby.Open(i % 2 ? OtherPublic() : Public(), false).id);
    lobby.Open(Private(), true);
    auto check = [&](const char* step) {
        for (const TableType* type : {&Public(), &OtherPublic(), &Private()})
            EXPECT_EQ(lobby.FindOpenPublic(*type), WalkForOpenPublic(lobby, *type)) << step << ", type " << +type->key;
    };
    check("opened");
    // Fill the first table of the type: the next one is found.
    Table& first = *lobby.Find(ids[0]);
    const std::int64_t ann = next++;
    lobby.Sit(first, ann);
    lobby.Sit(first, next++);
    lobby.SeatBot(first, 2);
    ASSERT_TRUE(first.IsFull());
    check("the first table full");
    EXPECT_EQ(lobby.FindOpenPublic(Public())->id, ids[2]);
    // A player leaves it: it is open again, and first again.
    lobby.Stand(ann);
    check("a seat free again");
    EXPECT_EQ(lobby.FindOpenPublic(Public())->id, ids[0]);
    // Every table of the type full: none.
    for (std::uint32_t id : {ids[0], ids[2], ids[4]}) {
        Table& t = *lobby.Find(id);
        while (!t.IsFull()) lobby.Sit(t, next++);
    }
    check("every table full");
    EXPECT_EQ(lobby.FindOpenPublic(Public()), nullptr);
    // A table closed by the lobby leaves the index with it.
    lobby.Close(ids[1]);
    check("a table closed");
    EXPECT_EQ(lobby.FindOpenPublic(OtherPublic())->id, ids[3]);
    EXPECT_EQ(lobby.FindOpenPublic(Private()), nullptr) << "a private table is never public";
}

TEST(LobbyIndex, TablesAreFoundByTheirFriendCodeUntilTheyCloseAndTheCountFollows) {
    Lobby lobby;
    std::vector<std::pair<std::int32_t, std::uint32_t>> made;
    for (int i = 0; i < 50; ++i) {
        const Table& t = lobby.Open(Private(), true);
        made.emplace_back(t.friendCode, t.id);
    }
    lobby.Open(Public(), false);
    EXPECT_EQ(lobby.PrivateTables(), 50);
    for (const auto& [code, id] : made) {
        ASSERT_NE(lobby.FindByFriendCode(code), nullptr) << code;
        EXPECT_EQ(lobby.FindByFriendCode(code)->id, id);
    }
    EXPECT_EQ(lobby.FindByFriendCode(0), nullptr) << "a public table has no code";
    // Nobody sat down: at the next tick's look they are deserted, and their codes go.
    lobby.CloseDeserted();
    EXPECT_EQ(lobby.PrivateTables(), 0);
    for (const auto& [code, id] : made) EXPECT_EQ(lobby.FindByFriendCode(code), nullptr) << code;
}

TEST(LobbyIndex, ATableClosesOnceItsLastPlayerHasGoneUnlessItsHostKeepsItOpen) {
    struct Case {
        const char* how;
        bool keptOpen;
        bool leaveByBot;   // the player's seat goes to a bot (else the player stands up)
        bool closes;
    };
    const Case cases[] = {
        {"the player's seat to a bot", false, true, true},
        {"the player stands up, bots stay", false, false, true},
        {"a host that keeps the table open", true, true, false},
    };
    for (const Case& c : cases) {
        Lobby lobby;
        Table& t = lobby.Open(Public(), false);
        const std::uint32_t id = t.id;
        if (c.keptOpen) t.host = std::make_unique<KeptOpen>();
        lobby.Sit(t, 7);
        lobby.Sit(t, 8);
        lobby.SeatBot(t, 2);
        lobby.CloseDeserted();
        ASSERT_NE(lobby.Find(id), nullptr) << c.how << ": closed with players at it";
        for (std::int64_t user : {7, 8}) {
            if (c.leaveByBot) lobby.SeatBot(*lobby.Find(id), lobby.SeatOf(user)->seat);
            else lobby.Stand(user);
        }
        lobby.CloseDeserted();
        EXPECT_EQ(lobby.Find(id) == nullptr, c.closes) << c.how;
        EXPECT_EQ(lobby.SeatOf(7), nullptr) << c.how;
    }
}

TEST(LobbyTimers, ATickTakesOnlyTheTablesDueEachOnceInIdOrderWhateverTheyWereWokenFor) {
    Lobby lobby;
    std::vector<Table*> t;
    for (int i = 0; i < 5; ++i) {
        Table& table = lobby.Open(Public(), false);
        table.host = std::make_unique<KeptOpen>();
        t.push_back(&table);
    }
    EXPECT_EQ(lobby.TakeDue(kTickNow).size(), 5u) << "a new table is due at the next tick";
    EXPECT_TRUE(lobby.TakeDue(1000).empty()) << "taken tables are out of the timers";

    lobby.WakeAt(*t[3], 300);
    lobby.WakeAt(*t[1], 200);
    lobby.WakeAt(*t[0], 500);
    lobby.WakeAt(*t[0], 250);   // earlier: the 500 no longer counts
    lobby.WakeAt(*t[2], 100);
    lobby.WakeAt(*t[2], 400);   // later: nor does the 100
    lobby.WakeAt(*t[4], 150);
    lobby.WakeAt(*t[4], 0);     // not at all
    EXPECT_TRUE(lobby.TakeDue(149).empty());
    EXPECT_EQ(lobby.TakeDue(260), (std::vector<std::uint32_t>{t[0]->id, t[1]->id}));
    lobby.Close(t[3]->id);
    EXPECT_TRUE(lobby.TakeDue(399).empty()) << "a closed table's timer fired";
    EXPECT_EQ(lobby.TakeDue(10000), (std::vector<std::uint32_t>{t[2]->id}));
    EXPECT_TRUE(lobby.TakeDue(100000).empty());
}

// A deadline that keeps moving leaves stale entries; the heap stays bounded and the
// table still fires once, at its last time.
TEST(LobbyTimers, ATimerMovedTenThousandTimesFiresOnceAtItsLastTimeAndTheHeapStaysBounded) {
    Lobby lobby;
    Table& table = lobby.Open(Public(), false);
    table.host = std::make_unique<KeptOpen>();
    lobby.TakeDue(kTickNow);
    constexpr std::uint64_t kMoves = 10000;
    for (std::uint64_t i = 1; i <= kMoves; ++i) lobby.WakeAt(table, 1000 + i);
    EXPECT_LT(lobby.TimersSet(), 2 * kMoves / 3) << "stale entries piled up";
    EXPECT_TRUE(lobby.TakeDue(1000 + kMoves - 1).empty()) << "an earlier time fired";
    EXPECT_EQ(lobby.TakeDue(1000 + kMoves), std::vector<std::uint32_t>{table.id});
    EXPECT_TRUE(lobby.TakeDue(1ULL << 40).empty());
}

}  // namespace
}  // namespace server
