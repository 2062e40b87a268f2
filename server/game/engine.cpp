/*
 * Keeps one round as a RoundState that changes only through DealFrom (and Deal, which shuffles
 * first) and through Apply or Step. Both build an Applier, which checks the seat and phase,
 * dispatches on the play's kind to one Do method and takes an empty reason as success. A refused
 * play in Apply restores a snapshot taken beforehand; Step keeps no snapshot and relies on every
 * Do method checking before it changes anything. A fight runs from DoFight through DoAnswer to
 * ResolveFight, and every ending goes through EndRound. Conserved, CardsInPlay and NextToPlay let
 * callers check the state and decide who plays next.
 */
#include "game/engine.h"

#include <algorithm>
#include <optional>

#include "game/meld.h"

namespace game {

// ---- State helpers --------------------------------------------------------------------
int SeatHand::CardCount() const {
    // Grouped cards are still held, so they count toward the total that decides a Hit.
    int n = static_cast<int>(loose.size());
    for (const Group& g : groups) n += static_cast<int>(g.cards.size());
    return n;
}

Cards SeatHand::AllCards() const {
    // Loose cards come first, then each group in creation order; HandPoints sums these for
    // stock-out and fight results.
    Cards all = loose;
    for (const Group& g : groups) all.insert(all.end(), g.cards.begin(), g.cards.end());
    return all;
}

bool RoundState::HasMeld(int seat) const {
    // Ownership is fixed when a meld is laid, so laying off onto another seat's meld gives the
    // layer no meld.
    return std::any_of(melds.begin(), melds.end(), [seat](const TableMeld& m) { return m.owner == seat; });
}

namespace {

// Copies every place a card can be into one vector, for CardsInPlay and Conserved.
Cards EverythingInPlay(const RoundState& s) {
    Cards all = s.stock;
    for (const SeatHand& h : s.hands) {
        const Cards held = h.AllCards();
        all.insert(all.end(), held.begin(), held.end());
    }
    for (const Cards& pile : s.discards) all.insert(all.end(), pile.begin(), pile.end());
    for (const TableMeld& m : s.melds) all.insert(all.end(), m.cards.begin(), m.cards.end());
    return all;
}

}  // namespace

int RoundState::CardsInPlay() const { return static_cast<int>(EverythingInPlay(*this).size()); }

bool RoundState::Conserved() const {
    const Cards all = EverythingInPlay(*this);
    // With exactly 54 entries and each pack card found once, there is no room for a duplicate or
    // for a card outside the pack.
    if (static_cast<int>(all.size()) != kPackSize) return false;
    for (Card c : FullPack()) {
        if (std::count(all.begin(), all.end(), c) != 1) return false;
    }
    return true;
}

bool FightPending(const RoundState& state, int seat) {
    // The range check comes before indexing fight, so any seat out of range gives false.
    return state.phase == Phase::FightAnswer && seat >= 0 && seat < kSeats &&
           state.fight[seat] == FightRole::Pending;
}

int NextToPlay(const RoundState& s) {
    if (s.phase == Phase::Over) return -1;
    // In Draw and Play the turn seat owes the play.
    if (s.phase != Phase::FightAnswer) return s.turn;
    // Visits only the two other seats, starting after the caller: with caller 2 it checks 0, then
    // 1.
    for (int k = 1; k < kSeats; ++k) {
        const int seat = (s.fightCaller + k) % kSeats;
        if (FightPending(s, seat)) return seat;
    }
    return -1;
}

// ---- Dealing --------------------------------------------------------------------------
namespace {

Event MakeEvent(EventKind kind, int seat) {
    Event e;
    e.kind = kind;
    e.seat = seat;
    return e;
}

}  // namespace

RoundState DealFrom(int firstSeat, Cards pack, std::vector<Event>* events) {
    RoundState s;
    // Folds any int into 0..kSeats-1: -1 becomes 2 and 4 becomes 1.
    s.firstSeat = s.turn = ((firstSeat % kSeats) + kSeats) % kSeats;
    // Deals one card at a time round the table from the opener; a short pack deals only the cards
    // it has.
    for (int i = 0; i < kDealTotal && i < static_cast<int>(pack.size()); ++i) {
        const int seat = (s.firstSeat + i) % kSeats;
        s.hands[seat].loose.push_back(pack[i]);
        if (events) {
            Event e = MakeEvent(EventKind::Dealt, seat);
            e.card = pack[i];
            events->push_back(e);
        }
    }
    // The undealt rest keeps pack order, so the pack's last card is the stock's top and is drawn
    // first.
    if (pack.size() > static_cast<std::size_t>(kDealTotal)) s.stock.assign(pack.begin() + kDealTotal, pack.end());
    s.phase = Phase::Draw;
    // Nobody has a meld at the deal, so the opener cannot make Sagasa from a meld laid earlier.
    s.turnHadMeld = false;
    if (events) events->push_back(MakeEvent(EventKind::TurnStarted, s.turn));
    return s;
}

RoundState Deal(int firstSeat, Rng& rng, std::vector<Event>* events) {
    Cards pack = FullPack();
    // The same Rng state gives the same pack and so the same round.
    Shuffle(pack, rng);
    return DealFrom(firstSeat, std::move(pack), events);
}

// ---- Applying a play ------------------------------------------------------------------
namespace {

// Builds the outcome of one play on a copy, so a refusal leaves the caller's state alone.
class Applier {
public:
    // quiet: no events, and no copy kept to restore on a refusal (every check comes
    // before the first change, so a refused play changes nothing either way).
    Applier(RoundState& s, const Play& p, bool quiet = false) : s_(s), p_(p), quiet_(quiet) {}

    // Checks the rules shared by every kind, dispatches to one Do method and turns a non-empty
    // reason into a refusal.
    Outcome Run();

private:
    // A refusal carries only the reason: ok stays false and there are no events.
    Outcome Refuse(std::string reason) {
        Outcome o;
        o.reason = std::move(reason);
        return o;
    }
    // Quiet runs for Step drop events.
    void Emit(Event e) {
        if (!quiet_) events_.push_back(std::move(e));
    }
    // Compares the seat only; each Do method checks the phase itself.
    bool OwnTurn() const { return p_.seat == s_.turn; }
    // The listed cards are distinct loose cards of the playing seat.
    bool InLoose(const Cards& cards) const;
    void RemoveLoose(const Cards& cards);
    void AfterHandShrank();
    void EndRound(EndKind kind, int winner);
    void ResolveFight();
    std::uint8_t NewMeldId();

    std::string DoDraw();
    std::string DoTakeDiscard();
    std::string DoMeld();
    std::string DoLayOff();
    std::string DoGroup();
    std::string DoUngroup();
    std::string DoMove();
    std::string DoDiscard();
    std::string DoFight();
    std::string DoAnswer(bool answer);

    RoundState& s_;
    const Play& p_;
    bool quiet_ = false;
    std::vector<Event> events_;
};

// Duplicates fail first, so one card cannot be counted twice; grouped cards are not loose and do
// not count.
bool Applier::InLoose(const Cards& cards) const {
    if (!AllDistinct(cards)) return false;
    const Cards& loose = s_.hands[p_.seat].loose;
    return std::all_of(cards.begin(), cards.end(), [&](Card c) { return IndexOf(loose, c) >= 0; });
}

// Removes the first match of each card; callers run InLoose first, so every card is found.
void Applier::RemoveLoose(const Cards& cards) {
    Cards& loose = s_.hands[p_.seat].loose;
    for (Card c : cards) {
        const int i = IndexOf(loose, c);
        if (i >= 0) loose.erase(loose.begin() + i);
    }
}

// Post-increment: the first meld of a round gets id 1.
std::uint8_t Applier::NewMeldId() {
    // 54 cards make at most 18 melds, so ids never wrap within a round.
    return s_.nextMeldId++;
}

// EndRound only sets state and emits; each caller returns straight after it, so nothing else of
// the play runs.
void Applier::EndRound(EndKind kind, int winner) {
    s_.phase = Phase::Over;
    s_.end = kind;
    s_.winner = winner;
    s_.sagasa = kind == EndKind::Hit && !s_.turnHadMeld;
    Emit(MakeEvent(EventKind::RoundOver, winner));
}

// After a meld or lay-off: an empty hand is a Hit.
void Applier::AfterHandShrank() {
    // A hand whose cards all sit in groups still counts them, so it is not a Hit.
    if (s_.hands[p_.seat].CardCount() == 0) EndRound(EndKind::Hit, p_.seat);
}

std::string Applier::DoDraw() {
    if (s_.phase != Phase::Draw || !OwnTurn()) return "Not your turn to draw.";
    if (s_.stock.empty()) return "The stock is empty.";
    // The stock's top is its back.
    const Card c = s_.stock.back();
    s_.stock.pop_back();
    s_.hands[p_.seat].loose.push_back(c);
    s_.phase = Phase::Play;
    Event e = MakeEvent(EventKind::Drew, p_.seat);
    e.card = c;
    Emit(e);
    return {};
}

std::string Applier::DoTakeDiscard() {
    if (s_.phase != Phase::Draw || !OwnTurn()) return "Not your turn to draw.";
    // The taker must name the previous seat in other; any other pile is refused.
    const int giver = PreviousSeat(p_.seat);
    if (p_.other != giver) return "Only the previous player's discard can be taken.";
    Cards& pile = s_.discards[giver];
    if (pile.empty() || !(pile.back() == p_.card)) return "That card is not on top of the pile.";
    // At least kMinTakeHandCards hand cards join the taken card.
    if (static_cast<int>(p_.cards.size()) < kMinTakeHandCards) return "Take a discard with two or more cards.";
    if (!InLoose(p_.cards)) return "Those cards are not in your hand.";
    Cards meld = p_.cards;
    meld.push_back(p_.card);
    // The meld is judged as the hand cards followed by the taken card, and is laid in that order.
    if (!IsMeld(meld)) return "That is not a meld.";
    // Nothing changes until every check has passed, which keeps a quiet refusal harmless.
    pile.pop_back();
    RemoveLoose(p_.cards);
    TableMeld m{NewMeldId(), p_.seat, meld};
    s_.melds.push_back(m);
    // Taking a discard stands in for the draw and moves the turn to Play.
    s_.phase = Phase::Play;
    Event e = MakeEvent(EventKind::MeldTaken, p_.seat);
    e.other = giver;
    e.card = p_.card;
    e.cards = meld;
    e.meldId = m.id;
    Emit(e);
    // Using the last held cards in the take ends the round as a Hit.
    AfterHandShrank();
    return {};
}

std::string Applier::DoMeld() {
    if (s_.phase != Phase::Play || !OwnTurn()) return "Draw first.";
    if (!InLoose(p_.cards)) return "Those cards are not in your hand.";
    if (!IsMeld(p_.cards)) return "That is not a meld.";
    RemoveLoose(p_.cards);
    TableMeld m{NewMeldId(), p_.seat, p_.cards};
    s_.melds.push_back(m);
    Event e = MakeEvent(EventKind::Melded, p_.seat);
    e.cards = p_.cards;
    e.meldId = m.id;
    Emit(e);
    AfterHandShrank();
    return {};
}

std::string Applier::DoLayOff() {
    if (s_.phase != Phase::Play || !OwnTurn()) return "Draw first.";
    // The meld must match both id and owner; a right id with the wrong owner is refused.
    auto it = std::find_if(s_.melds.begin(), s_.melds.end(),
                           [&](const TableMeld& m) { return m.id == p_.meldId && m.owner == p_.other; });
    if (it == s_.melds.end()) return "There is no such meld.";
    if (p_.cards.empty() || !InLoose(p_.cards)) return "Those cards are not in your hand.";
    // The meld's cards plus the new ones must still form one meld as a whole.
    Cards grown = it->cards;
    grown.insert(grown.end(), p_.cards.begin(), p_.cards.end());
    if (!IsMeld(grown)) return "Those cards do not fit that meld.";
    RemoveLoose(p_.cards);
    it->cards = grown;
    Event e = MakeEvent(EventKind::LaidOff, p_.seat);
    e.other = it->owner;
    e.cards = p_.cards;
    e.meldId = it->id;
    Emit(e);
    // Laying off on another seat's meld blocks that seat from calling fight until its own discard
    // clears the flag; its own meld blocks nobody, and an already blocked seat gets no second
    // event.
    if (it->owner != p_.seat && !s_.blocked[it->owner]) {
        s_.blocked[it->owner] = true;
        Emit(MakeEvent(EventKind::Blocked, it->owner));
    }
    AfterHandShrank();
    return {};
}

std::string Applier::DoGroup() {
    // Grouping checks no phase or turn: any seat may do it whenever Run lets it through, including
    // while a fight is settled.
    if (static_cast<int>(p_.cards.size()) < kMinMeld) return "A group needs three or more cards.";
    if (!InLoose(p_.cards)) return "Those cards are not in your hand.";
    SeatHand& h = s_.hands[p_.seat];
    // Takes the smallest unused id: with groups 1 and 3, the new group is 2.
    std::int32_t id = 1;
    constexpr std::int32_t kMaxGroupId = 255;
    while (id <= kMaxGroupId &&
           std::any_of(h.groups.begin(), h.groups.end(), [id](const Group& g) { return g.id == id; })) {
        ++id;
    }
    if (id > kMaxGroupId) return "Too many groups.";
    RemoveLoose(p_.cards);
    h.groups.push_back({id, p_.cards});
    Event e = MakeEvent(EventKind::Grouped, p_.seat);
    e.cards = p_.cards;
    e.groupId = id;
    Emit(e);
    return {};
}

std::string Applier::DoUngroup() {
    SeatHand& h = s_.hands[p_.seat];
    auto it = std::find_if(h.groups.begin(), h.groups.end(), [&](const Group& g) { return g.id == p_.groupId; });
    if (it == h.groups.end()) return "There is no such group.";
    // Ungrouped cards go to the end of the loose cards.
    h.loose.insert(h.loose.end(), it->cards.begin(), it->cards.end());
    Event e = MakeEvent(EventKind::Ungrouped, p_.seat);
    // The event copies the id and cards before the erase invalidates it.
    e.groupId = it->id;
    e.cards = it->cards;
    h.groups.erase(it);
    Emit(e);
    return {};
}

std::string Applier::DoMove() {
    Cards& loose = s_.hands[p_.seat].loose;
    // Sorting is allowed only once the loose cards are down to kMaxLooseForMove.
    if (static_cast<int>(loose.size()) > kMaxLooseForMove) return "Discard before you sort your hand.";
    const int from = IndexOf(loose, p_.card);
    const int to = IndexOf(loose, p_.target);
    // A card moved onto itself is refused too.
    if (from < 0 || to < 0 || from == to) return "Those cards are not in your hand.";
    const Card moving = loose[from];
    // Erase, then insert at the target's old index: [a, b, c] with a moved onto c gives [b, c, a],
    // and c moved onto a gives [c, a, b].
    loose.erase(loose.begin() + from);
    loose.insert(loose.begin() + to, moving);
    Emit(MakeEvent(EventKind::HandReordered, p_.seat));
    return {};
}

std::string Applier::DoDiscard() {
    if (s_.phase != Phase::Play || !OwnTurn()) return "Draw first.";
    if (!InLoose({p_.card})) return "That card is not in your hand.";
    RemoveLoose({p_.card});
    s_.discards[p_.seat].push_back(p_.card);
    Event e = MakeEvent(EventKind::Discarded, p_.seat);
    e.card = p_.card;
    Emit(e);
    // Discarding the last card is a Hit, and this is checked before the stock.
    if (s_.hands[p_.seat].CardCount() == 0) {
        EndRound(EndKind::Hit, p_.seat);
        return {};
    }
    // An empty stock after a discard ends the round instead of passing the turn.
    if (s_.stock.empty()) {
        // Lowest points win; ties go to the first in turn order from the next player.
        int best = -1, bestPoints = 0;
        // Visits the next seat first and the discarder last; strict < keeps the earlier seat on a
        // tie. With discarder 0, seat 1 on 20, seat 2 on 15 and seat 0 on 15, seat 2 wins.
        for (int k = 1; k <= kSeats; ++k) {
            const int seat = (p_.seat + k) % kSeats;
            const int points = HandPoints(s_.hands[seat].AllCards());
            if (best < 0 || points < bestPoints) {
                best = seat;
                bestPoints = points;
            }
        }
        EndRound(EndKind::StockOut, best);
        return {};
    }
    // The discarder's block lasts only until its own turn ends.
    s_.blocked[p_.seat] = false;
    s_.turn = NextSeat(p_.seat);
    s_.phase = Phase::Draw;
    // Recorded as the turn begins, so EndRound can tell whether every meld of a Hit was laid this
    // turn.
    s_.turnHadMeld = s_.HasMeld(s_.turn);
    Emit(MakeEvent(EventKind::TurnStarted, s_.turn));
    return {};
}

std::string Applier::DoFight() {
    // Fight is called instead of drawing, in the Draw phase of the own turn.
    if (s_.phase != Phase::Draw || !OwnTurn()) return "Fight is called at the start of your turn.";
    if (!s_.HasMeld(p_.seat)) return "You need a meld on the table to fight.";
    if (s_.blocked[p_.seat]) return "You are blocked this turn.";
    s_.phase = Phase::FightAnswer;
    s_.fightCaller = p_.seat;
    // Seats with a meld become Pending and may answer; seats without one are Burned.
    for (int seat = 0; seat < kSeats; ++seat) {
        if (seat == p_.seat) s_.fight[seat] = FightRole::Caller;
        else s_.fight[seat] = s_.HasMeld(seat) ? FightRole::Pending : FightRole::Burned;
    }
    Emit(MakeEvent(EventKind::FightCalled, p_.seat));
    // Called at once: when no other seat has a meld, nobody is Pending and the caller wins
    // straight away.
    ResolveFight();
    return {};
}

std::string Applier::DoAnswer(bool answer) {
    // FightPending checks both the phase and the seat's role.
    if (!FightPending(s_, p_.seat)) return "There is no fight to answer.";
    s_.fight[p_.seat] = answer ? FightRole::Answered : FightRole::Declined;
    if (answer) Emit(MakeEvent(EventKind::FightAnswered, p_.seat));
    ResolveFight();
    return {};
}

// Once nobody is pending: the lowest points among caller and answerers win; an
// answerer beats the caller on a tie, and the first answerer after the caller wins
// among tied answerers.
void Applier::ResolveFight() {
    // Nothing happens while any seat is still Pending; the last answer or decline settles the
    // fight.
    for (FightRole r : s_.fight) {
        if (r == FightRole::Pending) return;
    }
    const int caller = s_.fightCaller;
    int best = -1, bestPoints = 0;
    // Starts after the caller and reaches the caller last, with strict <, so the earliest tied
    // seat wins. With caller 1 and seats 2, 0 and 1 all on 12 points, seat 2 wins.
    for (int k = 1; k <= kSeats; ++k) {
        const int seat = (caller + k) % kSeats;
        const FightRole role = s_.fight[seat];
        if (role != FightRole::Caller && role != FightRole::Answered) continue;
        const int points = HandPoints(s_.hands[seat].AllCards());
        if (best < 0 || points < bestPoints) {
            best = seat;
            bestPoints = points;
        }
    }
    EndRound(EndKind::Fight, best);
}

Outcome Applier::Run() {
    // The seat is range-checked before any hand or array is indexed.
    if (p_.seat < 0 || p_.seat >= kSeats) return Refuse("No such seat.");
    if (s_.phase == Phase::Over) return Refuse("The round is over.");
    const bool answering = p_.kind == PlayKind::Answer || p_.kind == PlayKind::Decline;
    const bool ordering = p_.kind == PlayKind::Group || p_.kind == PlayKind::Ungroup || p_.kind == PlayKind::Move;
    // While a fight is settled, only answers and the hand-ordering plays (group, ungroup, move)
    // get through.
    if (s_.phase == Phase::FightAnswer && !answering && !ordering) return Refuse("A fight is being settled.");

    std::optional<RoundState> before;
    // Only Apply pays for a full copy of the state.
    if (!quiet_) before = s_;
    std::string why;
    switch (p_.kind) {
        case PlayKind::Draw: why = DoDraw(); break;
        case PlayKind::TakeDiscard: why = DoTakeDiscard(); break;
        case PlayKind::Meld: why = DoMeld(); break;
        case PlayKind::LayOff: why = DoLayOff(); break;
        case PlayKind::Group: why = DoGroup(); break;
        case PlayKind::Ungroup: why = DoUngroup(); break;
        case PlayKind::Move: why = DoMove(); break;
        case PlayKind::Discard: why = DoDiscard(); break;
        case PlayKind::Fight: why = DoFight(); break;
        case PlayKind::Answer: why = DoAnswer(true); break;
        case PlayKind::Decline: why = DoAnswer(false); break;
    }
    if (!why.empty()) {
        // Puts back the snapshot, dropping any part of the play that ran before its refusal.
        if (before) s_ = std::move(*before);
        return Refuse(why);
    }
    Outcome o;
    o.ok = true;
    o.events = std::move(events_);
    return o;
}

}  // namespace

Outcome Apply(RoundState& state, const Play& play) { return Applier(state, play).Run(); }

bool Step(RoundState& state, const Play& play) { return Applier(state, play, true).Run().ok; }

}  // namespace game
