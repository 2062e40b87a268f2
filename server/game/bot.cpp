#include "game/bot.h"

#include <algorithm>
#include <cstdlib>

#include "game/meld.h"

namespace game {
namespace {

constexpr int kAceHigh = 14;

// Sets of one rank: all naturals of the rank, or a pair and a joker.
void AddSets(const Cards& hand, const Cards& jokers, std::vector<Cards>& out) {
    for (std::uint8_t r = kRankAce; r <= kRankKing; ++r) {
        Cards same;
        for (Card c : hand) {
            if (!c.IsJoker() && c.rank == r) same.push_back(c);
        }
        if (same.size() >= static_cast<std::size_t>(kMinMeld)) out.push_back(same);
        if (same.size() == 2 && !jokers.empty()) {
            same.push_back(jokers[0]);
            out.push_back(same);
        }
    }
}

// Runs of one suit starting and ending on a natural, jokers filling gaps.
void AddRuns(const Cards& hand, const Cards& jokers, std::vector<Cards>& out) {
    for (std::uint8_t suit = kSuitFirst; suit <= kSuitLast; ++suit) {
        for (int aceValue : {static_cast<int>(kRankAce), kAceHigh}) {
            Card byValue[kAceHigh + 1] = {};
            bool any = false;
            for (Card c : hand) {
                if (c.IsJoker() || c.suit != suit) continue;
                const int v = c.rank == kRankAce ? aceValue : c.rank;
                byValue[v] = c;
                any = true;
            }
            if (!any) continue;
            for (int start = 1; start <= kAceHigh; ++start) {
                if (byValue[start].suit == kSuitNone) continue;
                Cards run{byValue[start]};
                std::size_t jokersUsed = 0;
                for (int v = start + 1; v <= kAceHigh; ++v) {
                    if (byValue[v].suit != kSuitNone) {
                        run.push_back(byValue[v]);
                        if (run.size() >= static_cast<std::size_t>(kMinMeld) && IsMeld(run)) out.push_back(run);
                        // Two neighbours and a spare joker at either end (5-6 + joker,
                        // Q-K + joker, K-A + joker): a meld's order does not matter.
                        if (run.size() == static_cast<std::size_t>(kMinNaturals) && jokersUsed < jokers.size()) {
                            Cards withJoker = run;
                            withJoker.push_back(jokers[jokersUsed]);
                            if (IsMeld(withJoker)) out.push_back(withJoker);
                        }
                    } else if (jokersUsed < jokers.size()) {
                        run.push_back(jokers[jokersUsed++]);
                    } else {
                        break;
                    }
                }
            }
        }
    }
}

// Points removed from the hand, less a little per joker spent.
int MeldValue(const Cards& meld) {
    int value = 0;
    for (Card c : meld) value += c.IsJoker() ? -5 : CardPoints(c) + 1;
    return value;
}

// Ranks apart within a suit, the ace next to the two and to the king alike.
int RankGap(Card a, Card b) {
    const int gap = std::abs(static_cast<int>(a.rank) - static_cast<int>(b.rank));
    if (a.rank != kRankAce && b.rank != kRankAce) return gap;
    const int other = a.rank == kRankAce ? b.rank : a.rank;
    return std::min(gap, kAceHigh - other);   // the ace above the king
}

int Connections(const Cards& loose, Card c) {
    int links = 0;
    for (Card d : loose) {
        if (d == c || d.IsJoker()) continue;
        if (d.rank == c.rank) links += kPairLink;
        if (d.suit == c.suit) {
            const int gap = RankGap(c, d);
            if (gap == 1) links += kPairLink;
            if (gap == 2) links += kGapLink;
        }
    }
    return links;
}

// The normal bot's call: a sure win when nobody else can answer (they are burned),
// or a hand low against what every possible answerer is expected to hold.
bool NormalCalls(const RoundState& s, int seat, int points) {
    if (points <= kBotCallPoints) return true;
    for (int other = 0; other < kSeats; ++other) {
        if (other == seat || !s.HasMeld(other)) continue;
        if (points >= kNormalCallShare * ExpectedHandPoints(s, seat, other)) return false;
    }
    return true;
}

// Answering costs two stakes more when it loses and wins the whole pot when it does
// not, so a fair chance is enough: the normal bot answers when its points are well
// below what the caller's card count lets it hold.
bool NormalAnswers(const RoundState& s, int seat, int points) {
    if (points <= kBotAnswerPoints) return true;
    return points < kNormalAnswerShare * ExpectedHandPoints(s, seat, s.fightCaller);
}

bool Calls(const RoundState& s, int seat, BotLevel level) {
    if (!s.HasMeld(seat) || s.blocked[seat]) return false;
    const int points = HandPoints(s.hands[seat].AllCards());
    switch (level) {
        case BotLevel::Easy: return points <= kBotCallPoints;
        case BotLevel::Normal: return NormalCalls(s, seat, points);
        case BotLevel::Fighter: return true;
    }
    return false;
}

std::optional<Play> PlayOfTurn(const RoundState& s, int seat, BotLevel level) {
    const SeatHand& h = s.hands[seat];
    Play p;
    p.seat = seat;
    if (s.phase == Phase::Draw) {
        if (Calls(s, seat, level)) {
            p.kind = PlayKind::Fight;
            return p;
        }
        const int giver = PreviousSeat(seat);
        if (!s.discards[giver].empty()) {
            const Card top = s.discards[giver].back();
            if (auto meld = MeldWith(h.loose, top)) {
                p.kind = PlayKind::TakeDiscard;
                p.other = giver;
                p.card = top;
                for (Card c : *meld) {
                    if (!(c == top)) p.cards.push_back(c);
                }
                return p;
            }
        }
        if (!s.stock.empty()) {
            p.kind = PlayKind::Draw;
            return p;
        }
        return std::nullopt;
    }
    if (s.phase != Phase::Play) return std::nullopt;
    // Bots keep their cards loose; a group can only come from an idle human's seat.
    if (h.loose.empty() && !h.groups.empty()) {
        p.kind = PlayKind::Ungroup;
        p.groupId = h.groups.front().id;
        return p;
    }
    const std::vector<Cards> melds = FindMelds(h.loose);
    if (!melds.empty()) {
        p.kind = PlayKind::Meld;
        p.cards = melds.front();
        return p;
    }
    const bool onlyJokers = std::all_of(h.loose.begin(), h.loose.end(), [](Card c) { return c.IsJoker(); });
    for (Card c : h.loose) {
        if (c.IsJoker() && !onlyJokers) continue;
        for (const TableMeld& m : s.melds) {
            Cards grown = m.cards;
            grown.push_back(c);
            if (IsMeld(grown)) {
                p.kind = PlayKind::LayOff;
                p.other = m.owner;
                p.meldId = m.id;
                p.cards = {c};
                return p;
            }
        }
    }
    if (h.loose.empty()) return std::nullopt;
    p.kind = PlayKind::Discard;
    p.card = LeastUseful(h.loose);
    return p;
}

}  // namespace

std::vector<Cards> FindMelds(const Cards& hand) {
    Cards jokers;
    for (Card c : hand) {
        if (c.IsJoker()) jokers.push_back(c);
    }
    std::vector<Cards> out;
    AddSets(hand, jokers, out);
    AddRuns(hand, jokers, out);
    std::stable_sort(out.begin(), out.end(),
                     [](const Cards& a, const Cards& b) { return MeldValue(a) > MeldValue(b); });
    return out;
}

std::optional<Cards> MeldWith(const Cards& hand, Card card) {
    Cards all = hand;
    all.push_back(card);
    for (const Cards& m : FindMelds(all)) {
        if (IndexOf(m, card) >= 0 && static_cast<int>(m.size()) - 1 >= kMinTakeHandCards) return m;
    }
    return std::nullopt;
}

Card LeastUseful(const Cards& loose) {
    Card pick;
    int bestScore = 0;
    bool found = false;
    const bool onlyJokers = std::all_of(loose.begin(), loose.end(), [](Card c) { return c.IsJoker(); });
    for (Card c : loose) {
        if (c.IsJoker() && !onlyJokers) continue;
        const int score = CardPoints(c) - Connections(loose, c) * 4;
        if (!found || score > bestScore || (score == bestScore && c.rank > pick.rank)) {
            pick = c;
            bestScore = score;
            found = true;
        }
    }
    return pick;
}

double ExpectedHandPoints(const RoundState& s, int viewer, int seat) {
    if (seat < 0 || seat >= kSeats || viewer < 0 || viewer >= kSeats) return 0;
    // The cards the viewer cannot see are the stock and the other hands.
    int unseen = static_cast<int>(s.stock.size());
    int unseenPoints = HandPoints(s.stock);
    for (int other = 0; other < kSeats; ++other) {
        if (other == viewer) continue;
        const Cards held = s.hands[other].AllCards();
        unseen += static_cast<int>(held.size());
        unseenPoints += HandPoints(held);
    }
    if (unseen == 0) return 0;
    return static_cast<double>(s.hands[seat].CardCount()) * unseenPoints / unseen;
}

bool ParseBotLevel(std::string_view name, BotLevel& level) {
    for (BotLevel l : {BotLevel::Easy, BotLevel::Normal, BotLevel::Fighter}) {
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
        case BotLevel::Fighter: return "fighter";
    }
    return "normal";
}

std::optional<Play> BotPlay(const RoundState& s, int seat, BotLevel level) {
    if (seat < 0 || seat >= kSeats || s.phase == Phase::Over) return std::nullopt;
    if (s.phase == Phase::FightAnswer) {
        if (!FightPending(s, seat)) return std::nullopt;
        Play p;
        p.seat = seat;
        const int points = HandPoints(s.hands[seat].AllCards());
        const bool answer = level == BotLevel::Easy ? points <= kBotAnswerPoints : NormalAnswers(s, seat, points);
        p.kind = answer ? PlayKind::Answer : PlayKind::Decline;
        return p;
    }
    if (seat != s.turn) return std::nullopt;
    return PlayOfTurn(s, seat, level);
}

std::optional<Play> IdlePlay(const RoundState& s, int seat) {
    if (seat < 0 || seat >= kSeats || s.phase == Phase::Over) return std::nullopt;
    Play p;
    p.seat = seat;
    if (s.phase == Phase::FightAnswer) {
        if (!FightPending(s, seat)) return std::nullopt;
        p.kind = PlayKind::Decline;
        return p;
    }
    if (seat != s.turn) return std::nullopt;
    const SeatHand& h = s.hands[seat];
    if (s.phase == Phase::Draw) {
        if (s.stock.empty()) return std::nullopt;
        p.kind = PlayKind::Draw;
        return p;
    }
    if (h.loose.empty()) {
        if (h.groups.empty()) return std::nullopt;
        p.kind = PlayKind::Ungroup;
        p.groupId = h.groups.front().id;
        return p;
    }
    p.kind = PlayKind::Discard;
    p.card = LeastUseful(h.loose);
    return p;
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
    return w.minMs + (rng.Below(spread / 2 + 1) + rng.Below(spread - spread / 2 + 1));
}

}  // namespace game
