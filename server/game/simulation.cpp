#include "game/simulation.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "game/scoring.h"
#include "game/table_game.h"

namespace game {
namespace {

constexpr std::int64_t kStartBalance = 100000;   // enough for many rounds, small enough to hit the cap sometimes

struct Watch {
    SimulationReport* report = nullptr;
};

void OnPlay(const TableGame& table, const Play& play, void* context) {
    auto* watch = static_cast<Watch*>(context);
    ++watch->report->plays;
    if (!table.Round().Conserved()) {
        if (watch->report->conservationFailures++ == 0) {
            watch->report->firstProblem = "cards not conserved after a play of kind " +
                                          std::to_string(static_cast<int>(play.kind));
        }
    }
}

}  // namespace

SimulationReport Simulate(int rounds, std::uint64_t seed, int tableType, int roundsPerTable, BotLevel level) {
    SimulationReport report;
    Watch watch{&report};
    roundsPerTable = std::max(roundsPerTable, 1);
    while (report.rounds < rounds) {
        TableConfig config;
        config.tableType = tableType;
        config.botLevel = level;
        config.seed = seed + static_cast<std::uint64_t>(report.tables) * 7919u;
        TableGame table(config);
        table.SetPlayObserver(&OnPlay, &watch);
        // Uneven balances, one of them small, so the balance cap is exercised too.
        const std::int64_t balances[kSeats] = {kStartBalance, kStartBalance / 2, table.Stake() * 3};
        std::int64_t startSum = 0;
        for (int s = 0; s < kSeats; ++s) {
            table.Sit(s, {"Bot" + std::to_string(s), true, balances[s]});
            startSum += balances[s];
        }
        ++report.tables;
        std::uint64_t now = 0;
        table.Start(now);
        std::int64_t house = 0;
        const int quota = std::min(roundsPerTable, rounds - report.rounds);
        int played = 0;
        while (played < quota) {
            const std::uint64_t next = table.NextDeadline();
            if (next == 0) {
                report.firstProblem = "a table stalled with nothing scheduled";
                ++report.refusedServerPlays;
                break;
            }
            now = std::max(now, next);
            table.Tick(now);
            table.TakeOutgoing();
            for (const Settlement& s : table.TakeSettlements()) {
                ++played;
                house += s.house;
                switch (s.end) {
                    case EndKind::Hit: (s.sagasa ? report.sagasas : report.hits)++; break;
                    case EndKind::StockOut: ++report.stockOuts; break;
                    case EndKind::Fight: ++report.fights; break;
                    case EndKind::None: break;
                }
                if (s.Sum() != 0 && report.firstProblem.empty()) report.firstProblem = "a settlement does not add up";
            }
        }
        std::int64_t endSum = house;
        for (int s = 0; s < kSeats; ++s) endSum += table.Seat(s).balance;
        report.balanceDrift += endSum - startSum;
        report.houseTotal += house;
        report.refusedServerPlays += table.RefusedServerPlays();
        if (table.RefusedServerPlays() > 0 && report.firstProblem.empty()) {
            report.firstProblem = "a server play was refused: " + table.LastRefusal();
        }
        report.rounds += played;
        report.simulatedMs += now;
        if (played < quota) break;
    }
    return report;
}

}  // namespace game

// ---- Strategies against each other -------------------------------------------------------
namespace game {
namespace {

constexpr std::int64_t kMatchBalance = std::int64_t{1} << 40;   // never reached by the cap
constexpr int kMaxPlaysPerRound = 2000;                          // far above any round: a stall guard
constexpr std::uint64_t kShuffleSalt = 0x5EEDull;

// Every one of the 54 cards in exactly one place (a bitmask: cheap enough for every play).
bool CardsConserved(const RoundState& s) {
    std::uint64_t seen = 0;
    int count = 0;
    auto mark = [&](Card c) {
        if (!c.IsReal()) return false;
        const int bit = c.IsJoker() ? 52 + c.rank - 1 : (c.suit - kSuitFirst) * kRankKing + c.rank - 1;
        const std::uint64_t m = std::uint64_t{1} << bit;
        if (seen & m) return false;
        seen |= m;
        ++count;
        return true;
    };
    for (Card c : s.stock)
        if (!mark(c)) return false;
    for (const SeatHand& h : s.hands) {
        for (Card c : h.loose)
            if (!mark(c)) return false;
        for (const Group& g : h.groups)
            for (Card c : g.cards)
                if (!mark(c)) return false;
    }
    for (const Cards& pile : s.discards)
        for (Card c : pile)
            if (!mark(c)) return false;
    for (const TableMeld& m : s.melds)
        for (Card c : m.cards)
            if (!mark(c)) return false;
    return count == kPackSize;
}

void Count(StrategyLine& line, PlayKind kind) {
    switch (kind) {
        case PlayKind::TakeDiscard: ++line.takes; break;
        case PlayKind::Meld: ++line.melds; break;
        case PlayKind::LayOff: ++line.layOffs; break;
        case PlayKind::Fight: ++line.calls; break;
        case PlayKind::Answer: ++line.answers; break;
        case PlayKind::Decline: ++line.declines; break;
        default: break;
    }
}

// The seat that owes the next play: the first pending answerer after the caller
// during a fight, the turn seat otherwise.
int NextToPlay(const RoundState& s) {
    if (s.phase != Phase::FightAnswer) return s.turn;
    for (int k = 1; k < kSeats; ++k) {
        const int seat = (s.fightCaller + k) % kSeats;
        if (FightPending(s, seat)) return seat;
    }
    return -1;
}

}  // namespace

MatchReport PlayMatch(const std::array<BotLevel, kSeats>& seats, int shuffles, std::uint64_t seed, int tableType) {
    MatchReport report;
    report.stake = StakeForTableType(tableType);
    std::array<int, kSeats> lineOf{};
    for (int i = 0; i < kSeats; ++i) {
        int found = -1;
        for (std::size_t l = 0; l < report.lines.size(); ++l)
            if (report.lines[l].level == seats[i]) found = static_cast<int>(l);
        if (found < 0) {
            found = static_cast<int>(report.lines.size());
            report.lines.push_back(StrategyLine{seats[i]});
        }
        lineOf[i] = found;
    }
    Rng rng(seed ^ kShuffleSalt);
    for (int n = 0; n < shuffles; ++n) {
        Cards pack = FullPack();
        Shuffle(pack, rng);
        const int first = static_cast<int>(rng.Below(kSeats));
        for (int turnOn = 0; turnOn < kSeats; ++turnOn) {
            // Seat s plays strategy (s + turnOn) mod 3 of the list.
            std::array<int, kSeats> who{};
            for (int s = 0; s < kSeats; ++s) who[s] = (s + turnOn) % kSeats;
            RoundState round = DealFrom(first, pack);
            int plays = 0;
            while (round.phase != Phase::Over) {
                const int seat = NextToPlay(round);
                std::optional<Play> play = seat >= 0 ? BotPlay(round, seat, seats[who[seat]]) : std::nullopt;
                if (!play || ++plays > kMaxPlaysPerRound) {
                    if (report.stalls++ == 0) report.firstProblem = "a round stalled with no play to make";
                    break;
                }
                const Outcome o = Apply(round, *play);
                if (!o.ok) {
                    if (report.refusedPlays++ == 0) report.firstProblem = "a bot play was refused: " + o.reason;
                    const std::optional<Play> idle = IdlePlay(round, seat);
                    if (!idle || !Apply(round, *idle).ok) {
                        ++report.stalls;
                        break;
                    }
                    continue;
                }
                Count(report.lines[lineOf[who[seat]]], play->kind);
                if (!CardsConserved(round) && report.conservationFailures++ == 0) {
                    report.firstProblem = "cards not conserved after a play";
                }
            }
            ++report.rounds;
            if (round.phase != Phase::Over) continue;
            const Settlement st = Settle(round, report.stake, {kMatchBalance, kMatchBalance, kMatchBalance});
            report.house += st.house;
            for (int s = 0; s < kSeats; ++s) {
                StrategyLine& line = report.lines[lineOf[who[s]]];
                ++line.seatRounds;
                line.net += st.seats[s].delta;
                if (st.winner == s) ++line.wins;
            }
        }
        ++report.shuffles;
    }
    return report;
}

std::string FormatLine(const StrategyLine& l, std::int64_t stake) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s: won %lld of %lld (%.1f%%), %+.2f stakes a round; a round: take %.2f, meld %.2f, "
                  "lay-off %.2f, call fight %.2f, answer %.2f, decline %.2f",
                  BotLevelName(l.level), l.wins, l.seatRounds, l.WinPercent(), l.StakesPerRound(stake),
                  l.PerRound(l.takes), l.PerRound(l.melds), l.PerRound(l.layOffs), l.PerRound(l.calls),
                  l.PerRound(l.answers), l.PerRound(l.declines));
    return text;
}

}  // namespace game
