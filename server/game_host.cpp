#include "game_host.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <utility>

#include "log.h"
#include "random.h"
#include "service.h"
#include "wire/frame.h"

namespace server {
namespace {

constexpr const char* kBotNames[kSeats] = {"Bot Ada", "Bot Ben", "Bot Cy"};

std::uint64_t DrawSeed() {
    std::uint64_t seed = 0;
    while (seed == 0) {
        if (!RandomBytes(&seed, sizeof seed)) seed = static_cast<std::uint64_t>(Service::NowMs()) | 1u;
    }
    return seed;
}

game::TableConfig ConfigFor(const TableType& type, const GameHostOptions& options) {
    game::TableConfig config;
    config.tableType = type.key;
    config.stake = RoundStake(type);
    config.seed = options.seed != 0 ? options.seed : DrawSeed();
    config.turnMs = options.turnMs;
    config.botLevel = options.botLevel;
    return config;
}

std::string EntryNotice(std::int64_t entry) {
    char text[kMaxNoticeText];
    std::snprintf(text, sizeof text, "You need %lld eCoins to stay at this table.", static_cast<long long>(entry));
    return text;
}

}  // namespace

std::int64_t RoundStake(const TableType& type) { return game::StakeOfEntry(type.stake); }

const char* BotName(int seat) { return kBotNames[std::clamp(seat, 0, kSeats - 1)]; }

std::int64_t GameHost::BotBankroll() const { return RoundStake(type_) * kBotBankrollStakes; }

GameHost::GameHost(const TableType& type, GameHostOptions options)
    : options_(std::move(options)), type_(type), game_(ConfigFor(type, options_)) {}

std::uint64_t GameHost::Now() const { return options_.clock ? options_.clock() : Service::NowMs(); }

// ---- Seating and the start ---------------------------------------------------------------------
void GameHost::OnSeated(TableContext&, int seat) {
    if (started_ || seat < 0 || seat >= kSeats) return;
    if (waitingSince_ == 0) waitingSince_ = std::max<std::uint64_t>(Now(), 1);
}

void GameHost::OnFull(TableContext& ctx) {
    if (!started_) Start(ctx, Now());
}

// The seats as the lobby has them now: players with their nicknames and eCoins,
// bots in every other seat.
void GameHost::Start(TableContext& ctx, std::uint64_t nowMs) {
    for (int seat = 0; seat < kSeats; ++seat) {
        const std::optional<SeatPlayer> player = options_.botOnly ? std::nullopt : ctx.Player(seat);
        if (player) {
            game_.Sit(seat, game::SeatInfo{player->name, false, player->balance});
            continue;
        }
        if (IsHumanUser(ctx.SeatUser(seat))) ctx.SendHome(seat);   // a seat whose account is gone
        ctx.SeatBot(seat);
        bot_[seat] = true;
        game_.Sit(seat, game::SeatInfo{BotName(seat), true, BotBankroll()});
    }
    started_ = true;
    if (ctx.HasWorkers()) game_.DecideAside([this](game::BotJob job) { asked_.push_back(std::move(job)); });
    Log(kLogInfo, "table of type %u: the game starts, stake %lld", type_.key, static_cast<long long>(game_.Stake()));
    game_.Start(nowMs);
    Flush(ctx);
}

// ---- The running game --------------------------------------------------------------------------
void GameHost::OnPlayerFrame(TableContext& ctx, int seat, const wire::FrameReader& frame) {
    if (!started_) return;
    game_.OnFrame(seat, std::span<const std::uint8_t>(frame.Data(), frame.Length()), Now());
    Flush(ctx);
}

void GameHost::OnTick(TableContext& ctx, std::uint64_t nowMs) {
    if (!started_) {
        bool anyone = false;
        for (int seat = 0; seat < kSeats; ++seat) anyone = anyone || IsHumanUser(ctx.SeatUser(seat));
        if (!anyone) waitingSince_ = 0;   // everybody left the waiting screen: the wait starts over
        const bool due = options_.botOnly || (waitingSince_ != 0 && nowMs >= waitingSince_ + options_.botWaitMs);
        if (due) Start(ctx, nowMs);
        return;
    }
    // Between rounds nothing moves while the store writes the last one, nor once the
    // server stops.
    if (game_.CurrentStage() == game::Stage::Results && (settling_ > 0 || stopping_)) return;
    // The next deal is due: whoever is away or short goes home first.
    if (homeCheckDue_ && game_.CurrentStage() == game::Stage::Results && nowMs >= game_.NextDeadline()) {
        homeCheckDue_ = false;
        SendHomeWhereDue(ctx);
    }
    game_.Tick(nowMs);
    Flush(ctx);
}

// The first time OnTick has work: the bots' arrival while players wait, then the
// game's own next deadline; nothing while the store writes the last round or once
// the server stops between rounds (OnSettled and OnShutdown come first).
std::uint64_t GameHost::NextTick() const {
    if (!started_) {
        if (options_.botOnly) return kTickNow;
        return waitingSince_ != 0 ? waitingSince_ + options_.botWaitMs : 0;
    }
    const game::Stage stage = game_.CurrentStage();
    if (stage == game::Stage::Results && (settling_ > 0 || stopping_)) return 0;
    const std::uint64_t next = game_.NextDeadline();
    // A round in play always has a deadline; should it have none, it is looked at every tick.
    if (next == 0 && (stage == game::Stage::Dealing || stage == game::Stage::Playing)) return kTickNow;
    return next;
}

void GameHost::OnDisconnect(TableContext& ctx, int seat) {
    if (!started_ || seat < 0 || seat >= kSeats) return;   // a waiting player's seat is freed by the lobby
    game_.OnDisconnect(seat, Now());
    Flush(ctx);
}

bool GameHost::OnReturn(TableContext& ctx, int seat) {
    if (!started_ || seat < 0 || seat >= kSeats || bot_[seat]) return false;
    SyncBalance(ctx, seat, false);
    for (game::Outgoing& o : game_.Resume(seat, Now())) ctx.SendToSeat(o.seat, o.frame);
    Flush(ctx);
    return true;
}

// Sends what the game made, then settles any round it ended. Settlements come after
// the frames so the store's balances (F2/0A, and F1/04 where they differ from the
// game's own figure) arrive after the result.
void GameHost::Flush(TableContext& ctx) {
    for (game::Outgoing& o : game_.TakeOutgoing()) ctx.SendToSeat(o.seat, o.frame);
    ApplySettlements(ctx);
    AskWorkers(ctx);
}

// Each decision the game asked for goes to a worker with its own copy of the view; the
// play comes back to the loop (OnBotDecision), to this host if its table is still open.
void GameHost::AskWorkers(TableContext& ctx) {
    std::vector<game::BotJob> asked;
    asked.swap(asked_);
    for (game::BotJob& job : asked) {
        const int seat = job.seat;
        const std::uint64_t ticket = job.ticket;
        auto answer = std::make_shared<std::optional<game::Play>>();
        auto work = [job = std::move(job), answer] { *answer = game::DecideBotJob(job); };
        ctx.RunAside(std::move(work), [this, seat, ticket, answer](TableContext& c, TableHost& host) {
            if (&host == this) OnBotDecision(c, seat, ticket, *answer);
        });
    }
}

void GameHost::OnBotDecision(TableContext& ctx, int seat, std::uint64_t ticket,
                             const std::optional<game::Play>& play) {
    if (!started_) return;
    game_.OnBotDecision(seat, ticket, play, Now());
    Flush(ctx);
}

void GameHost::ApplySettlements(TableContext& ctx) {
    for (const game::Settlement& s : game_.TakeSettlements()) {
        std::array<std::int64_t, kSeats> deltas{};
        for (int seat = 0; seat < kSeats; ++seat) deltas[seat] = bot_[seat] ? 0 : s.seats[seat].delta;
        // The master agents' counters tell how bots fare against players: rounds of bots
        // alone count for nothing.
        const bool withBots = std::any_of(bot_.begin(), bot_.end(), [](bool b) { return b; });
        const bool withPlayer = std::any_of(bot_.begin(), bot_.end(), [](bool b) { return !b; });
        if (withBots && withPlayer && s.winner >= 0 && s.winner < kSeats) ctx.CountBotRound(bot_[s.winner]);
        ++settling_;
        ctx.Settle(deltas, kSettlementKind);   // OnSettled follows (at once when the store runs in line)
    }
}

void GameHost::OnSettled(TableContext& ctx, bool applied) {
    if (settling_ > 0) --settling_;
    if (!applied) {
        ++refusedSettlements_;
        Log(kLogError, "table of type %u: the store refused a round's settlement", type_.key);
    }
    if (settling_ > 0) return;
    AfterRound(ctx);
    if (stopping_) EveryoneHome(ctx, "The server is stopping: that was the last round.");
}

bool GameHost::RoundInPlay() const {
    const game::Stage stage = game_.CurrentStage();
    return settling_ > 0 || (started_ && (stage == game::Stage::Dealing || stage == game::Stage::Playing));
}

// The server stops: the round in play is the last. Between rounds everyone goes home now.
void GameHost::OnShutdown(TableContext& ctx, std::uint64_t graceMs) {
    stopping_ = true;
    if (!RoundInPlay()) {
        EveryoneHome(ctx, "The server is stopping: no more rounds.");
        return;
    }
    char text[kMaxNoticeText];
    std::snprintf(text, sizeof text,
                  "The server is stopping: this round is the last. If it has not ended in %s, it counts as void.",
                  WaitText(graceMs).c_str());
    ctx.SendToAll(BuildNotice(kStyleLong, text));
}

// The grace is over: the round ends unsettled, on record as void, and the players go home.
void GameHost::VoidRound(TableContext& ctx) {
    if (!started_ || settling_ > 0) return;   // a settlement on its way decides the round
    const game::Stage stage = game_.CurrentStage();
    if (stage != game::Stage::Dealing && stage != game::Stage::Playing) return;
    Log(kLogEvent, "table of type %u: the server stopped mid-round; the round is void", type_.key);
    ctx.RecordVoid(kSettlementKind, "the server stopped before the round ended");
    ctx.SendToAll(BuildNotice(kStyleLong, "The server stopped before this round ended: it is void, no eCoins moved."));
    game_.Close();
    Flush(ctx);
    EveryoneHome(ctx, nullptr);
}

void GameHost::EveryoneHome(TableContext& ctx, const char* notice) {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (bot_[seat] || !IsHumanUser(ctx.SeatUser(seat))) continue;
        if (notice) ctx.SendToSeat(seat, BuildNotice(kStyleLong, notice));
        GoHome(ctx, seat, "the server stops");
    }
}

// After a round: the store's balances are the truth again, and bots get their
// bankroll back from the house.
void GameHost::AfterRound(TableContext& ctx) {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (bot_[seat]) game_.SetBalance(seat, BotBankroll());
        else SyncBalance(ctx, seat, true);
    }
    homeCheckDue_ = true;
    // Those who asked to leave during the round go now that it is settled.
    for (int seat = 0; seat < kSeats; ++seat) {
        if (leaving_[seat]) GoHome(ctx, seat, "left after the round");
    }
}

// The seat's player goes home and a bot plays the seat from the next deal.
void GameHost::GoHome(TableContext& ctx, int seat, const char* why) {
    leaving_[seat] = false;
    if (bot_[seat]) return;
    Log(kLogInfo, "table of type %u: seat %d goes home (%s)", type_.key, seat, why);
    ctx.SendHome(seat);
    bot_[seat] = true;
    game_.Sit(seat, game::SeatInfo{BotName(seat), true, BotBankroll()});
}

LeaveAnswer GameHost::OnLeave(TableContext& ctx, int seat) {
    if (!started_ || seat < 0 || seat >= kSeats || bot_[seat]) return LeaveAnswer::Refused;
    switch (game_.CurrentStage()) {
        case game::Stage::Results:
        case game::Stage::Waiting:
        case game::Stage::Closed:
            GoHome(ctx, seat, "left between rounds");
            return LeaveAnswer::Now;
        case game::Stage::Dealing:
        case game::Stage::Playing:
            leaving_[seat] = true;
            game_.PlayFor(seat, Now());
            Flush(ctx);
            return LeaveAnswer::AtEnd;
    }
    return LeaveAnswer::Refused;
}

// Before the next deal: a player still away, or short of the table's entry, goes
// home and a bot takes the seat.
void GameHost::SendHomeWhereDue(TableContext& ctx) {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (bot_[seat]) continue;
        SyncBalance(ctx, seat, true);
        const bool away = !game_.Connected(seat);
        const bool short_ = game_.Seat(seat).balance < type_.stake;
        if (!away && !short_) continue;
        if (!away) ctx.SendToSeat(seat, BuildNotice(kStyleShort, EntryNotice(type_.stake)));
        GoHome(ctx, seat, away ? "away" : "short of the entry");
    }
}

void GameHost::SyncBalance(TableContext& ctx, int seat, bool tell) {
    const std::optional<SeatPlayer> player = ctx.Player(seat);
    if (!player) return;
    const bool differs = player->balance != game_.Seat(seat).balance;
    game_.SetBalance(seat, player->balance);
    if (differs && tell) {
        for (game::Outgoing& o : game_.TakeOutgoing()) ctx.SendToSeat(o.seat, o.frame);
        ctx.SendToSeat(seat, BuildSeatBalance(static_cast<std::uint8_t>(seat),
                                              static_cast<std::uint32_t>(std::max<std::int64_t>(0, player->balance))));
    }
}

TableHostFactory MakeGameHostFactory(GameHostOptions options) {
    return [options](const TableType& type) -> std::unique_ptr<TableHost> {
        return std::make_unique<GameHost>(type, options);
    };
}

}  // namespace server
