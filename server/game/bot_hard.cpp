// The hard bot: for each choice that matters (call or not, answer or not, take or draw,
// which card to discard) it deals the cards it cannot see into a few worlds that fit
// everything public; plays every choice out in each world, every seat playing as normal
// from there on; and makes the choice that won the most stakes on average. The same
// worlds serve every choice, so their luck cancels out of the comparison. Melds and
// lay-offs are laid as normal lays them.
//
// A world fits what the others did when their hands look like hands they would have
// kept: the hidden cards are dealt with the weights a normal player's hand of that size
// has (kHandShares), then moved about by Metropolis steps towards hands that hold no meld
// and no card that fits a meld on the table (both would have been laid), whose last
// discards were the cards they would have thrown, and, for an answer, a caller who had
// reason to call.
#include "game/bot_hard.h"

#include <cmath>
#include <limits>

#include "game/bot_parts.h"
#include "game/scoring.h"

namespace game {
namespace {

// The budget of a decision (bench/bot_bench.cpp measures it): worlds dealt for each kind
// of decision, and the discards played out.
constexpr int kTurnWorlds = 24;        // call, take or draw
constexpr int kDiscardWorlds = 24;
constexpr int kDiscardChoices = 3;     // the best discards by normal's score
constexpr int kAnswerWorlds = 64;      // cheap: an answer ends the round at once
// How a world is fitted to what the others did (WorldMaker).
constexpr int kFitSteps = 60;          // Metropolis steps a world
constexpr double kMisfitWeight = 1;    // each point of misfit makes a world e times less likely
constexpr int kMisfitOfMeld = 100;     // a meld kept in a hand that has played
constexpr int kMisfitOfFit = 20;       // each card of it that fits a meld on the table
constexpr int kRecentDiscards = 5;     // discards whose regret counts, the last first
constexpr double kDiscardDecay = 0.7;  // each earlier one counts this much less
constexpr int kMisfitOfNoCall = 100;   // an answer's world whose caller would not have called
constexpr double kCallerShare = 1.0;   // a caller calls below this share of an answerer's expected points

constexpr std::int64_t kUnit = 100;                      // settled at 100 a stake: the house's cut rounds finely
constexpr std::int64_t kBottomless = std::int64_t{1} << 40;
constexpr int kPlayOutGuard = 1000;                      // plays, far above any round

// ---- Playing a world out ---------------------------------------------------------------------
// The stakes the seat wins (less what it pays) once the world has been played to its end
// from here, every seat playing as normal.
double PlayOut(RoundState& world, int me) {
    SeatView view;
    for (int plays = 0; world.phase != Phase::Over && plays < kPlayOutGuard; ++plays) {
        const int seat = NextToPlay(world);
        if (seat < 0) break;
        ViewOf(world, seat, view);
        std::optional<Play> p = RuleDecide(view, BotLevel::Normal);
        if (!p || !Step(world, *p)) {
            p = IdlePlay(view);
            if (!p || !Step(world, *p)) break;
        }
    }
    if (world.phase != Phase::Over) return 0;
    const Settlement st = Settle(world, kUnit, {kBottomless, kBottomless, kBottomless});
    return static_cast<double>(st.seats[me].delta) / kUnit;
}

double PlayOutFrom(const RoundState& world, const Play& first, int me, RoundState& scratch) {
    scratch = world;
    if (!Step(scratch, first)) return -std::numeric_limits<double>::infinity();
    return PlayOut(scratch, me);
}

// ---- Worlds that fit what the others did -------------------------------------------------------
// How much likelier a hidden card is to sit in a hand that has played than its share of
// the hidden cards, by the hand's size and the card: measured at the start of every turn
// of 4,000 rounds of normal x3 (players meld their jokers early, throw kings, queens and
// the like, and keep their low cards).
struct HandShare {
    int upTo;                               // cards in the hand
    double joker, ace, low[8], ten, king;   // low: 2..9; ten: 10, J, Q
};
constexpr HandShare kHandShares[] = {
    {2, 0.72, 0.53, {1.75, 1.71, 1.49, 1.29, 1.06, 0.89, 0.72, 0.56}, 0.33, 0.03},
    {4, 0.12, 0.89, {1.42, 1.38, 1.34, 1.26, 1.22, 1.06, 0.93, 0.76}, 0.54, 0.12},
    {7, 0.05, 1.02, {1.28, 1.24, 1.22, 1.20, 1.16, 1.08, 1.00, 0.90}, 0.71, 0.28},
    {kMaxLooseForMove, 0.02, 1.07, {1.15, 1.15, 1.12, 1.11, 1.09, 1.06, 1.04, 1.04}, 0.88, 0.55},
};

HandWeights WeightsFor(int cards) {
    const HandShare* share = &kHandShares[std::size(kHandShares) - 1];
    for (const HandShare& h : kHandShares) {
        if (cards <= h.upTo) {
            share = &h;
            break;
        }
    }
    HandWeights w{};
    for (Card c : FullPack()) {
        double x = share->ten;
        if (c.IsJoker()) x = share->joker;
        else if (c.rank == kRankAce) x = share->ace;
        else if (c.rank == kRankKing) x = share->king;
        else if (c.rank < 10) x = share->low[c.rank - 2];
        w[CardBit(c)] = x;
    }
    return w;
}

// Worlds for one decision of the view's seat.
class WorldMaker {
public:
    WorldMaker(const SeatView& v, bool afterCall) : v_(v), afterCall_(afterCall) {
        for (int s = 0; s < kSeats; ++s) {
            if (s == v.seat) continue;
            played_[s] = !v.discards[s].empty();
            if (played_[s] && v.cardCounts[s] < kDealPerSeat) {
                weights_[s] = WeightsFor(v.cardCounts[s]);
                lean_[s] = &weights_[s];
            }
            if (v.cardCounts[s] > 0) others_[otherCount_++] = s;
        }
    }

    RoundState Make(Rng& rng) const {
        RoundState w = SampleRound(v_, rng, lean_);
        std::array<int, kSeats> misfit{};
        for (int k = 0; k < otherCount_; ++k) misfit[others_[k]] = Misfit(w, others_[k]);
        for (int step = 0; step < kFitSteps && otherCount_ > 0; ++step) Swap(w, misfit, rng);
        return w;
    }

private:
    // How far seat s's hand is from one it would hold: a meld or a card that fits a meld
    // on the table (it would have laid them), a recent discard that was not the least
    // useful card of the hand, a call its caller would not have made.
    int Misfit(const RoundState& w, int s) const {
        int out = 0;
        const Cards& hand = w.hands[s].loose;
        if (played_[s]) {
            if (HoldsMeld(hand)) out += kMisfitOfMeld;
            for (Card c : hand) {
                if (c.IsJoker()) continue;
                for (const TableMeld& m : w.melds) {
                    if (FitsMeld(m.cards, c)) {
                        out += kMisfitOfFit;
                        break;
                    }
                }
            }
            const Cards& pile = v_.discards[s];
            double weight = 1;
            for (int k = 0; k < kRecentDiscards && k < static_cast<int>(pile.size()); ++k) {
                out += static_cast<int>(weight * DiscardRegret(hand, pile[pile.size() - 1 - k]));
                weight *= kDiscardDecay;
            }
        }
        if (afterCall_ && s == v_.fightCaller && !CallerWouldCall(w, s)) out += kMisfitOfNoCall;
        return out;
    }

    // The caller called, so it held few points against what it expected an answerer to hold.
    static bool CallerWouldCall(const RoundState& w, int caller) {
        const SeatView cv = ViewOf(w, caller);
        const Outlook o = OutlookOf(cv);
        const int points = cv.OwnPoints();
        for (int s = 0; s < kSeats; ++s) {
            if (s == caller || !w.HasMeld(s)) continue;
            if (points >= kCallerShare * ExpectedHandPoints(cv, o, s)) return false;
        }
        return true;
    }

    double LogWeight(int s, Card c) const { return lean_[s] ? std::log(std::max((*lean_[s])[CardBit(c)], 1e-6)) : 0; }

    // One Metropolis step: a card of one other hand swapped with a card of the other hand
    // or of the stock, kept with the chance the change of fit and weights allows.
    void Swap(RoundState& w, std::array<int, kSeats>& misfit, Rng& rng) const {
        const int s = others_[rng.Below(static_cast<std::uint32_t>(otherCount_))];
        const int t = otherCount_ > 1 ? (others_[0] == s ? others_[1] : others_[0]) : -1;
        Cards& hand = w.hands[s].loose;
        const std::size_t elsewhere = w.stock.size() + (t >= 0 ? w.hands[t].loose.size() : 0);
        if (hand.empty() || elsewhere == 0) return;
        Card& mine = hand[rng.Below(static_cast<std::uint32_t>(hand.size()))];
        const std::uint32_t b = rng.Below(static_cast<std::uint32_t>(elsewhere));
        const bool fromStock = b < w.stock.size();
        Card& theirs = fromStock ? w.stock[b] : w.hands[t].loose[b - w.stock.size()];
        double delta = LogWeight(s, mine) - LogWeight(s, theirs);
        if (!fromStock) delta += LogWeight(t, theirs) - LogWeight(t, mine);
        std::swap(mine, theirs);
        const int misfitS = Misfit(w, s), misfitT = fromStock ? 0 : Misfit(w, t);
        delta += kMisfitWeight * (misfitS - misfit[s] + (fromStock ? 0 : misfitT - misfit[t]));
        const double u = (static_cast<double>(rng.Next() >> 11) + 0.5) / 9007199254740992.0;
        if (delta <= 0 || u < std::exp(-delta)) {
            misfit[s] = misfitS;
            if (!fromStock) misfit[t] = misfitT;
        } else {
            std::swap(mine, theirs);
        }
    }

    const SeatView& v_;
    bool afterCall_;
    std::array<bool, kSeats> played_{};
    std::array<HandWeights, kSeats> weights_{};
    std::array<const HandWeights*, kSeats> lean_{};
    int others_[kSeats] = {};
    int otherCount_ = 0;
};

std::vector<RoundState> Worlds(const SeatView& v, Rng& rng, int count, bool afterCall) {
    std::vector<RoundState> worlds;
    worlds.reserve(count);
    const WorldMaker maker(v, afterCall);
    for (int i = 0; i < count; ++i) worlds.push_back(maker.Make(rng));
    return worlds;
}

// ---- Choosing --------------------------------------------------------------------------------
// The option with the best mean over the worlds (the first on a tie).
std::optional<Play> Best(const std::vector<Play>& options, const std::vector<RoundState>& worlds, int me) {
    if (options.empty()) return std::nullopt;
    if (options.size() == 1) return options.front();
    std::size_t best = 0;
    double bestSum = -std::numeric_limits<double>::infinity();
    RoundState scratch;
    for (std::size_t i = 0; i < options.size(); ++i) {
        double sum = 0;
        for (const RoundState& w : worlds) sum += PlayOutFrom(w, options[i], me, scratch);
        if (sum > bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return options[best];
}

Play Simple(const SeatView& v, PlayKind kind) {
    Play p;
    p.seat = v.seat;
    p.kind = kind;
    return p;
}

std::optional<Play> Answer(const SeatView& v, Rng& rng) {
    const std::vector<Play> options = {Simple(v, PlayKind::Decline), Simple(v, PlayKind::Answer)};
    return Best(options, Worlds(v, rng, kAnswerWorlds, true), v.seat);
}

// At the start of the turn: carry on as normal would (the take when there is one, else
// the draw), draw instead of that take, or call.
std::optional<Play> TurnStart(const SeatView& v, Rng& rng) {
    std::vector<Play> options;
    const std::optional<Play> keepOn = TurnStartPlay(v, false);
    if (keepOn) options.push_back(*keepOn);
    if (keepOn && keepOn->kind == PlayKind::TakeDiscard && v.stockSize > 0) options.push_back(Simple(v, PlayKind::Draw));
    if (v.HasMeld(v.seat) && !v.blocked[v.seat]) options.push_back(Simple(v, PlayKind::Fight));
    if (options.size() <= 1) return options.empty() ? std::nullopt : std::optional<Play>(options.front());
    return Best(options, Worlds(v, rng, kTurnWorlds, false), v.seat);
}

// The best few discards by normal's score, played out.
std::optional<Play> Discard(const SeatView& v, Rng& rng) {
    std::vector<Play> options;
    for (const ScoredCard& s : ScoreDiscards(v, OutlookOf(v), kNormalDiscard)) {
        if (static_cast<int>(options.size()) >= kDiscardChoices) break;
        Play p = Simple(v, PlayKind::Discard);
        p.card = s.card;
        options.push_back(p);
    }
    if (options.size() <= 1) return options.empty() ? std::nullopt : std::optional<Play>(options.front());
    return Best(options, Worlds(v, rng, kDiscardWorlds, false), v.seat);
}

}  // namespace

std::optional<Play> HardDecide(const SeatView& v, Rng& rng) {
    if (v.seat < 0 || v.seat >= kSeats || v.phase == Phase::Over) return std::nullopt;
    if (v.phase == Phase::FightAnswer) {
        if (v.fight[v.seat] != FightRole::Pending) return std::nullopt;
        return Answer(v, rng);
    }
    if (v.seat != v.turn) return std::nullopt;
    if (v.phase == Phase::Draw) return TurnStart(v, rng);
    if (v.phase != Phase::Play) return std::nullopt;
    if (std::optional<Play> placing = PlacingPlay(v)) return placing;
    return Discard(v, rng);
}

}  // namespace game
