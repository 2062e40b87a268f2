// The lobby: the table types the server offers, the tables that are open, and who
// sits where.
//
// The seam for the card game
// --------------------------
// A Table owns one TableHost. The lobby seats and unseats players; everything that
// happens at a table once players sit there belongs to its host. The service calls
// the host:
//
//   OnSeated(ctx, seat)          a player took the seat (the lobby has told the table)
//   OnFull(ctx)                  the third seat is taken: a game may start
//   OnPlayerFrame(ctx, seat, f)  a table frame from the player in the seat: F2/00, F2/02,
//                                F2/03, F2/06 (resume acknowledgement), F3/00 .. F3/08
//   OnTick(ctx, nowMs)           at the server's first tick (about four a second) at or
//                                after NextTick(); the lobby keeps the tables' next ticks
//                                in a timer heap, so a tick costs what is due
//   NextTick()                   when OnTick next has work: asked after every call above
//                                (kTickNow: every tick; 0: not until another call)
//   OnDisconnect(ctx, seat)      the seat's player lost the connection; a full table keeps
//                                the seat (the player may come back with the token), a
//                                table still waiting frees it
//   IsPlaying()                  a game runs: the player is "playing" for cash-out and login
//   OnReturn(ctx, seat)          the seat's player signed in again (token login) while the
//                                seat was kept; true when the host has sent the table itself
//   KeepsOpen()                  the table stays open with nobody but bots at it
//   OnSettled(ctx, applied)      a Settle() the host asked for was written (or refused:
//                                the round is on record as void and the players were told)
//   RoundInPlay()                a round is dealt and not yet settled (shutdown waits for it)
//   OnShutdown(ctx, graceMs)     the server is stopping: no new round; tell the seats
//   VoidRound(ctx)               the shutdown's grace is over: end the round unsettled,
//                                on record as void, the players told
//
// and the host acts on the world only through its TableContext: frames to one seat
// or to every seat, the user in a seat, and Settle(), which applies the eCoin
// changes of a round to the players' balances and the house in one transaction of
// the account store, written away from the event loop (OnSettled follows; at once
// when only bots played). RecordVoid() puts a round on record as void. Player() tells
// the name and eCoins of the user in a seat; SeatBot() gives an empty seat to one of
// the house's bots (the lobby counts it as taken); SendHome() sends a seated player
// home and gives the seat to a bot. Bots sit in the lobby under kBotUser.
//
// The server installs the card game's host (game_host.h) with SetHostFactory; a lobby
// without a factory gives every table the WaitingHost: a full table simply waits and
// its frames are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "friend_codes.h"
#include "replies.h"

namespace wire {
class FrameReader;
}

namespace server {

inline constexpr int kSeats = 3;
inline constexpr std::uint8_t kPublicKeyOffset = 5;     // picker keys 5..9 are the public tables of types 0..4
inline constexpr std::uint64_t kTickNow = 1;            // NextTick(): due at the next tick

struct TableType {
    std::uint8_t key;        // 0..4 private (made with a friend code), 5..9 public
    const char* name;        // at most 6 letters: it must fit a picker slot
    std::int64_t stake;      // eCoins a player needs to sit down
};

// The types announced in F1/0A (at most five).
const std::vector<TableType>& TableTypes();
const TableType* FindTableType(std::uint8_t key);
std::vector<TableTypeName> TableTypeNames();

// ---- The seam --------------------------------------------------------------------------
inline constexpr std::int64_t kBotUser = -1;             // Table::users entry of a bot's seat
inline bool IsHumanUser(std::int64_t user) { return user > 0; }

struct SeatPlayer {
    std::string name;             // the nickname
    std::int64_t balance = 0;     // eCoins now
};

class TableHost;

class TableContext {
public:
    virtual ~TableContext() = default;
    virtual void SendToSeat(int seat, const Frame& frame) = 0;
    virtual void SendToAll(const Frame& frame) = 0;
    virtual std::int64_t SeatUser(int seat) const = 0;    // 0 = empty
    virtual const TableType& Type() const = 0;
    // Applies one eCoin change per seat (0 for an empty seat) and the house's
    // opposite of their sum, together; the host's OnSettled tells the outcome.
    virtual void Settle(const std::array<std::int64_t, kSeats>& deltas, const std::string& kind) = 0;
    // Records a round that ends unsettled as void, with the players' accounts and why.
    virtual void RecordVoid(const std::string& kind, const std::string& why) = 0;
    // The player in the seat; nothing for an empty seat, a bot or a missing account.
    virtual std::optional<SeatPlayer> Player(int seat) const = 0;
    // An empty seat becomes a bot's (a seat a player holds is left alone).
    virtual void SeatBot(int seat) = 0;
    // The player in the seat leaves the table for home (told with F1/0B when
    // connected); the seat becomes a bot's.
    virtual void SendHome(int seat) = 0;
    // A round with bots at the table ended, won by a bot or by a player (the
    // master agents' counters).
    virtual void CountBotRound(bool botWon) = 0;
    // Work away from the loop (the bots' decisions): whether the server has worker
    // threads for it, and a job for them. `work` runs on a worker and touches only what
    // it owns; `done` runs on the loop afterwards, with the table's context and host,
    // when the table is still open then (dropped otherwise, and once the server stops).
    virtual bool HasWorkers() const { return false; }
    virtual void RunAside(std::function<void()> /*work*/, std::function<void(TableContext&, TableHost&)> /*done*/) {}
};

// What a host made of a player's request to leave a table whose game runs.
enum class LeaveAnswer : std::uint8_t {
    Refused,   // the player stays
    Now,       // the player went home (the host sent it there)
    AtEnd,     // the player goes home when the running round has been settled
};

class TableHost {
public:
    virtual ~TableHost() = default;
    virtual void OnSeated(TableContext&, int /*seat*/) {}
    virtual void OnFull(TableContext&) {}
    virtual void OnPlayerFrame(TableContext&, int /*seat*/, const wire::FrameReader&) {}
    virtual void OnTick(TableContext&, std::uint64_t /*nowMs*/) {}
    virtual void OnDisconnect(TableContext&, int /*seat*/) {}
    virtual bool IsPlaying() const { return false; }
    virtual bool OnReturn(TableContext&, int /*seat*/) { return false; }
    virtual LeaveAnswer OnLeave(TableContext&, int /*seat*/) { return LeaveAnswer::Refused; }
    virtual bool KeepsOpen() const { return false; }
    virtual void OnSettled(TableContext&, bool /*applied*/) {}
    virtual bool RoundInPlay() const { return false; }
    virtual void OnShutdown(TableContext&, std::uint64_t /*graceMs*/) {}
    virtual void VoidRound(TableContext&) {}
    // When OnTick next has something to do (the clock of OnTick's nowMs); kTickNow for
    // every tick, 0 for nothing until the host is called again.
    virtual std::uint64_t NextTick() const { return kTickNow; }
};

// Seats players and waits; the card game replaces it.
class WaitingHost : public TableHost {
public:
    std::uint64_t NextTick() const override { return 0; }
};

using TableHostFactory = std::function<std::unique_ptr<TableHost>(const TableType&)>;

// ---- Tables -------------------------------------------------------------------------------
struct Table {
    std::uint32_t id = 0;
    const TableType* type = nullptr;
    std::int32_t friendCode = 0;                 // 0 for a public table
    bool isPrivate = false;                      // opened with a friend code
    std::array<std::int64_t, kSeats> users{};    // user in each seat; 0 = empty
    std::unique_ptr<TableHost> host;
    std::uint64_t wakeAt = 0;                    // the host's next tick in the lobby's timers; 0 = none

    int Seated() const;                          // players and bots
    int Humans() const;                          // players only
    int FreeSeat() const;                        // -1 when full
    bool IsFull() const { return Seated() == kSeats; }
};

struct SeatRef {
    std::uint32_t tableId = 0;
    int seat = -1;
};

// Every lookup a join needs costs the same however many tables are open: tables by
// friend code, the public tables with a free seat by type (lowest id first), and the
// count of private tables. Tables are added and removed only through the lobby, which
// keeps these in step.
class Lobby {
public:
    void SetHostFactory(TableHostFactory factory) { factory_ = std::move(factory); }

    // A new table of the type; private tables get a friend code no open table has
    // (check PrivateTables() < kFriendCodeSpan first: past it the table gets none).
    // Its host is ticked at the next tick.
    Table& Open(const TableType& type, bool withFriendCode);
    Table* Find(std::uint32_t id);
    Table* FindByFriendCode(std::int32_t code);
    // Open tables with a friend code; at kFriendCodeSpan every code is taken.
    int PrivateTables() const { return static_cast<int>(byCode_.size()); }
    // The public table of the type with a free seat and the lowest id, if any.
    Table* FindOpenPublic(const TableType& type);

    // Seats the user in the table's first free seat; the seat, or -1 when full.
    int Sit(Table& table, std::int64_t userId);
    // Gives a seat to a bot: a player sitting there stands up (the table stays).
    void SeatBot(Table& table, int seat);
    // Frees the user's seat; the table closes when nobody is left.
    void Stand(std::int64_t userId);
    // Closes the tables a player has left since the last call that have no player
    // left at them, unless their host keeps them open (call outside any host's call:
    // the host goes with its table).
    void CloseDeserted();
    // Closes the table at once, whoever sits there (outside any host's call).
    void Close(std::uint32_t id);
    // Where the user sits, if anywhere.
    const SeatRef* SeatOf(std::int64_t userId) const;

    // ---- The tables' timers ----------------------------------------------------------------
    // The table's host is next ticked at the first tick at or after `at` (0: not at all).
    void WakeAt(Table& table, std::uint64_t at);
    // The tables due by nowMs, by id; each is out of the timers until woken again.
    std::vector<std::uint32_t> TakeDue(std::uint64_t nowMs);
    std::size_t TimersSet() const { return wakes_.size(); }

    // Walk and change tables' hosts and seats through here; add or remove tables only
    // with the calls above.
    std::map<std::uint32_t, Table>& Tables() { return tables_; }
    const std::map<std::uint32_t, Table>& Tables() const { return tables_; }
    int Playing() const;   // users at full tables
    int Waiting() const;   // users at tables still filling
    int Bots() const;      // seats bots hold
    void CountBotRound(bool botWon) { ++(botWon ? botWins_ : botLosses_); }
    int BotWins() const { return botWins_; }       // rounds won by a bot since the start
    int BotLosses() const { return botLosses_; }   // rounds with bots that a player won

private:
    struct Wake {
        std::uint64_t at = 0;
        std::uint32_t id = 0;
        bool operator>(const Wake& o) const { return at != o.at ? at > o.at : id > o.id; }
    };
    // The table's place in the open public tables, after its seats changed.
    void Reindex(Table& table);
    // The table goes: out of every index (its friend code free again), then the map.
    std::map<std::uint32_t, Table>::iterator Erase(std::map<std::uint32_t, Table>::iterator it);
    void CompactWakes();

    std::map<std::uint32_t, Table> tables_;
    std::map<std::int64_t, SeatRef> seats_;
    // The map's tables stay where they are until erased, which takes them out of these first.
    std::unordered_map<std::int32_t, Table*> byCode_;                       // friend code -> table
    std::map<const TableType*, std::map<std::uint32_t, Table*>> openPublic_;   // public, a seat free, by id
    std::vector<std::uint32_t> leftBy_;                                     // a player left: deserted?
    std::vector<Wake> wakes_;                                               // a min-heap; stale entries
                                                                            // (at != table's wakeAt) skipped
    FriendCodes codes_;
    std::uint32_t nextId_ = 1;
    TableHostFactory factory_;
    int botWins_ = 0;
    int botLosses_ = 0;
};

}  // namespace server
