/*
 * Picks the next play for a seat from its SeatView alone. Decide sends the hard level to
 * HardDecide and every other level to RuleDecide, which works by phase: a pending fight answer,
 * the start of a turn in the draw phase, or the play phase. Each level has its own rules for
 * calling, answering and discarding. In the play phase a meld, a lay-off or an ungroup always
 * comes before a discard. BotPlay seeds the generator from the view and a salt, IdlePlay is the
 * fixed play made for an absent player, and BotThinkMs sets the wait before a play.
 */
#include "game/bot.h"

#include <algorithm>

#include "game/bot_hard.h"
#include "game/bot_parts.h"
#include "game/meld.h"

namespace game {
namespace {

// True when HasMeld is false for every other seat; the call rules take this as a fight that nobody
// can answer.
bool NobodyCanAnswer(const SeatView& v) {
    for (int other = 0; other < kSeats; ++other) {
        if (other != v.seat && v.HasMeld(other)) return false;
    }
    return true;
}

// Below share of every possible answerer's expected points.
bool BelowEveryAnswerer(const SeatView& v, const Outlook& o, double points, double share) {
    for (int other = 0; other < kSeats; ++other) {
        if (other == v.seat || !v.HasMeld(other)) continue;
        // An answerer whose expected points times share are at or below points stops the call.
        // With share 0.9 and 20 expected points the bar is 18, so 18 points fails and 17 passes.
        // Seats without a meld are skipped, so with no answerer the result is true.
        if (points >= share * ExpectedHandPoints(v, o, other)) return false;
    }
    return true;
}

bool NormalCalls(const SeatView& v, int points) {
    if (NobodyCanAnswer(v)) return true;
    // After a sure win, the rule depends on the card count: never with one card, at most
    // kNormalTwoCardPoints with two, and with three or more both the fixed cap and the share test
    // must hold. For example, 20 points against an answerer expecting 25 calls, because 20 <= 22
    // and 20 < 0.9 x 25 = 22.5.
    const int cards = v.cardCounts[v.seat];
    if (cards <= 1) return false;
    if (cards == 2) return points <= kNormalTwoCardPoints;
    return points <= kNormalCallPoints && BelowEveryAnswerer(v, OutlookOf(v), points, kNormalCallShare);
}

bool TunedCalls(const SeatView& v, int points) {
    if (NobodyCanAnswer(v) || points <= kBotCallPoints) return true;
    // The share is kTunedCallShare times kTunedCallFactor, 0.9 x 1.1 = 0.99 of each answerer's
    // expected points.
    return BelowEveryAnswerer(v, OutlookOf(v), points, kTunedCallShare * kTunedCallFactor);
}

// What the caller can hold, seen from an answerer who assumes the caller called below
// callShare of what it expected the answerer to hold: the lower of the caller's expected
// points and callShare of the answerer's own expected points (its card count at the
// mean of the hidden cards).
double CallerBound(const SeatView& v, double callShare) {
    const Outlook o = OutlookOf(v);
    // With nothing hidden (count 0) the mean is 0 instead of a division by zero, so the bound
    // falls to 0 and a normal answer is never given.
    const double mean = o.count ? static_cast<double>(o.points) / o.count : 0;
    // For example, with 6 own cards, 40 hidden points over 10 hidden cards (mean 4) and a share of
    // 0.9, the second term is 21.6; a caller expected to hold 15 makes the bound 15.
    return std::min(ExpectedHandPoints(v, o, v.fightCaller), callShare * v.cardCounts[v.seat] * mean);
}

bool Answers(const SeatView& v, BotLevel level) {
    const int points = v.OwnPoints();
    switch (level) {
        case BotLevel::Easy: return points <= kBotAnswerPoints;
        case BotLevel::Tuned:
            return points <= kBotAnswerPoints || points < kTunedAnswerShare * CallerBound(v, kTunedCallShare);
        case BotLevel::Normal:
        case BotLevel::Fighter:
        // A bound of 15 makes normal answer with 14 points or fewer, since 0.95 x 15 = 14.25.
        case BotLevel::Hard: return points < kNormalAnswerShare * CallerBound(v, kNormalCallShare);
    }
    return false;
}

bool Calls(const SeatView& v, BotLevel level) {
    // There is no call without a meld of one's own or while blocked; the fighter calls every time
    // it gets past this check.
    if (!v.HasMeld(v.seat) || v.blocked[v.seat]) return false;
    const int points = v.OwnPoints();
    switch (level) {
        case BotLevel::Easy: return points <= kBotCallPoints;
        case BotLevel::Tuned: return TunedCalls(v, points);
        case BotLevel::Fighter: return true;
        case BotLevel::Normal:
        case BotLevel::Hard: return NormalCalls(v, points);
    }
    return false;
}

Card Discard(const SeatView& v, BotLevel level) {
    switch (level) {
        case BotLevel::Easy: return LeastUseful(v.loose);
        case BotLevel::Tuned: return LeastUseful(v.loose, kTunedAceKingCost);
        case BotLevel::Normal:
        case BotLevel::Fighter:
        case BotLevel::Hard: return SpareCard(v, kNormalDiscard);
    }
    return LeastUseful(v.loose);
}

// The previous seat's top discard taken into the best meld it makes, if any.
std::optional<Play> TakeOf(const SeatView& v) {
    // Only the previous seat's top discard can be taken.
    const int giver = PreviousSeat(v.seat);
    if (v.discards[giver].empty()) return std::nullopt;
    const Card top = v.discards[giver].back();
    const std::optional<Cards> meld = MeldWith(v.loose, top);
    if (!meld) return std::nullopt;
    Play p;
    p.seat = v.seat;
    p.kind = PlayKind::TakeDiscard;
    p.other = giver;
    p.card = top;
    for (Card c : *meld) {
        // The taken card travels in p.card, so p.cards lists only the hand cards of the meld.
        if (!(c == top)) p.cards.push_back(c);
    }
    return p;
}

// A loose card laid off onto a meld where it fits; a joker only when nothing else is left.
std::optional<Play> LayOffOf(const SeatView& v) {
    // Jokers may be laid off only when every loose card is a joker.
    const bool onlyJokers = std::all_of(v.loose.begin(), v.loose.end(), [](Card c) { return c.IsJoker(); });
    for (Card c : v.loose) {
        if (c.IsJoker() && !onlyJokers) continue;
        for (const TableMeld& m : v.melds) {
            // The first card and meld in order that fit are played; no better lay-off is looked
            // for.
            if (!FitsMeld(m.cards, c)) continue;
            Play p;
            p.seat = v.seat;
            p.kind = PlayKind::LayOff;
            p.other = m.owner;
            p.meldId = m.id;
            p.cards = {c};
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Play> TurnStartPlay(const SeatView& v, bool call) {
    Play p;
    p.seat = v.seat;
    if (call) {
        p.kind = PlayKind::Fight;
        return p;
    }
    // A take is preferred over a draw; with no take and an empty stock there is no play at all.
    if (std::optional<Play> take = TakeOf(v)) return take;
    if (v.stockSize == 0) return std::nullopt;
    p.kind = PlayKind::Draw;
    return p;
}

std::optional<Play> PlacingPlay(const SeatView& v) {
    Play p;
    p.seat = v.seat;
    // Bots keep their cards loose; a group can only come from an idle human's seat.
    if (v.loose.empty() && !v.groups.empty()) {
        p.kind = PlayKind::Ungroup;
        p.groupId = v.groups.front().id;
        return p;
    }
    // A meld is played before any lay-off is tried.
    if (std::optional<Cards> meld = BestMeld(v.loose)) {
        p.kind = PlayKind::Meld;
        p.cards = std::move(*meld);
        return p;
    }
    return LayOffOf(v);
}

std::optional<Play> RuleDecide(const SeatView& v, BotLevel level) {
    if (v.seat < 0 || v.seat >= kSeats || v.phase == Phase::Over) return std::nullopt;
    Play p;
    p.seat = v.seat;
    // During a fight answer only a seat still Pending acts, whoever's turn it is.
    if (v.phase == Phase::FightAnswer) {
        if (v.fight[v.seat] != FightRole::Pending) return std::nullopt;
        p.kind = Answers(v, level) ? PlayKind::Answer : PlayKind::Decline;
        return p;
    }
    if (v.seat != v.turn) return std::nullopt;
    // In the draw phase, Calls chooses between a fight call and a take or draw.
    if (v.phase == Phase::Draw) return TurnStartPlay(v, Calls(v, level));
    if (v.phase != Phase::Play) return std::nullopt;
    if (std::optional<Play> placing = PlacingPlay(v)) return placing;
    // With nothing to place and nothing loose there is nothing left to discard.
    if (v.loose.empty()) return std::nullopt;
    p.kind = PlayKind::Discard;
    p.card = Discard(v, level);
    return p;
}

std::optional<Play> Decide(const SeatView& view, BotLevel level, Rng& rng) {
    if (level == BotLevel::Hard) return HardDecide(view, rng);
    return RuleDecide(view, level);
}

std::optional<Play> BotPlay(const SeatView& view, BotLevel level, std::uint64_t salt) {
    // The seed depends only on the view's hash and the salt, so a replay gives the same play, and
    // another salt gives another seed for the same view.
    Rng rng(ViewHash(view) ^ salt);
    return Decide(view, level, rng);
}

std::optional<Play> BotPlay(const RoundState& state, int seat, BotLevel level, std::uint64_t salt) {
    if (seat < 0 || seat >= kSeats) return std::nullopt;
    return BotPlay(ViewOf(state, seat), level, salt);
}

bool ParseBotLevel(std::string_view name, BotLevel& level) {
    // level is written only on a match, so on false it keeps the value it had.
    for (BotLevel l : kBotLevels) {
        if (name == BotLevelName(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

const char* BotLevelName(BotLevel level) {
    switch (level) {
        case BotLevel::Easy: return "easy";
        case BotLevel::Normal: return "normal";
        case BotLevel::Hard: return "hard";
        case BotLevel::Fighter: return "fighter";
        case BotLevel::Tuned: return "tuned";
    }
    return "normal";
}

bool ServerBotLevel(BotLevel level) {
    // Fighter and tuned are left out here, so they never reach a server table.
    return level == BotLevel::Easy || level == BotLevel::Normal || level == BotLevel::Hard;
}

std::optional<Play> IdlePlay(const SeatView& v) {
    if (v.seat < 0 || v.seat >= kSeats || v.phase == Phase::Over) return std::nullopt;
    Play p;
    p.seat = v.seat;
    if (v.phase == Phase::FightAnswer) {
        if (v.fight[v.seat] != FightRole::Pending) return std::nullopt;
        p.kind = PlayKind::Decline;
        return p;
    }
    if (v.seat != v.turn) return std::nullopt;
    if (v.phase == Phase::Draw) {
        // Unlike a bot, the idle play never takes a discard or calls a fight, and on an empty
        // stock it has no play.
        if (v.stockSize == 0) return std::nullopt;
        p.kind = PlayKind::Draw;
        return p;
    }
    if (v.loose.empty()) {
        if (v.groups.empty()) return std::nullopt;
        p.kind = PlayKind::Ungroup;
        p.groupId = v.groups.front().id;
        return p;
    }
    p.kind = PlayKind::Discard;
    // LeastUseful is used with no ace or king cost, as the easy bot uses it.
    p.card = LeastUseful(v.loose);
    return p;
}

std::optional<Play> IdlePlay(const RoundState& state, int seat) {
    if (seat < 0 || seat >= kSeats) return std::nullopt;
    return IdlePlay(ViewOf(state, seat));
}

ThinkWindow BotThinkWindow(PlayKind kind) {
    switch (kind) {
        case PlayKind::Draw:
        case PlayKind::TakeDiscard:
        case PlayKind::Fight: return {kBotLookMinMs, kBotLookMaxMs};
        case PlayKind::Meld:
        case PlayKind::LayOff:
        case PlayKind::Group:
        case PlayKind::Ungroup:
        case PlayKind::Move: return {kBotPlaceMinMs, kBotPlaceMaxMs};
        case PlayKind::Discard: return {kBotDiscardMinMs, kBotDiscardMaxMs};
        case PlayKind::Answer:
        case PlayKind::Decline: return {kBotAnswerMinMs, kBotAnswerMaxMs};
    }
    return {kBotLookMinMs, kBotLookMaxMs};
}

std::uint32_t BotThinkMs(Rng& rng, PlayKind kind) {
    // The sum of two uniform draws: most waits near the middle, a few quick or slow.
    const ThinkWindow w = BotThinkWindow(kind);
    const std::uint32_t spread = w.maxMs - w.minMs;
    // The spread is split in two halves, each bound being its half plus one: a spread of 7 gives
    // Below(4) and Below(5). A window whose minMs equals its maxMs gives a spread of 0 and two
    // calls of Below(1).
    return w.minMs + (rng.Below(spread / 2 + 1) + rng.Below(spread - spread / 2 + 1));
}

}  // namespace game
