/*
 * Keeps the lobby's tables in a map by rising id, with three indexes kept in step: friend codes to
 * tables, each type's public tables that still have a free seat, and each human user's one seat.
 * Tables must leave through Erase so that these indexes and the friend code pool stay consistent.
 * A seat a human gives up queues its table in leftBy_, and CloseDeserted later drops those with no
 * human left. Timers live in a min-heap of (time, id) entries checked against each table's wakeAt,
 * so a moved or cancelled wake only leaves a stale entry behind.
 */
#include "lobby.h"

#include "game_host.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "game/rules.h"

namespace server {
namespace {

// The rules' one list of table types (game/rules.h), which the simulator reads too.
const std::vector<TableType> kTypes = [] {
    std::vector<TableType> types;
    // The rules' entry goes into TableType::stake, which is what a player must hold to sit;
    // RoundStake derives the round stake from it.
    for (const game::TableTypeRule& t : game::kTableTypes) types.push_back({t.key, t.name, t.entry});
    return types;
}();

}  // namespace

const std::vector<TableType>& TableTypes() { return kTypes; }

const TableType* FindTableType(std::uint8_t key) {
    for (const TableType& t : kTypes)
        if (t.key == key) return &t;
    return nullptr;
}

std::vector<TableTypeName> TableTypeNames() {
    std::vector<TableTypeName> names;
    for (const TableType& t : kTypes) names.push_back({t.key, t.name, t.stake, RoundStake(t)});
    return names;
}

int Table::Seated() const {
    int n = 0;
    // Any nonzero user counts, bots too, which is why Bots() is Seated() minus Humans().
    for (std::int64_t u : users) n += u != 0;
    return n;
}

int Table::Humans() const {
    int n = 0;
    for (std::int64_t u : users) n += IsHumanUser(u);
    return n;
}

int Table::FreeSeat() const {
    for (int s = 0; s < kSeats; ++s)
        if (users[s] == 0) return s;
    return -1;
}

Table& Lobby::Open(const TableType& type, bool withFriendCode) {
    // Ids only grow, so the open-public index, ordered by id, lists tables oldest first.
    const std::uint32_t id = nextId_++;
    Table& t = tables_[id];
    t.id = id;
    t.type = &type;
    t.isPrivate = withFriendCode;
    if (withFriendCode) {
        t.friendCode = codes_.Take();
        // A code of 0 from the pool is not indexed, and FindByFriendCode refuses 0 anyway.
        if (t.friendCode != 0) byCode_[t.friendCode] = &t;
    }
    t.host = factory_ ? factory_(type) : std::make_unique<WaitingHost>();
    Reindex(t);
    leftBy_.push_back(id);   // closes at the next tick unless somebody sits down
    WakeAt(t, kTickNow);
    return t;
}

Table* Lobby::Find(std::uint32_t id) {
    auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : &it->second;
}

Table* Lobby::FindByFriendCode(std::int32_t code) {
    if (code == 0) return nullptr;
    auto it = byCode_.find(code);
    return it == byCode_.end() ? nullptr : it->second;
}

Table* Lobby::FindOpenPublic(const TableType& type) {
    auto it = openPublic_.find(&type);
    if (it == openPublic_.end() || it->second.empty()) return nullptr;
    // The lowest id: the earliest opened public table of this type that still has a seat free.
    return it->second.begin()->second;
}

void Lobby::Reindex(Table& t) {
    if (t.isPrivate) return;
    if (t.IsFull()) {
        auto it = openPublic_.find(t.type);
        if (it != openPublic_.end()) it->second.erase(t.id);
    } else {
        // Private tables never enter this index, and emplace leaves an entry that is already there
        // unchanged.
        openPublic_[t.type].emplace(t.id, &t);
    }
}

std::map<std::uint32_t, Table>::iterator Lobby::Erase(std::map<std::uint32_t, Table>::iterator it) {
    const Table& t = it->second;
    if (t.friendCode != 0) {
        byCode_.erase(t.friendCode);
        codes_.Give(t.friendCode);
    }
    if (!t.isPrivate) {
        auto open = openPublic_.find(t.type);
        if (open != openPublic_.end()) open->second.erase(t.id);
    }
    // Its timer goes stale (no table); seats pointing at it are the caller's to clear.
    return tables_.erase(it);
}

void Lobby::Close(std::uint32_t id) {
    auto it = tables_.find(id);
    if (it == tables_.end()) return;
    for (std::int64_t user : it->second.users) {
        // Bot seats are skipped, and a user's seat record is dropped only while it still points at
        // this table.
        auto seat = IsHumanUser(user) ? seats_.find(user) : seats_.end();
        if (seat != seats_.end() && seat->second.tableId == id) seats_.erase(seat);
    }
    Erase(it);
}

int Lobby::Sit(Table& table, std::int64_t userId) {
    const int seat = table.FreeSeat();
    // A user holds at most one seat in the whole lobby, so a second Sit returns -1, as a full
    // table does.
    if (seat < 0 || seats_.count(userId)) return -1;
    table.users[seat] = userId;
    seats_[userId] = SeatRef{table.id, seat};
    Reindex(table);
    return seat;
}

void Lobby::Stand(std::int64_t userId) {
    auto it = seats_.find(userId);
    if (it == seats_.end()) return;
    auto table = tables_.find(it->second.tableId);
    if (table != tables_.end()) {
        Table& t = table->second;
        t.users[it->second.seat] = 0;
        // When the last occupant leaves, bots included, the table is erased at once; otherwise it
        // waits for CloseDeserted.
        if (t.Seated() == 0) {
            Erase(table);
        } else {
            Reindex(t);
            leftBy_.push_back(t.id);
        }
    }
    seats_.erase(it);
}

void Lobby::SeatBot(Table& table, int seat) {
    if (seat < 0 || seat >= kSeats) return;
    const std::int64_t user = table.users[seat];
    if (IsHumanUser(user)) {
        // A human replaced by a bot loses its seat record, and the table may now be deserted.
        seats_.erase(user);
        leftBy_.push_back(table.id);
    }
    table.users[seat] = kBotUser;
    Reindex(table);
}

// Only the tables a player has left (or nobody has sat at yet) can be deserted.
void Lobby::CloseDeserted() {
    std::vector<std::uint32_t> left;
    left.swap(leftBy_);
    for (std::uint32_t id : left) {
        auto it = tables_.find(id);
        if (it == tables_.end()) continue;
        const Table& t = it->second;
        // A host that keeps open, such as a bot-only one, survives with no human.
        if (t.Humans() == 0 && !(t.host && t.host->KeepsOpen())) Erase(it);
    }
}

void Lobby::WakeAt(Table& table, std::uint64_t at) {
    if (at == table.wakeAt) return;
    table.wakeAt = at;
    if (at == 0) return;   // the heap's entry, if any, is now stale
    // Moving the wake leaves the older heap entry stale, since TakeDue drops entries whose time no
    // longer matches wakeAt; a time of 0 cancels the wake.
    wakes_.push_back(Wake{at, table.id});
    std::push_heap(wakes_.begin(), wakes_.end(), std::greater<>());
    CompactWakes();
}

std::vector<std::uint32_t> Lobby::TakeDue(std::uint64_t nowMs) {
    std::vector<std::uint32_t> due;
    while (!wakes_.empty() && wakes_.front().at <= nowMs) {
        const Wake w = wakes_.front();
        std::pop_heap(wakes_.begin(), wakes_.end(), std::greater<>());
        wakes_.pop_back();
        Table* t = Find(w.id);
        if (!t || t->wakeAt != w.at) continue;   // closed, or woken for another time since
        t->wakeAt = 0;
        due.push_back(w.id);
    }
    // Sorted by id, so tables that are due together tick in a fixed order.
    std::sort(due.begin(), due.end());
    return due;
}

// Stale entries leave the heap when their time comes; a table whose deadline keeps
// moving leaves more of them, so past a bound the heap is made again from the tables.
void Lobby::CompactWakes() {
    constexpr std::size_t kSlack = 1024;
    // With 100 tables the heap is rebuilt past 1224 entries, leaving one entry for each table that
    // has a wake.
    if (wakes_.size() <= 2 * tables_.size() + kSlack) return;
    wakes_.clear();
    for (const auto& [id, t] : tables_)
        if (t.wakeAt != 0) wakes_.push_back(Wake{t.wakeAt, id});
    std::make_heap(wakes_.begin(), wakes_.end(), std::greater<>());
}

const SeatRef* Lobby::SeatOf(std::int64_t userId) const {
    auto it = seats_.find(userId);
    return it == seats_.end() ? nullptr : &it->second;
}

int Lobby::Playing() const {
    int n = 0;
    for (const auto& [id, t] : tables_)
        if (t.IsFull()) n += t.Humans();
    return n;
}

int Lobby::Waiting() const {
    int n = 0;
    for (const auto& [id, t] : tables_)
        if (!t.IsFull()) n += t.Humans();
    return n;
}

int Lobby::Bots() const {
    int n = 0;
    for (const auto& [id, t] : tables_) n += t.Seated() - t.Humans();
    return n;
}

}  // namespace server
