// TableGame: one three-seat table as the server hosts it. It turns the request
// frames of the human seats into plays, drives the rules engine, plays the bots
// and the idle or absent players, and produces every frame each seat must receive.
//
// How the server drives it (one thread, or under the table's own lock):
//
//   TableGame t({tableType, seed});
//   t.Sit(seat, {name, bot, balance});      // each of the three seats, before play
//   t.Start(nowMs);                          // deals the first round once all seats are filled
//   t.OnFrame(seat, frame, nowMs);           // every whole frame a seated human sends
//   t.Tick(nowMs);                           // at NextDeadline() or sooner (a 100 ms timer is fine)
//   t.OnDisconnect(seat, nowMs);             // the connection dropped: the seat is played for
//   auto frames = t.Resume(seat, nowMs);     // a token login while seated: send these first
//   for (auto& o : t.TakeOutgoing()) ...     // after each call above: o.frame goes to seat o.seat
//   for (auto& s : t.TakeSettlements()) ...  // after each round: apply the deltas and s.house
//                                            // to the account store in one transaction
//   t.Close();                               // the table ends: every present human goes home
//
// Frames are only made for seated humans that are connected; a bot seat gets none.
// Seat bytes in frames are the seat numbers 0..2 themselves: each client is told its
// own seat by the set-up packet and places the others itself.
//
// Time is always the caller's nowMs (any monotonic millisecond clock); nothing here
// reads a clock or sleeps. Randomness (shuffles, bot think delays) comes from the seed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/bot.h"
#include "game/engine.h"
#include "game/scoring.h"

namespace game {

struct SeatInfo {
    std::string name;             // shown on the plates; cut to 19 characters on the wire
    bool bot = false;             // played by the server
    std::int64_t balance = 0;     // eCoins before the next round
};

struct TableConfig {
    int tableType = 0;            // selects the stake (StakeForTableType) unless stake is set
    std::uint64_t seed = 1;       // shuffles and bot timing
    std::uint8_t currencyMode = 0;
    std::int64_t stake = 0;       // eCoins per stake; 0 = StakeForTableType(tableType)
    std::uint32_t turnMs = kTurnMs;            // a turn, before the player is played for
    BotLevel botLevel = BotLevel::Normal;      // how the table's bots play
};

// A bot's decision asked of another thread: a copy of the seat's view, how the table's
// bots play and the salt of their generator. DecideBotJob is the whole of the work (a
// pure function of the job: the same job always gives the same play); its answer comes
// back through OnBotDecision with the job's ticket.
struct BotJob {
    int seat = 0;
    std::uint64_t ticket = 0;     // the table's state when asked
    SeatView view;
    BotLevel level = BotLevel::Normal;
    std::uint64_t salt = 0;
};
std::optional<Play> DecideBotJob(const BotJob& job);

struct Outgoing {
    int seat = 0;
    std::vector<std::uint8_t> frame;
};

enum class Stage : std::uint8_t {
    Waiting,   // seats not all filled
    Dealing,   // the deal is being shown; play starts when every present human reports it or after kDealShowMs
    Playing,   // a round is running
    Results,   // the round ended; the next deal follows the countdown
    Closed,    // the table has ended; nothing more happens
};

class TableGame {
public:
    explicit TableGame(const TableConfig& config);

    // ---- Called by the server -----------------------------------------------------------
    void Sit(int seat, const SeatInfo& info);     // a human is connected from here on
    void Start(std::uint64_t nowMs);              // deals when all three seats are filled
    void OnFrame(int seat, std::span<const std::uint8_t> frame, std::uint64_t nowMs);
    void Tick(std::uint64_t nowMs);
    void OnDisconnect(int seat, std::uint64_t nowMs);
    std::vector<Outgoing> Resume(int seat, std::uint64_t nowMs);
    void SetBalance(int seat, std::int64_t balance);   // e.g. after a wallet change between rounds
    // The player asked to leave during a round: the seat is played for, as if away,
    // until the round ends (the server then sends the player home). It still sees the table.
    void PlayFor(int seat, std::uint64_t nowMs);
    // Ends the table: the present humans are sent home (their client clears the table).
    // Best called between rounds; a round still running is dropped without settlement.
    void Close();
    // Plays on from a round laid out in advance instead of a fresh deal: every seated
    // human gets the table as on a resume, then the turn. For tests and replays.
    void PlayFrom(const RoundState& round, std::uint64_t nowMs);

    std::vector<Outgoing> TakeOutgoing();
    std::vector<Settlement> TakeSettlements();
    // The earliest time Tick has work to do; 0 when nothing is scheduled.
    std::uint64_t NextDeadline() const;

    // Bots decide elsewhere from now on: every decision the table needs is handed to ask
    // (a BotJob), and the table waits for OnBotDecision instead of deciding in line.
    // Without it (the simulator, most tests) bots decide in line, in the caller's call.
    // Either way a bot makes the same plays with the same think delays: a think delay
    // is drawn from the table's generator once the seat's decision is known, in seat
    // order, and a decision is used only for the state it was asked for.
    void DecideAside(std::function<void(BotJob)> ask);
    // The answer to a BotJob (the play, or none). Used when the table is still in the
    // state the job was asked for (same round, no play since), dropped otherwise (the
    // table has asked again); then the table moves on as Tick would.
    void OnBotDecision(int seat, std::uint64_t ticket, const std::optional<Play>& play, std::uint64_t nowMs);
    // Decisions asked and not answered for the table's present state.
    int BotDecisionsAwaited() const;

    // ---- For the server's views, the tests and the simulation --------------------------------
    Stage CurrentStage() const { return stage_; }
    const RoundState& Round() const { return round_; }
    const SeatInfo& Seat(int seat) const { return seats_[seat]; }
    bool Connected(int seat) const { return connected_[seat]; }
    std::uint32_t TurnMs() const { return config_.turnMs; }
    int RoundsPlayed() const { return roundsPlayed_; }
    int RefusedRequests() const { return refusedRequests_; }   // illegal requests from humans
    int RefusedServerPlays() const { return refusedServerPlays_; }  // bot or idle plays refused: must stay 0
    const std::string& LastRefusal() const { return lastRefusal_; }
    std::int64_t Stake() const { return stake_; }
    // Called after every applied play (the simulation checks the cards there).
    void SetPlayObserver(void (*observer)(const TableGame&, const Play&, void*), void* context);

private:
    bool Filled() const;
    bool Human(int seat) const { return !seats_[seat].bot; }
    bool Present(int seat) const { return Human(seat) && connected_[seat]; }
    void Send(int seat, std::vector<std::uint8_t> frame);
    void SendAll(const std::vector<std::uint8_t>& frame);

    void StartRound(std::uint64_t nowMs);
    void BeginPlay(std::uint64_t nowMs);
    bool ApplyPlay(const Play& play, std::uint64_t nowMs, bool fromServer);
    void Emit(const Event& e, std::uint64_t nowMs);
    void EndRound(std::uint64_t nowMs);
    void SendPlates();
    void SendBalance(int seat);
    void SendTurn(int toSeat, int turnSeat, std::uint32_t ms, bool stay);
    void Schedule(std::uint64_t nowMs);
    std::uint64_t TurnDeadline() const;
    bool CanCallFight(int seat) const;
    std::optional<Play> BotPlan(int seat);
    bool BotReady(int seat) const { return minds_[seat].readyFor == state_; }
    void AskBot(int seat);
    void NextState() { ++state_; }
    std::optional<Play> Decode(int seat, std::span<const std::uint8_t> frame, std::uint64_t nowMs);
    void Refuse(int seat, const std::string& why);
    void CloseResume(int seat);
    // The crown the plates show: the last round's winner, none before the first win.
    int ShownCrown() const;

    TableConfig config_;
    std::int64_t stake_ = 0;
    Rng dealRng_;
    Rng botRng_;
    std::array<SeatInfo, kSeats> seats_{};
    std::array<bool, kSeats> seated_{};
    std::array<bool, kSeats> connected_{};
    std::array<bool, kSeats> resumeOpen_{};       // the seat's client is in resume mode until told otherwise
    std::array<bool, kSeats> dealShown_{};        // the seat reported the deal as shown
    std::array<int, kSeats> plateSent_{};         // card count last sent on the plates
    std::array<std::uint64_t, kSeats> actAt_{};   // when the server plays for the seat; 0 = not scheduled
    std::array<std::uint64_t, kSeats> idleStepAt_{};   // the seat drew: no discard made for it before this
    std::array<bool, kSeats> playedFor_{};        // leaving at the round's end: played for as if away
    struct BotMind {
        bool decided = false;
        SeatView view;                            // what the bot saw when it decided
        std::optional<Play> play;
        std::uint64_t readyFor = 0;               // decided aside: play is for this state_
        std::uint64_t askedFor = 0;               // decided aside: the last state_ asked for
    };
    std::array<BotMind, kSeats> minds_{};         // each bot seat's last decision (BotPlan)
    std::array<std::uint32_t, kSeats> tookBackAt_{};   // the turn (turnSerial_) the seat last took back; 0 = none
    std::array<std::uint32_t, kSeats> awayTurn_{};     // back a second time in this turn: still played for

    Stage stage_ = Stage::Waiting;
    RoundState round_;
    std::uint64_t dealStart_ = 0;
    std::uint64_t dealUntil_ = 0;
    std::uint64_t turnStart_ = 0;                 // when the current turn began
    std::uint64_t fightStart_ = 0;                // when the current fight call was made
    std::uint32_t turnSerial_ = 0;                // counts turns and fight calls: a return takes a seat back once in each
    std::uint64_t nextRoundAt_ = 0;
    std::uint64_t state_ = 1;                     // changes with every deal and applied play
    std::function<void(BotJob)> ask_;             // bots decide aside (DecideAside); empty: in line
    int crownSeat_ = 0;                           // the last round's winner; opens the next round
    std::uint32_t hits_ = 0;                      // the crown holder's wins in a row
    int roundsPlayed_ = 0;
    int refusedRequests_ = 0;
    int refusedServerPlays_ = 0;
    std::string lastRefusal_;

    std::vector<Outgoing> outgoing_;
    std::vector<Settlement> settlements_;
    void (*observer_)(const TableGame&, const Play&, void*) = nullptr;
    void* observerContext_ = nullptr;
};

}  // namespace game
