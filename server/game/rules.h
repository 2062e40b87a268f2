// The numbers of the game's rules (docs/rules.md says what each one means).
#pragma once

#include <cstdint>

namespace game {

inline constexpr int kSeats = 3;
inline constexpr int kDealPerSeat = 12;            // cards dealt to each seat
inline constexpr int kDealTotal = kSeats * kDealPerSeat;   // 36 initial-deal cards
inline constexpr int kJokerPoints = 10;            // a joker left in the hand
inline constexpr int kMinMeld = 3;                 // cards in the smallest meld
inline constexpr int kMinNaturals = 2;             // non-joker cards every meld holds
inline constexpr int kMaxSet = 4;                  // cards in the largest set
inline constexpr int kMaxRun = 13;                 // cards in the longest run
inline constexpr int kMinTakeHandCards = 2;        // hand cards that go with a taken discard
inline constexpr int kMaxLooseForMove = 13;        // the own-hand packet carries 13 cards

// Scoring, in stakes (S) per loser.
inline constexpr int kBaseStakes = 1;              // a win by stock out or fight
inline constexpr int kHitStakes = 2;               // a win by Hit
inline constexpr int kSagasaStakes = 3;            // a Hit with every meld laid in one turn
inline constexpr int kQuadraStakes = 1;            // per four-card set of the winner
inline constexpr int kRoyalStakes = 1;             // per run of the winner holding J, Q and K
inline constexpr int kAceStakes = 1;               // per ace left in the loser's hand
inline constexpr int kKingStakes = 1;              // per king left in the loser's hand
inline constexpr int kJokerStakes = 2;             // per joker left in the loser's hand
inline constexpr int kFightStakes = 2;             // a caller or answerer who lost the fight
inline constexpr int kBurnedStakes = 2;            // a loser without a meld
inline constexpr int kHouseCutPercent = 5;         // of what the winner collects, rounded down
inline constexpr int kHitsShownFrom = 2;           // a winning streak shown as "Hits Awarded"

// Table timing, in milliseconds.
inline constexpr std::uint32_t kTurnMs = 30000;        // a turn (the default), then the player is played for
inline constexpr std::uint32_t kAnswerMs = 8000;       // to answer a fight call
inline constexpr std::uint32_t kAwayMs = 1500;         // before an absent player is played for
inline constexpr std::uint32_t kIdleStepMs = 1000;     // after a draw made for a player, before its discard
inline constexpr std::uint32_t kDealShowMs = 8000;     // the deal animation, at most, before turn 1
inline constexpr std::uint32_t kNextRoundMs = 10000;   // the countdown between rounds
// A bot's think delay, by what it is about to do (a human looks at the piles before
// drawing, places melds quickly, weighs a discard and a fight answer longer).
inline constexpr std::uint32_t kBotLookMinMs = 800;
inline constexpr std::uint32_t kBotLookMaxMs = 2600;
inline constexpr std::uint32_t kBotPlaceMinMs = 500;
inline constexpr std::uint32_t kBotPlaceMaxMs = 1600;
inline constexpr std::uint32_t kBotDiscardMinMs = 900;
inline constexpr std::uint32_t kBotDiscardMaxMs = 3200;
inline constexpr std::uint32_t kBotAnswerMinMs = 1200;
inline constexpr std::uint32_t kBotAnswerMaxMs = 4500;   // well inside kAnswerMs

// ---- Table types ----------------------------------------------------------------------
// The types a server offers, by key (0..4 private, made with a friend code; 5..9 public):
// the eCoins a player needs to sit down (the entry), and a round's stake, the entry
// divided by kEntryStakes. The server's lobby and the simulator read this one list.
struct TableTypeRule {
    std::uint8_t key;
    const char* name;       // at most 6 letters: it must fit a picker slot
    std::int64_t entry;     // eCoins a player needs to sit down
};
inline constexpr TableTypeRule kTableTypes[] = {
    {0, "Club", 50},      // private, with a friend code
    {1, "Salon", 500},    // private, with a friend code
    {5, "Open", 50},      // public: join one or open one
    {6, "Stakes", 200},   // public
    {7, "High", 2000},    // public
};
inline constexpr std::int64_t kEntryStakes = 10;   // a table type's entry is this many round stakes

// A round's stake for an entry: entry / kEntryStakes, at least 1.
constexpr std::int64_t StakeOfEntry(std::int64_t entry) {
    return entry / kEntryStakes > 0 ? entry / kEntryStakes : 1;
}
constexpr const TableTypeRule* FindTableTypeRule(int key) {
    for (const TableTypeRule& t : kTableTypes) {
        if (t.key == key) return &t;
    }
    return nullptr;
}
// The stake of a table type; an unknown key plays for the first type's stake.
constexpr std::int64_t StakeForTableType(int key) {
    const TableTypeRule* t = FindTableTypeRule(key);
    return StakeOfEntry(t ? t->entry : kTableTypes[0].entry);
}

}  // namespace game
