// The rules engine: one round of the game as plain state, and the one function
// that applies a play to it.
//
//   RoundState   everything a round holds: hands and groups, stock, piles, melds,
//                the turn, the fight, the end
//   Play         one request of one seat, already decoded from its frame
//   Event        what a play changed, for the adaptor to turn into frames
//   Deal, Apply  the only ways the state changes
//
// Pure: no clock, no sockets, no storage. Randomness comes from the Rng passed to
// Deal. Apply checks every play against docs/rules.md and refuses an illegal one
// with a reason, leaving the state exactly as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/cards.h"
#include "game/rules.h"

namespace game {

// ---- State ---------------------------------------------------------------------------
struct Group {
    std::int32_t id = 0;       // 1..255, unique within the seat (the ungroup packet carries one byte)
    Cards cards;               // 3 or more
    friend bool operator==(const Group&, const Group&) = default;
};

struct SeatHand {
    Cards loose;               // the hand's loose cards, in the player's order
    std::vector<Group> groups; // grouped cards, in creation order
    int CardCount() const;
    Cards AllCards() const;    // loose, then each group's cards
};

struct TableMeld {
    std::uint8_t id = 0;       // unique within the round, 1..255
    int owner = 0;             // seat whose meld it is
    Cards cards;               // in the order laid (lay-offs appended)
    friend bool operator==(const TableMeld&, const TableMeld&) = default;
};

enum class Phase : std::uint8_t {
    Draw,          // the turn seat must draw, take a discard or call fight
    Play,          // the turn seat melds, lays off, and discards to end the turn
    FightAnswer,   // a fight was called; the others with a meld may answer
    Over,          // the round has ended
};

enum class EndKind : std::uint8_t { None, Hit, StockOut, Fight };

enum class FightRole : std::uint8_t {
    None,        // no fight, or not asked yet
    Caller,      // called the fight
    Pending,     // may answer, has not yet
    Answered,    // answered: takes part
    Declined,    // had a meld, did not answer
    Burned,      // had no meld: cannot answer
};

struct RoundState {
    std::array<SeatHand, kSeats> hands;
    Cards stock;                                // the top card is the last
    std::array<Cards, kSeats> discards;         // each pile's top card is its last
    std::vector<TableMeld> melds;               // in the order laid
    int firstSeat = 0;                          // who opened the round
    int turn = 0;                               // whose turn it is
    Phase phase = Phase::Draw;
    bool turnHadMeld = false;                   // the turn seat had a meld when its turn began
    std::array<bool, kSeats> blocked{};         // laid off on since its last turn ended: cannot fight
    std::uint8_t nextMeldId = 1;
    int fightCaller = -1;
    std::array<FightRole, kSeats> fight{};
    EndKind end = EndKind::None;
    int winner = -1;
    bool sagasa = false;                        // the Hit was made with every meld laid in one turn

    bool HasMeld(int seat) const;
    // Cards in stock, hands, groups, piles and melds: 54 when nothing went astray.
    int CardsInPlay() const;
    // True when every one of the 54 cards is in exactly one place.
    bool Conserved() const;
};

inline int NextSeat(int seat) { return (seat + 1) % kSeats; }
inline int PreviousSeat(int seat) { return (seat + kSeats - 1) % kSeats; }

// ---- Plays ---------------------------------------------------------------------------
enum class PlayKind : std::uint8_t {
    Draw,          // top card of the stock
    TakeDiscard,   // card = the previous seat's top discard, other = that seat, cards = the hand cards
    Meld,          // cards from the hand
    LayOff,        // cards onto the meld (other = owner, meldId)
    Group,         // cards of the hand into a new group
    Ungroup,       // groupId back into the hand (appended at its end)
    Move,          // card moves to where target lies in the hand
    Discard,       // card onto the own pile; ends the turn
    Fight,         // call fight at the start of the own turn
    Answer,        // answer a fight call
    Decline,       // let a fight call pass (timeout, absent player, or a bot's choice)
};

struct Play {
    PlayKind kind = PlayKind::Draw;
    int seat = 0;
    Cards cards;
    Card card;
    Card target;
    int other = -1;
    std::uint8_t meldId = 0;
    std::int32_t groupId = 0;
};

// ---- Events --------------------------------------------------------------------------
enum class EventKind : std::uint8_t {
    Dealt,          // seat got card in the initial deal
    Drew,           // seat drew card from the stock
    Discarded,      // seat discarded card
    MeldTaken,      // seat melded cards (taken card included) with card from other's pile; meldId
    Melded,         // seat melded cards from the hand; meldId
    LaidOff,        // seat laid cards onto other's meld meldId
    Grouped,        // seat grouped cards as groupId
    Ungrouped,      // seat's groupId went back to the hand
    HandReordered,  // seat's loose cards changed order
    TurnStarted,    // seat's turn began
    FightCalled,    // seat called fight
    FightAnswered,  // seat answered the fight
    Blocked,        // seat was laid off on: it may not call fight at its next turn
    RoundOver,      // the round ended (RoundState::end, winner)
};

struct Event {
    EventKind kind = EventKind::TurnStarted;
    int seat = -1;
    int other = -1;
    Card card;
    Cards cards;
    std::uint8_t meldId = 0;
    std::int32_t groupId = 0;
};

struct Outcome {
    bool ok = false;
    std::string reason;          // why a play was refused; empty when ok
    std::vector<Event> events;   // in order; empty when refused
};

// A new round: a shuffled pack dealt from firstSeat, the first turn begun. The
// events are the 36 Dealt and the first TurnStarted.
RoundState Deal(int firstSeat, Rng& rng, std::vector<Event>* events = nullptr);
// The same from a given pack order: card i of the first 36 goes to seat
// (firstSeat + i) mod 3; the other 18 are the stock, the last one on top.
RoundState DealFrom(int firstSeat, Cards pack, std::vector<Event>* events = nullptr);

// Applies one play. Refused plays leave the state untouched.
Outcome Apply(RoundState& state, const Play& play);
// The same, quicker, for rounds played out in a bot's head: no events, and false for a
// refused play (which changes nothing too).
bool Step(RoundState& state, const Play& play);

// Seats whose answer the fight still waits for.
bool FightPending(const RoundState& state, int seat);
// The seat that owes the next play when the seats play one at a time: the first
// pending answerer after the caller during a fight, the turn seat otherwise; -1 when
// the round is over.
int NextToPlay(const RoundState& state);

}  // namespace game
