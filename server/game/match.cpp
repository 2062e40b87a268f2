// Strategies against each other: every shuffle from every seat, straight on the engine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "game/scoring.h"
#include "game/simulation.h"

namespace game {
namespace {

// The starting balance given to every seat in Settle.
constexpr std::int64_t kMatchBalance = std::int64_t{1} << 40;   // never reached by the cap
constexpr int kMaxPlaysPerRound = 2000;                          // far above any round: a stall guard
constexpr std::uint64_t kShuffleSalt = 0x5EEDull;
constexpr int kEarlyTurns = 2 * kSeats;                          // the opener's third turn is turn 7

// Every one of the 54 cards in exactly one place (a bitmask: cheap enough for every play).
bool CardsConserved(const RoundState& s) {
    // Each card sets its CardBit; a card that is not real or is seen a second time fails at once,
    // and the total must be the pack size.
    std::uint64_t seen = 0;
    int count = 0;
    auto mark = [&](std::span<const Card> cards) {
        for (Card c : cards) {
            const int bit = CardBit(c);
            if (bit < 0) return false;
            const std::uint64_t m = std::uint64_t{1} << bit;
            if (seen & m) return false;
            seen |= m;
            ++count;
        }
        return true;
    };
    if (!mark(s.stock)) return false;
    for (const SeatHand& h : s.hands) {
        if (!mark(h.loose)) return false;
        for (const Group& g : h.groups)
            if (!mark(g.cards)) return false;
    }
    for (const Cards& pile : s.discards)
        if (!mark(pile)) return false;
    for (const TableMeld& m : s.melds)
        if (!mark(m.cards)) return false;
    return count == kPackSize;
}

// Only these kinds are tallied; draws, discards and hand ordering are not.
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

void CountEnd(Ends& ends, const RoundState& round) {
    switch (round.end) {
        case EndKind::Fight: ++ends.fight; break;
        // A Hit is counted as either Sagasa or plain, never both.
        case EndKind::Hit: ++(round.sagasa ? ends.sagasa : ends.hit); break;
        case EndKind::StockOut: ++ends.stockOut; break;
        case EndKind::None: break;
    }
}

void AddUp(Tally& tally, bool won, std::int64_t delta) {
    ++tally.seatRounds;
    tally.wins += won ? 1 : 0;
    tally.net += delta;
}

// Checked before the fight is applied, so it tells whether any seat could have answered the call.
bool OthersHaveNoMeld(const RoundState& s, int seat) {
    for (int other = 0; other < kSeats; ++other) {
        if (other != seat && s.HasMeld(other)) return false;
    }
    return true;
}

class Match {
public:
    // Seats with the same level share one StrategyLine: levels {Easy, Hard, Easy} give lines
    // [Easy, Hard] and lineOf_ {0, 1, 0}.
    Match(const std::array<BotLevel, kSeats>& seats, std::uint64_t seed, int tableType) : seats_(seats) {
        report_.seed = seed;
        report_.stake = StakeForTableType(tableType);
        for (int i = 0; i < kSeats; ++i) {
            int found = -1;
            for (std::size_t l = 0; l < report_.lines.size(); ++l)
                if (report_.lines[l].level == seats[i]) found = static_cast<int>(l);
            if (found < 0) {
                found = static_cast<int>(report_.lines.size());
                StrategyLine line;
                line.level = seats[i];
                report_.lines.push_back(line);
            }
            lineOf_[i] = found;
        }
    }

    void PlayShuffle(const Cards& pack, int first) {
        // The same pack and opener are played kSeats times with strategies rotated, so each
        // strategy sits in each seat once per shuffle; with turnOn 1, seat 0 plays strategy 1,
        // seat 1 strategy 2 and seat 2 strategy 0.
        for (int turnOn = 0; turnOn < kSeats; ++turnOn) {
            // Seat s plays strategy (s + turnOn) mod 3 of the list.
            for (int s = 0; s < kSeats; ++s) who_[s] = (s + turnOn) % kSeats;
            PlayRound(DealFrom(first, pack));
        }
        ++report_.shuffles;
    }

    MatchReport Take() { return std::move(report_); }

private:
    // Goes from seat to strategy index (who_) to that strategy's line.
    StrategyLine& LineOf(int seat) { return report_.lines[lineOf_[who_[seat]]]; }

    std::optional<Play> Ask(const RoundState& round, int seat) {
        StrategyLine& line = LineOf(seat);
        // Only the bot's decision is timed, and the seconds are summed into its line.
        const auto start = std::chrono::steady_clock::now();
        std::optional<Play> play = BotPlay(round, seat, seats_[who_[seat]], report_.seed);
        line.decisionSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++line.decisions;
        return play;
    }

    void PlayRound(RoundState round) {
        int plays = 0;
        // Starts at 1 for the deal's first turn, because DealFrom is called without an event list
        // here.
        long long turns = 1;
        bool unanswerable = false;
        while (round.phase != Phase::Over) {
            const int seat = NextToPlay(round);
            std::optional<Play> play = seat >= 0 ? Ask(round, seat) : std::nullopt;
            // No seat to play, no play offered or too many plays abandons the round as a stall;
            // the message is kept only for the first stall.
            if (!play || ++plays > kMaxPlaysPerRound) {
                if (report_.stalls++ == 0) report_.firstProblem = "a round stalled with no play to make";
                break;
            }
            // Read before Apply, at the moment of the call; the card count is capped at
            // kMaxLooseForMove, so the last bucket collects every larger hand.
            if (play->kind == PlayKind::Fight) {
                unanswerable = OthersHaveNoMeld(round, seat);
                const int cards = std::min(round.hands[seat].CardCount(), kMaxLooseForMove);
                ++LineOf(seat).callsByCards[cards];
            }
            const Outcome o = Apply(round, *play);
            // A refused play is counted, then the seat's IdlePlay is tried; if that fails too, the
            // round is abandoned as a stall.
            if (!o.ok) {
                if (report_.refusedPlays++ == 0) report_.firstProblem = "a bot play was refused: " + o.reason;
                const std::optional<Play> idle = IdlePlay(round, seat);
                if (!idle || !Apply(round, *idle).ok) {
                    ++report_.stalls;
                    break;
                }
                continue;
            }
            for (const Event& e : o.events) turns += e.kind == EventKind::TurnStarted ? 1 : 0;
            Count(LineOf(seat), play->kind);
            // Checked after every accepted play; only the first failure writes the message.
            if (!CardsConserved(round) && report_.conservationFailures++ == 0) {
                report_.firstProblem = "cards not conserved after a play";
            }
        }
        // An abandoned round is counted but adds no turns, ends or money.
        ++report_.rounds;
        if (round.phase != Phase::Over) return;
        report_.turns += turns;
        // A round is early when at most kEarlyTurns turns began, so it ended before the opener's
        // third turn.
        report_.endedEarly += turns <= kEarlyTurns ? 1 : 0;
        CountEnd(report_.ends, round);
        if (round.winner >= 0) CountEnd(LineOf(round.winner).won, round);
        if (round.end == EndKind::Fight) CountFight(round, unanswerable);
        const Settlement st = Settle(round, report_.stake, {kMatchBalance, kMatchBalance, kMatchBalance});
        report_.house += st.house;
        for (int s = 0; s < kSeats; ++s) {
            StrategyLine& line = LineOf(s);
            // Position is counted from the opener: with firstSeat 2, seat 0 is position 1.
            const int position = (s - round.firstSeat + kSeats) % kSeats;
            const bool won = st.winner == s;
            AddUp(line, won, st.seats[s].delta);
            AddUp(line.byPosition[position], won, st.seats[s].delta);
            AddUp(report_.byPosition[position], won, st.seats[s].delta);
        }
    }

    // A call counts as answered when any seat answered; an answerer that won the fight is credited
    // with answersWon.
    void CountFight(const RoundState& round, bool unanswerable) {
        const int caller = round.fightCaller;
        if (caller < 0) return;
        StrategyLine& line = LineOf(caller);
        bool answered = false;
        for (int s = 0; s < kSeats; ++s) {
            if (round.fight[s] != FightRole::Answered) continue;
            answered = true;
            if (round.winner == s) ++LineOf(s).answersWon;
        }
        line.callsAnswered += answered ? 1 : 0;
        line.callsWon += round.winner == caller ? 1 : 0;
        line.callsUnanswerable += unanswerable ? 1 : 0;
    }

    std::array<BotLevel, kSeats> seats_;
    std::array<int, kSeats> lineOf_{};
    std::array<int, kSeats> who_{};
    MatchReport report_;
};

// A zero whole gives 0 instead of dividing by zero.
double Percent(long long part, long long whole) { return whole ? 100.0 * part / whole : 0; }

}  // namespace

MatchReport PlayMatch(const std::array<BotLevel, kSeats>& seats, int shuffles, std::uint64_t seed, int tableType) {
    Match match(seats, seed, tableType);
    // The shuffle generator is seeded from the seed mixed with kShuffleSalt, so its sequence
    // differs from the seed handed to BotPlay.
    Rng rng(seed ^ kShuffleSalt);
    for (int n = 0; n < shuffles; ++n) {
        // Each shuffle takes a fresh pack and an opener drawn from the same generator, so the seed
        // fixes every pack and every opener.
        Cards pack = FullPack();
        Shuffle(pack, rng);
        const int first = static_cast<int>(rng.Below(kSeats));
        match.PlayShuffle(pack, first);
    }
    return match.Take();
}

std::string FormatLine(const StrategyLine& l, std::int64_t stake) {
    // snprintf cuts the text short rather than writing past the buffer.
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s: won %lld of %lld (%.1f%%), %+.2f stakes a round; a round: take %.2f, meld %.2f, "
                  "lay-off %.2f, call fight %.2f, answer %.2f, decline %.2f",
                  BotLevelName(l.level), l.wins, l.seatRounds, l.WinPercent(), l.StakesPerRound(stake),
                  l.PerRound(l.takes), l.PerRound(l.melds), l.PerRound(l.layOffs), l.PerRound(l.calls),
                  l.PerRound(l.answers), l.PerRound(l.declines));
    return text;
}

std::string FormatMatch(const MatchReport& m) {
    std::string out;
    char text[400];
    const Ends& e = m.ends;
    std::snprintf(text, sizeof text,
                  "rounds: %.1f turns a round, %.1f%% over before the opener's third turn; ended by fight %.1f%%, "
                  "Hit %.1f%%, Sagasa %.1f%%, stock out %.1f%%\n",
                  m.TurnsPerRound(), Percent(m.endedEarly, m.rounds), Percent(e.fight, e.Total()),
                  Percent(e.hit, e.Total()), Percent(e.sagasa, e.Total()), Percent(e.stockOut, e.Total()));
    out += text;
    for (const StrategyLine& l : m.lines) out += FormatLine(l, m.stake) + "\n";
    std::snprintf(text, sizeof text, "by position from the opener (all seats): first %.1f%% %+.2f, second %.1f%% "
                                     "%+.2f, third %.1f%% %+.2f\n",
                  m.byPosition[0].WinPercent(), m.byPosition[0].StakesPerRound(m.stake), m.byPosition[1].WinPercent(),
                  m.byPosition[1].StakesPerRound(m.stake), m.byPosition[2].WinPercent(),
                  m.byPosition[2].StakesPerRound(m.stake));
    out += text;
    for (const StrategyLine& l : m.lines) {
        const Ends& w = l.won;
        std::snprintf(text, sizeof text,
                      "  %s by position: first %.1f%% %+.2f, second %.1f%% %+.2f, third %.1f%% %+.2f; won by fight "
                      "%lld, Hit %lld, Sagasa %lld, stock out %lld\n",
                      BotLevelName(l.level), l.byPosition[0].WinPercent(), l.byPosition[0].StakesPerRound(m.stake),
                      l.byPosition[1].WinPercent(), l.byPosition[1].StakesPerRound(m.stake),
                      l.byPosition[2].WinPercent(), l.byPosition[2].StakesPerRound(m.stake), w.fight, w.hit,
                      w.sagasa, w.stockOut);
        out += text;
        std::snprintf(text, sizeof text,
                      "  %s calls: %lld, %.1f%% answered, %.1f%% won, %lld when nobody else had a meld; answers: "
                      "%lld, %.1f%% won; %.3f ms a decision\n",
                      BotLevelName(l.level), l.calls, Percent(l.callsAnswered, l.calls), Percent(l.callsWon, l.calls),
                      l.callsUnanswerable, l.answers, Percent(l.answersWon, l.answers),
                      l.decisions ? 1000.0 * l.decisionSeconds / l.decisions : 0.0);
        out += text;
        if (l.calls > 0) {
            out += "  " + std::string(BotLevelName(l.level)) + " calls by the cards it held:";
            for (std::size_t n = 0; n < l.callsByCards.size(); ++n) {
                if (l.callsByCards[n] == 0) continue;
                // The last bucket holds every hand from kMaxLooseForMove cards up, so it is marked
                // "+".
                std::snprintf(text, sizeof text, " %zu%s: %.1f%%", n, n + 1 == l.callsByCards.size() ? "+" : "",
                              Percent(l.callsByCards[n], l.calls));
                out += text;
            }
            out += "\n";
        }
    }
    // The house's take is shown in stakes per round; zero rounds or a zero stake print 0.
    std::snprintf(text, sizeof text, "house kept %.2f stakes a round; refused plays %d, conservation failures %d, "
                                     "stalls %d\n",
                  m.rounds && m.stake ? static_cast<double>(m.house) / m.stake / m.rounds : 0.0, m.refusedPlays,
                  m.conservationFailures, m.stalls);
    out += text;
    return out;
}

}  // namespace game
