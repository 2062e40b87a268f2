#include "lobby.h"

#include "game_host.h"

#include <unordered_set>

#include <iterator>

#include "game/rules.h"
#include "random.h"

namespace server {
namespace {

// The rules' one list of table types (game/rules.h), which the simulator reads too.
const std::vector<TableType> kTypes = [] {
    std::vector<TableType> types;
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
    const std::uint32_t id = nextId_++;
    Table& t = tables_[id];
    t.id = id;
    t.type = &type;
    if (withFriendCode) t.friendCode = FreeFriendCode();
    t.host = factory_ ? factory_(type) : std::make_unique<WaitingHost>();
    return t;
}

// A few random draws, then every code from a random start: bounded either way. With
// all codes taken (callers check PrivateTables() first) the last one is shared.
std::int32_t Lobby::FreeFriendCode() {
    for (int i = 0; i < kFriendCodeDraws; ++i) {
        const std::int32_t code = kFriendCodeMin + static_cast<std::int32_t>(RandomBelow(kFriendCodeSpan));
        if (!FindByFriendCode(code)) return code;
    }
    std::unordered_set<std::int32_t> taken;
    for (const auto& [id, t] : tables_)
        if (t.friendCode != 0) taken.insert(t.friendCode);
    const std::int32_t start = static_cast<std::int32_t>(RandomBelow(kFriendCodeSpan));
    for (std::int32_t i = 0; i < kFriendCodeSpan; ++i) {
        const std::int32_t code = kFriendCodeMin + (start + i) % kFriendCodeSpan;
        if (!taken.contains(code)) return code;
    }
    return kFriendCodeMin + start;
}

int Lobby::PrivateTables() const {
    int n = 0;
    for (const auto& [id, t] : tables_) n += t.friendCode != 0 ? 1 : 0;
    return n;
}

Table* Lobby::Find(std::uint32_t id) {
    auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : &it->second;
}

Table* Lobby::FindByFriendCode(std::int32_t code) {
    if (code == 0) return nullptr;
    for (auto& [id, t] : tables_)
        if (t.friendCode == code) return &t;
    return nullptr;
}

Table* Lobby::FindOpenPublic(const TableType& type) {
    for (auto& [id, t] : tables_)
        if (t.type == &type && t.friendCode == 0 && !t.IsFull()) return &t;
    return nullptr;
}

int Lobby::Sit(Table& table, std::int64_t userId) {
    const int seat = table.FreeSeat();
    if (seat < 0 || seats_.count(userId)) return -1;
    table.users[seat] = userId;
    seats_[userId] = SeatRef{table.id, seat};
    return seat;
}

void Lobby::Stand(std::int64_t userId) {
    auto it = seats_.find(userId);
    if (it == seats_.end()) return;
    if (Table* t = Find(it->second.tableId)) {
        t->users[it->second.seat] = 0;
        if (t->Seated() == 0) tables_.erase(t->id);
    }
    seats_.erase(it);
}

void Lobby::SeatBot(Table& table, int seat) {
    if (seat < 0 || seat >= kSeats) return;
    const std::int64_t user = table.users[seat];
    if (IsHumanUser(user)) seats_.erase(user);
    table.users[seat] = kBotUser;
}

void Lobby::CloseDeserted() {
    for (auto it = tables_.begin(); it != tables_.end();) {
        const Table& t = it->second;
        const bool deserted = t.Humans() == 0 && !(t.host && t.host->KeepsOpen());
        it = deserted ? tables_.erase(it) : std::next(it);
    }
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
