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
//   OnTick(ctx, nowMs)           about four times a second, for timers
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
#include <vector>

#include "replies.h"

namespace wire {
class FrameReader;
}

namespace server {

inline constexpr int kSeats = 3;
inline constexpr std::uint8_t kPublicKeyOffset = 5;     // picker keys 5..9 are the public tables of types 0..4
inline constexpr std::int32_t kFriendCodeMin = 1000;    // friend codes have four digits
inline constexpr std::int32_t kFriendCodeSpan = 9000;
inline constexpr int kFriendCodeDraws = 32;           // random draws before the codes are searched in order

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
};

// Seats players and waits; the card game replaces it.
class WaitingHost : public TableHost {};

using TableHostFactory = std::function<std::unique_ptr<TableHost>(const TableType&)>;

// ---- Tables -------------------------------------------------------------------------------
struct Table {
    std::uint32_t id = 0;
    const TableType* type = nullptr;
    std::int32_t friendCode = 0;                 // 0 for a public table
    std::array<std::int64_t, kSeats> users{};    // user in each seat; 0 = empty
    std::unique_ptr<TableHost> host;

    int Seated() const;                          // players and bots
    int Humans() const;                          // players only
    int FreeSeat() const;                        // -1 when full
    bool IsFull() const { return Seated() == kSeats; }
};

struct SeatRef {
    std::uint32_t tableId = 0;
    int seat = -1;
};

class Lobby {
public:
    void SetHostFactory(TableHostFactory factory) { factory_ = std::move(factory); }

    // A new table of the type; private tables get a friend code no open table has.
    Table& Open(const TableType& type, bool withFriendCode);
    // A code no open table has (bounded work; see PrivateTables()).
    std::int32_t FreeFriendCode();
    Table* Find(std::uint32_t id);
    Table* FindByFriendCode(std::int32_t code);
    // Open tables with a friend code; at kFriendCodeSpan every code is taken.
    int PrivateTables() const;
    // A public table of the type with a free seat, if any.
    Table* FindOpenPublic(const TableType& type);

    // Seats the user in the table's first free seat; the seat, or -1 when full.
    int Sit(Table& table, std::int64_t userId);
    // Gives a seat to a bot: a player sitting there stands up (the table stays).
    void SeatBot(Table& table, int seat);
    // Frees the user's seat; the table closes when nobody is left.
    void Stand(std::int64_t userId);
    // Closes every table with no player left at it, unless its host keeps it open
    // (call outside any host's call: the host goes with its table).
    void CloseDeserted();
    // Where the user sits, if anywhere.
    const SeatRef* SeatOf(std::int64_t userId) const;

    std::map<std::uint32_t, Table>& Tables() { return tables_; }
    const std::map<std::uint32_t, Table>& Tables() const { return tables_; }
    int Playing() const;   // users at full tables
    int Waiting() const;   // users at tables still filling
    int Bots() const;      // seats bots hold
    void CountBotRound(bool botWon) { ++(botWon ? botWins_ : botLosses_); }
    int BotWins() const { return botWins_; }       // rounds won by a bot since the start
    int BotLosses() const { return botLosses_; }   // rounds with bots that a player won

private:
    std::map<std::uint32_t, Table> tables_;
    std::map<std::int64_t, SeatRef> seats_;
    std::uint32_t nextId_ = 1;
    TableHostFactory factory_;
    int botWins_ = 0;
    int botLosses_ = 0;
};

}  // namespace server
