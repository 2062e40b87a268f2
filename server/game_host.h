// GameHost: the card game at one lobby table. It is the TableHost the lobby gives
// every table (see lobby.h), and it wraps one game::TableGame:
//
//   seating      players who sit down wait; once the first one has waited
//                botWaitMs, bots take the empty seats and the first round is dealt
//                (three humans start at once)
//   frames       a seated player's table frames go to the game; every frame the game
//                makes goes to its seat's connection
//   ticks        the lobby's ticks drive turn timers, bot think delays, idle and
//                absent players' plays, the deal and the countdown between rounds;
//                NextTick() tells the lobby when the next of these is due
//   settlement   each ended round is applied to the account store in one
//                transaction (written away from the loop: the next deal waits for
//                it); bots play with the house's eCoins, so the house takes what
//                they win or lose and the sum of all balances never changes; the
//                store's new balances go back to the seats (F1/04)
//   after round  the next round follows the countdown; when it is due, a player
//                who is still away, or can no longer cover the table's entry, goes
//                home and a bot takes the seat; a table left without a player closes
//   return       a player who dropped keeps the seat and is played for; a token
//                login while seated replays the table (F2/06 with the resume flag)
//   leaving      a player who asks to leave between rounds goes home at once; one who
//                asks during a round is played for and goes home after its settlement
//   bots         decide on the server's worker threads when it has them
//                (TableContext::RunAside): the table asks, the answer comes back to
//                the loop and is played if the table is still where it was asked
//                (game::TableGame::DecideAside); without workers, in line
//   shutdown     no round is dealt after OnShutdown; the round in play ends as usual
//                (its players then go home), or VoidRound ends it unsettled
//
// A bot-only table (every seat a bot from the first tick) plays rounds for as long
// as the server runs; its settlements move nothing in the store.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/table_game.h"
#include "lobby.h"
#include "options.h"

namespace server {

inline constexpr std::int64_t kBotBankrollStakes = 1000;   // what a bot may lose in a round, in stakes
inline constexpr const char* kSettlementKind = "table";    // the transfer history's word for a round

// The round stake of a table type: its entry (what a player needs to sit) divided
// by game::kEntryStakes, at least 1 (game::StakeOfEntry).
std::int64_t RoundStake(const TableType& type);

// Names the bots sit under; the seat picks one.
const char* BotName(int seat);

struct GameHostOptions {
    std::uint32_t botWaitMs = kDefaultBotWaitMs;     // from the first player's seating to the bots
    std::uint64_t seed = 0;                          // 0: each table draws its own from the OS
    bool botOnly = false;                            // every seat a bot, from the first tick
    std::uint32_t turnMs = game::kTurnMs;            // a player's time for one turn
    game::BotLevel botLevel = game::BotLevel::Normal;   // how the table's bots play
    std::function<std::uint64_t()> clock;            // steady milliseconds; empty: Service::NowMs
};

class GameHost : public TableHost {
public:
    GameHost(const TableType& type, GameHostOptions options);

    void OnSeated(TableContext& ctx, int seat) override;
    void OnFull(TableContext& ctx) override;
    void OnPlayerFrame(TableContext& ctx, int seat, const wire::FrameReader& frame) override;
    void OnTick(TableContext& ctx, std::uint64_t nowMs) override;
    void OnDisconnect(TableContext& ctx, int seat) override;
    bool OnReturn(TableContext& ctx, int seat) override;
    LeaveAnswer OnLeave(TableContext& ctx, int seat) override;
    bool IsPlaying() const override { return started_; }
    bool KeepsOpen() const override { return options_.botOnly; }
    void OnSettled(TableContext& ctx, bool applied) override;
    bool RoundInPlay() const override;
    void OnShutdown(TableContext& ctx, std::uint64_t graceMs) override;
    void VoidRound(TableContext& ctx) override;
    std::uint64_t NextTick() const override;

    const game::TableGame& Game() const { return game_; }
    std::int64_t Stake() const { return game_.Stake(); }
    // Settlements the store refused (must stay 0: a loser never pays past its balance).
    int RefusedSettlements() const { return refusedSettlements_; }

private:
    std::uint64_t Now() const;
    std::int64_t BotBankroll() const;
    void Start(TableContext& ctx, std::uint64_t nowMs);
    void Flush(TableContext& ctx);
    void ApplySettlements(TableContext& ctx);
    void AfterRound(TableContext& ctx);
    void SendHomeWhereDue(TableContext& ctx);
    void GoHome(TableContext& ctx, int seat, const char* why);
    void EveryoneHome(TableContext& ctx, const char* notice);
    void SyncBalance(TableContext& ctx, int seat, bool tell);
    void AskWorkers(TableContext& ctx);
    void OnBotDecision(TableContext& ctx, int seat, std::uint64_t ticket, const std::optional<game::Play>& play);

    GameHostOptions options_;
    const TableType& type_;
    game::TableGame game_;
    std::array<bool, kSeats> bot_{};      // the seat is the house's bot
    std::uint64_t waitingSince_ = 0;      // when the first player sat down; 0 = nobody waits
    bool started_ = false;                // the first round was dealt
    bool homeCheckDue_ = false;           // a round ended: check who goes home before the next deal
    std::array<bool, kSeats> leaving_{};  // asked to leave during a round: goes home once it is settled
    int settling_ = 0;                    // settlements asked of the store, not yet answered
    bool stopping_ = false;               // the server stops: no new round
    int refusedSettlements_ = 0;
    std::vector<game::BotJob> asked_;     // decisions the game asked for, not yet posted
};

// The factory the lobby builds every table's host with.
TableHostFactory MakeGameHostFactory(GameHostOptions options);

}  // namespace server
