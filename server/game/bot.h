// The bots, and the play made for an idle or absent player.
//
// A bot decides from a SeatView (game/view.h): its own cards, the table, the piles,
// the card counts, the stock's size and the fight, never the round itself, so it
// cannot read a hidden card even by mistake. It returns the one next play; the host
// applies it after the think delay and asks again. A bot never returns an illegal play.
//
// Levels (docs/bots.md has the figures):
//   easy     calls a fight only when nearly out and answers only when low
//   normal   the server's default: plays a middle game, calling when its hand is low
//            against what the others can still hold, answering when the caller's
//            card count (and the call itself) say it is likely ahead
//   hard     samples the cards it cannot see consistently with everything public and
//            plays each sample out, for its calls, answers, takes and discards
//   fighter  a scripted test player for the simulator: plays as normal but calls
//            fight whenever it may
//   tuned    a scripted test player for the simulator: the best simple rule a review
//            found against the first normal bot (see kTuned* below)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/engine.h"
#include "game/view.h"

namespace game {

enum class BotLevel : std::uint8_t { Easy, Normal, Hard, Fighter, Tuned };
inline constexpr BotLevel kBotLevels[] = {BotLevel::Easy, BotLevel::Normal, BotLevel::Hard, BotLevel::Fighter,
                                          BotLevel::Tuned};

// "easy", "normal", "hard", "fighter", "tuned"; false for any other name.
bool ParseBotLevel(std::string_view name, BotLevel& level);
const char* BotLevelName(BotLevel level);
// The levels a server's tables may use (the scripted test players are not among them).
bool ServerBotLevel(BotLevel level);

// ---- The decision --------------------------------------------------------------------
// The next play of the view's seat, when it has one to make now (its turn, or a fight
// call to answer); nothing otherwise. The view is all it is given; rng is only for the
// levels that sample (hard).
std::optional<Play> Decide(const SeatView& view, BotLevel level, Rng& rng);

// Decide on the seat's view of the round, with a generator seeded from that view and
// salt alone: the same view and salt always give the same play.
std::optional<Play> BotPlay(const RoundState& state, int seat, BotLevel level = BotLevel::Normal,
                            std::uint64_t salt = 0);
std::optional<Play> BotPlay(const SeatView& view, BotLevel level, std::uint64_t salt = 0);

// The play made for a player whose time ran out or who is away: draw, then discard
// the least useful card (ungrouping first when no loose card is left); a fight
// call is let pass.
std::optional<Play> IdlePlay(const SeatView& view);
std::optional<Play> IdlePlay(const RoundState& state, int seat);

// How long a bot waits before a play of the kind, in milliseconds: longer for a
// discard or a fight answer than for a meld that follows a draw, and never the same
// twice in a row (a triangle between the kind's shortest and longest wait).
std::uint32_t BotThinkMs(Rng& rng, PlayKind kind);
struct ThinkWindow {
    std::uint32_t minMs;
    std::uint32_t maxMs;
};
ThinkWindow BotThinkWindow(PlayKind kind);

// ---- What the bots look at, exposed for the tests -------------------------------------
// Melds the cards can make, best first by points removed (each a list of cards).
std::vector<Cards> FindMelds(const Cards& hand);
// Whether card can be laid off onto the meld (it stays a meld).
bool FitsMeld(const Cards& meld, Card card);
// Whether FindMelds(hand) would find any (quicker).
bool HoldsMeld(const Cards& hand);
// The first of FindMelds(hand), found without listing the others.
std::optional<Cards> BestMeld(const Cards& hand);
// The best meld of hand cards with the given card (at least two hand cards), if any.
std::optional<Cards> MeldWith(const Cards& hand, Card card);
// The loose card a bot would discard: the highest score, where a card's score is
// its points less kLinkWeight for each link to another loose card (kPairLink for
// one of the same rank or a suit neighbour, king and ace included; kGapLink for one
// two ranks away in the suit), plus aceKingCost for an ace or a king (each one left in
// a losing hand costs a stake). Jokers are kept while anything else is left.
Card LeastUseful(const Cards& loose, int aceKingCost = 0);
inline constexpr int kLinkWeight = 4;
inline constexpr int kPairLink = 3;
inline constexpr int kGapLink = 1;

// How much LeastUseful's score would rather have thrown a card of kept than thrown, had
// the hand been kept plus thrown: 0 when thrown was the least useful card.
int DiscardRegret(const Cards& kept, Card thrown);

// What a seat's view says of the cards it cannot see (worked out once per decision).
struct Outlook {
    std::uint64_t unseen = 0;   // CardBit set of the other hands and the stock
    int count = 0;
    int points = 0;
};
Outlook OutlookOf(const SeatView& view);

// The points a seat's hidden cards are expected to hold, seen from the view's seat:
// its card count times the mean points of the cards the view cannot see (the view's
// own seat: its real points).
double ExpectedHandPoints(const SeatView& view, int seat);
double ExpectedHandPoints(const SeatView& view, const Outlook& outlook, int seat);

// The chance, roughly, that the next seat can take card into a meld: the pairs of
// hidden cards that would make one with it, each held with the chance of two hidden cards.
double TakeChance(const SeatView& view, const Outlook& outlook, Card card);

// The discard of the levels that read the table: LeastUseful's score, where a link
// counts only while a card that would complete it is still hidden (not in a pile or a
// meld), plus aceKing for an ace or a king, less feed times TakeChance.
struct DiscardCosts {
    int aceKing = 0;
    double feed = 0;
};
struct ScoredCard {
    Card card;
    double score = 0;
};
// Every loose card the seat may discard (jokers only when nothing else is left), best first.
std::vector<ScoredCard> ScoreDiscards(const SeatView& view, const Outlook& outlook, const DiscardCosts& costs);
Card SpareCard(const SeatView& view, const DiscardCosts& costs);

// The hand points at or below which the easy bot calls or answers a fight.
inline constexpr int kBotCallPoints = 5;
inline constexpr int kBotAnswerPoints = 8;

// ---- normal -------------------------------------------------------------------------------
// Calls when nobody else has a meld (nobody can answer: a sure win); never with one card
// (a Hit is near and pays twice); with two cards at kNormalTwoCardPoints or fewer; with
// three or more at kNormalCallPoints or fewer and below kNormalCallShare of every
// possible answerer's expected points. Answers when its points are below
// kNormalAnswerShare of what the caller can hold: the lower of the caller's expected
// points and kNormalCallShare of its own expected points (a caller who plays as normal
// called because it was below that). Discards by SpareCard with kNormalDiscard.
inline constexpr int kNormalCallPoints = 22;
inline constexpr int kNormalTwoCardPoints = 3;
inline constexpr double kNormalCallShare = 0.9;
inline constexpr double kNormalAnswerShare = 0.95;
inline constexpr DiscardCosts kNormalDiscard{7, 20.0};

// ---- tuned (the review's rule against the first normal bot) ------------------------------
// Calls as the first normal bot did (nobody can answer, 5 points or fewer, or below a
// share of every possible answerer's expected points) with the share raised by
// kTunedCallFactor; answers when its points are at most kBotAnswerPoints or below
// kTunedAnswerShare of min(caller's expected points, kTunedCallShare x its own expected
// points); discards by LeastUseful with kTunedAceKingCost.
inline constexpr double kTunedCallFactor = 1.1;
inline constexpr double kTunedCallShare = 0.9;
inline constexpr double kTunedAnswerShare = 0.95;
inline constexpr int kTunedAceKingCost = 10;

}  // namespace game
