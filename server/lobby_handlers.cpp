// The lobby's requests: a table by type, by friend code or from the picker; leaving
// the waiting screen; emojis; and the table's own frames, which go to its host.
#include <cstdio>
#include <memory>

#include "log.h"
#include "wire/packets.h"
#include "service.h"
#include "table_link.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace tx = net::tx;
namespace rx = net::rx;

constexpr std::uint8_t kModeCreate = 1;       // F1/03 [7]
constexpr std::uint8_t kFlagChosen = 1;       // F1/03 [9]: a type to create, or a friend code
constexpr std::uint8_t kResetTable = 1;       // F2/06 [7]
constexpr std::uint8_t kNoResume = 0;
constexpr std::uint8_t kCurrencyECoins = 0;
constexpr std::uint8_t kEmojiCount = 6;       // emojis 0..5 have pictures

std::string Format(const char* format, long long a) {
    char buf[kMaxNoticeText];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

}  // namespace

// ---- TableLink ---------------------------------------------------------------------------------
TableLink::~TableLink() { service_.Rearm(tableId_); }

void Service::Rearm(std::uint32_t tableId) {
    if (Table* t = lobby_.Find(tableId)) lobby_.WakeAt(*t, t->host ? t->host->NextTick() : 0);
}

void TableLink::SendToSeat(int seat, const Frame& frame) {
    if (seat < 0 || seat >= kSeats || !IsHumanUser(table_.users[seat])) return;
    if (Session* s = service_.SessionOf(table_.users[seat])) service_.Send(*s, frame);
}

void TableLink::SendToAll(const Frame& frame) {
    for (int seat = 0; seat < kSeats; ++seat) SendToSeat(seat, frame);
}

std::int64_t TableLink::SeatUser(int seat) const {
    return seat >= 0 && seat < kSeats ? table_.users[seat] : 0;
}

// The round's eCoins move in one transaction, written away from the loop; the host
// hears the outcome when it is done. A refused one is on record as void and told.
void TableLink::Settle(const std::array<std::int64_t, kSeats>& deltas, const std::string& kind) {
    std::vector<std::pair<std::int64_t, std::int64_t>> changes;
    for (int seat = 0; seat < kSeats; ++seat)
        if (IsHumanUser(table_.users[seat]) && deltas[seat] != 0) changes.emplace_back(table_.users[seat], deltas[seat]);
    if (changes.empty()) {
        table_.host->OnSettled(*this, true);   // bots only: nothing moves, no transaction
        return;
    }
    auto result = std::make_shared<Transfer>(Transfer::Failed);
    Service& service = service_;
    const std::uint32_t tableId = table_.id;
    service.WriteDetached([changes, kind, result](AccountStore& st) mutable { *result = st.Settle(changes, kind); },
                          [&service, tableId, changes, kind, result] {
                              service.Settled(tableId, changes, kind, *result);
                          });
}

void TableLink::RecordVoid(const std::string& kind, const std::string& why) {
    std::string note = why + "; table " + std::to_string(table_.id) + ", users";
    for (std::int64_t user : table_.users)
        if (IsHumanUser(user)) note += " " + std::to_string(user);
    service_.WriteDetached([kind, note](AccountStore& st) { st.RecordVoidRound(kind, note); });
}

// A settlement written (or refused): the players' new balances, and the table's host.
void Service::Settled(std::uint32_t tableId, const std::vector<std::pair<std::int64_t, std::int64_t>>& changes,
                      const std::string& kind, Transfer result) {
    Table* table = lobby_.Find(tableId);
    const bool applied = result == Transfer::Done;
    if (applied) {
        for (const auto& [user, delta] : changes) SendProfileTo(user);
    } else {
        // Never silently: the players hear it, and the round is on record as void.
        const char* reason = result == Transfer::HouseShort ? "the house cannot pay" : "the database refused it";
        Log(kLogError, "table %u: settlement refused (%s); the round is void", tableId, reason);
        std::string note = std::string(reason) + "; table " + std::to_string(tableId) + ", users";
        for (const auto& [user, delta] : changes) {
            note += " " + std::to_string(user);
            if (Session* s = SessionOf(user))
                Notice(*s, "The server could not settle this round: it counts as void, no eCoins moved.", kStyleLong);
        }
        WriteDetached([kind, note](AccountStore& st) { st.RecordVoidRound(kind, note); });
    }
    if (!table) return;
    TableLink link(*this, *table);
    table->host->OnSettled(link, applied);
}

std::optional<SeatPlayer> TableLink::Player(int seat) const {
    const std::int64_t user = SeatUser(seat);
    if (!IsHumanUser(user)) return std::nullopt;
    const std::optional<Account> a = service_.store_.ById(user);
    if (!a) return std::nullopt;
    return SeatPlayer{a->nickname, a->eCoins};
}

void TableLink::CountBotRound(bool botWon) { service_.lobby_.CountBotRound(botWon); }

bool TableLink::HasWorkers() const { return service_.botWorkers_ != nullptr; }

// The table is found again by id when the work is done (ids are never reused): a table
// closed meanwhile drops the answer.
void TableLink::RunAside(std::function<void()> work, std::function<void(TableContext&, TableHost&)> done) {
    if (!service_.botWorkers_) return;
    Service& service = service_;
    const std::uint32_t tableId = table_.id;
    service.botWorkers_->Post(std::move(work), [&service, tableId, done = std::move(done)] {
        Table* table = service.lobby_.Find(tableId);
        if (!table || !table->host) return;
        TableLink link(service, *table);
        done(link, *table->host);
    });
}

void TableLink::SeatBot(int seat) {
    if (seat < 0 || seat >= kSeats || table_.users[seat] != 0) return;
    service_.lobby_.SeatBot(table_, seat);
}

void TableLink::SendHome(int seat) {
    const std::int64_t user = SeatUser(seat);
    if (!IsHumanUser(user)) return;
    if (Session* s = service_.SessionOf(user)) service_.Send(*s, BuildGoHome());
    service_.lobby_.SeatBot(table_, seat);
}

// ---- Requests ----------------------------------------------------------------------------------
bool Service::OnTableRequest(Session& s, const wire::FrameReader& f) {
    using namespace tx::table_request;
    std::uint8_t mode = 0, key = 0, flag = 0;
    std::int32_t friendCode = 0;
    if (!f.U8(kMode, mode) || !f.U8(kKey, key) || !f.U8(kFlag, flag) || !f.I32(kFriendCode, friendCode)) return false;
    const std::optional<Account> a = SignedInAccount(s);
    if (!a) {
        Notice(s, "Sign in first.");
        return true;
    }
    if (stopping_ && !lobby_.SeatOf(a->userId)) {
        Notice(s, "The server is stopping: no new games.");
        return true;
    }
    if (a->nickname.size() < kNicknameMin) {
        Notice(s, "You need to set your nick name to play.");
        return true;
    }
    if (const SeatRef* seat = lobby_.SeatOf(a->userId)) {
        Notice(s, "You are at a table already.");
        if (Table* t = lobby_.Find(seat->tableId)) {
            // A running game replays itself; a fresh set-up would wipe the round off the screen.
            TableLink link(*this, *t);
            if (!t->host->OnReturn(link, seat->seat)) SendTableTo(s, *t, seat->seat);
        }
        return true;
    }

    if (seating_.contains(a->userId)) {
        Notice(s, "Your table request is on its way.");
        return true;
    }

    const TableType* type = nullptr;
    if (mode == kModeCreate && flag == kFlagChosen) {
        type = key < kPublicKeyOffset ? FindTableType(key) : nullptr;
        if (!type) {
            Notice(s, "That table type is not offered.");
            return true;
        }
    } else if (flag == kFlagChosen) {
        // Four digits are quickly tried: a player who keeps missing waits, longer each time.
        const std::uint64_t now = NowMs();
        FailureGuard& guard = friendCodeGuards_[a->userId];
        if (guard.Locked(now)) {
            const std::uint64_t minutes = (guard.lockedUntilMs - now + 59999) / 60000;
            Notice(s, Format("Too many wrong friend codes: try again in %lld min.", static_cast<long long>(minutes)));
            return true;
        }
        const Table* table = lobby_.FindByFriendCode(friendCode);
        if (!table || table->IsFull()) {
            guard.Fail(now, kFriendCodeTries, options_.lockoutMs);
            if (guard.Locked(now))
                Log(kLogWarn, "user %lld: too many wrong friend codes", static_cast<long long>(a->userId));
            Notice(s, Format("No open table has the friend code %lld.", friendCode));
            return true;
        }
        guard.Succeed();
        type = table->type;
    } else {
        type = key < kPublicKeyOffset ? FindTableType(static_cast<std::uint8_t>(key + kPublicKeyOffset)) : nullptr;
        if (!type) {
            Notice(s, "That table type is not offered.");
            return true;
        }
    }
    // Refused from a read, without a write: a balance too low.
    if (a->eCoins < type->stake) {
        Notice(s, Format("You need %lld eCoins to sit at this table.", type->stake));
        return true;
    }
    // The loop's read may be older than a cash-out or a spin of the account still
    // queued for the store (from another connection of it, say). So the balance is
    // read again by the store, in its order, behind every write of the account
    // already queued; from now until that answer the account neither cashes out nor
    // spins (IsPlaying), and once seated it cannot either: what was read stays at
    // stake until the player leaves.
    const std::int64_t user = a->userId;
    seating_[user] = s.conn;
    s.seatingUser = user;
    auto balance = std::make_shared<std::int64_t>(-1);
    Write(
        s, [user, balance](AccountStore& st) {
            if (const std::optional<Account> now = st.ById(user)) *balance = now->eCoins;
        },
        [this, user, mode, flag, friendCode, type, balance](Session& session) {
            EndSeating(session);
            PlaceAtTable(session, user, mode, flag, friendCode, *type, *balance);
        });
    return true;
}

void Service::EndSeating(Session& s) {
    if (s.seatingUser == 0) return;
    auto it = seating_.find(s.seatingUser);
    if (it != seating_.end() && it->second == s.conn) seating_.erase(it);
    s.seatingUser = 0;
}

void Service::PlaceAtTable(Session& s, std::int64_t user, std::uint8_t mode, std::uint8_t flag, std::int32_t friendCode,
                           const TableType& type, std::int64_t balance) {
    if (s.userId != user) return;   // signed out, or taken over by another connection, meanwhile
    if (stopping_) {
        Notice(s, "The server is stopping: no new games.");
        return;
    }
    if (lobby_.SeatOf(user)) {
        Notice(s, "You are at a table already.");
        return;
    }
    if (balance < type.stake) {
        Notice(s, Format("You need %lld eCoins to sit at this table.", type.stake));
        return;
    }
    const std::optional<Account> a = store_.ById(user);
    if (!a) return;
    // The table is found again: it may have filled or gone while the balance was read.
    Table* table = nullptr;
    if (flag == kFlagChosen && mode != kModeCreate) {
        table = lobby_.FindByFriendCode(friendCode);
        if (!table || table->IsFull()) {
            Notice(s, Format("No open table has the friend code %lld.", friendCode));
            return;
        }
    } else if (flag != kFlagChosen) {
        table = lobby_.FindOpenPublic(type);
    }
    const bool created = table == nullptr;
    if (created && mode == kModeCreate && lobby_.PrivateTables() >= kFriendCodeSpan) {
        Notice(s, "Every friend code is in use just now. Try a public table, or again later.");
        return;
    }
    if (created) table = &lobby_.Open(type, mode == kModeCreate);
    SeatAt(s, *a, *table);
    if (created && table->friendCode != 0) {
        Notice(s, Format("Friend code %lld: give it to the friends you want at your table.", table->friendCode),
               kStyleLong);
    }
}

void Service::SeatAt(Session& s, const Account& a, Table& t) {
    const int seat = lobby_.Sit(t, a.userId);
    if (seat < 0) {
        Notice(s, "That table is full.");
        return;
    }
    Log(kLogInfo, "user %lld sits at table %u seat %d", static_cast<long long>(a.userId), t.id, seat);
    Send(s, BuildLoginResult(rx::login_result::kWaiting, static_cast<float>(a.eCoins), static_cast<float>(a.jewels)));
    SendTableTo(s, t, seat);
    TableLink link(*this, t);
    for (int other = 0; other < kSeats; ++other) {
        if (other == seat || !IsHumanUser(t.users[other])) continue;
        link.SendToSeat(other, BuildSeatName(static_cast<std::uint8_t>(seat), a.nickname));
        link.SendToSeat(other, BuildSeatBalance(static_cast<std::uint8_t>(seat), static_cast<std::uint32_t>(a.eCoins)));
        link.SendToSeat(other, BuildWaitingProgress(static_cast<std::uint8_t>(t.Seated())));
    }
    t.host->OnSeated(link, seat);
    if (t.IsFull()) {
        link.SendToAll(BuildNotice(kStyleLong, "The table is full. The game begins."));
        t.host->OnFull(link);
    }
}

void Service::SendTableTo(const Session& s, const Table& t, int seat) {
    Send(s, BuildTableSetUp(kResetTable, static_cast<std::uint8_t>(seat), kNoResume, kCurrencyECoins));
    for (int other = 0; other < kSeats; ++other) {
        if (!IsHumanUser(t.users[other])) continue;
        const std::optional<Account> a = store_.ById(t.users[other]);
        if (!a) continue;
        Send(s, BuildSeatName(static_cast<std::uint8_t>(other), a->nickname));
        Send(s, BuildSeatBalance(static_cast<std::uint8_t>(other), static_cast<std::uint32_t>(a->eCoins)));
    }
    Send(s, BuildWaitingProgress(static_cast<std::uint8_t>(t.Seated())));
}

void Service::LeaveTable(std::int64_t userId, bool disconnected) {
    const SeatRef* ref = lobby_.SeatOf(userId);
    if (!ref) return;
    Table* t = lobby_.Find(ref->tableId);
    const int seat = ref->seat;
    if (t) {
        TableLink link(*this, *t);
        if (disconnected) t->host->OnDisconnect(link, seat);
        // A running game keeps the seat for the player's return.
        if (t->host->IsPlaying()) return;
    }
    const std::uint32_t tableId = ref->tableId;
    lobby_.Stand(userId);
    if (Table* left = lobby_.Find(tableId)) {
        TableLink link(*this, *left);
        link.SendToAll(BuildSeatName(static_cast<std::uint8_t>(seat), ""));
        link.SendToAll(BuildWaitingProgress(static_cast<std::uint8_t>(left->Seated())));
    }
}

// Seated, or about to be: a table request's balance read is on its way.
bool Service::IsPlaying(std::int64_t userId) { return lobby_.SeatOf(userId) != nullptr || seating_.contains(userId); }

bool Service::OnLeaveWaiting(Session& s, const wire::FrameReader&) {
    if (s.userId == 0) return true;
    const SeatRef* ref = lobby_.SeatOf(s.userId);
    if (!ref) {
        Send(s, BuildGoHome());
        return true;
    }
    Table* t = lobby_.Find(ref->tableId);
    if (t && t->host->IsPlaying()) {
        // Between rounds the host sends the player home at once; during a round the seat
        // is played for and the player goes home after the round's settlement.
        TableLink link(*this, *t);
        switch (t->host->OnLeave(link, ref->seat)) {
            case LeaveAnswer::Now: break;
            case LeaveAnswer::AtEnd: Notice(s, "You leave the table when this round ends."); break;
            case LeaveAnswer::Refused: Notice(s, "The game is running: you cannot leave now."); break;
        }
        return true;
    }
    LeaveTable(s.userId, false);
    Send(s, BuildGoHome());
    return true;
}

bool Service::OnSendEmoji(Session& s, const wire::FrameReader& f) {
    using namespace tx::send_emoji;
    std::uint8_t index = 0;
    if (!f.U8(kIndex, index)) return false;
    const SeatRef* ref = s.userId ? lobby_.SeatOf(s.userId) : nullptr;
    Table* t = ref ? lobby_.Find(ref->tableId) : nullptr;
    if (!t || index >= kEmojiCount) return true;
    TableLink link(*this, *t);
    link.SendToAll(BuildEmoji(static_cast<std::uint8_t>(ref->seat), index));
    return true;
}

bool Service::OnTableFrame(Session& s, const wire::FrameReader& f) {
    const SeatRef* ref = s.userId ? lobby_.SeatOf(s.userId) : nullptr;
    Table* t = ref ? lobby_.Find(ref->tableId) : nullptr;
    if (!t) return true;
    TableLink link(*this, *t);
    t->host->OnPlayerFrame(link, ref->seat, f);
    return true;
}

}  // namespace server
