/*
 * Runs the server side of one card table: its seats, the rounds, the turn timers and the frames
 * each seat receives. Client frames enter through OnFrame and are decoded into Plays. Apply
 * changes round_ with each Play, and Emit turns the resulting events into frames queued in
 * outgoing_, which the caller drains with TakeOutgoing; settlements are drained the same way with
 * TakeSettlements. Time comes in as nowMs. NextDeadline reports when Tick is next due, and
 * Schedule keeps a per-seat actAt_ time at which the server plays for a bot, a human whose time is
 * up, or an absent player. Bots decide inline through BotPlan, or, once DecideAside has set a
 * callback, through BotJob tickets keyed by state_ and answered through OnBotDecision.
 */
#include "game/table_game.h"

#include <algorithm>

#include "wire/packets.h"
#include "game/bot.h"
#include "game/table_frames.h"
#include "wire/frame.h"

namespace game {
namespace {

namespace op = net::op;
namespace rx = net::rx;
namespace tx = net::tx;

// XORed into the table seed so bot randomness is a separate stream from the deal, yet both still
// follow from the one seed.
constexpr std::uint64_t kBotSeedSalt = 0xB07B07B07ull;
// Caps how many plays one Tick may make for seats.
constexpr int kMaxServerPlaysPerTick = 256;   // a round has far fewer plays; a guard against a loop
// The client keeps its stored balance when a new one rises by this much or more; a
// zero sent first makes it take any value, so a big win still shows.
constexpr std::int64_t kBalanceJumpLimit = 10000;

// A card is read as two bytes at `at`, suit then rank; this returns false if either byte is
// missing.
bool ReadCard(const wire::FrameReader& r, std::size_t at, Card& card) {
    return r.U8(at, card.suit) && r.U8(at + 1, card.rank);
}

// Reads a count byte at countAt, then that many cards from cardsAt. For example, a count of 3
// needs 3 × kCardBytes bytes from cardsAt. All of them are checked before `cards` is cleared, so
// on failure the caller's vector is left as it was.
bool ReadCards(const wire::FrameReader& r, std::size_t countAt, std::size_t cardsAt, Cards& cards) {
    std::uint8_t n = 0;
    if (!r.U8(countAt, n) || !r.Has(cardsAt, net::kCardBytes * n)) return false;
    cards.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Card c;
        ReadCard(r, cardsAt + net::kCardBytes * i, c);
        cards.push_back(c);
    }
    return true;
}

}  // namespace

// The stake falls back to StakeForTableType when the config's stake is zero or negative. Phase
// Over means no round is live until StartRound deals.
TableGame::TableGame(const TableConfig& config)
    : config_(config),
      stake_(config.stake > 0 ? config.stake : StakeForTableType(config.tableType)),
      dealRng_(config.seed),
      botRng_(config.seed ^ kBotSeedSalt) {
    round_.phase = Phase::Over;
}

// Meant for whoever runs jobs aside: it decides purely from the job, with the view, level and salt
// captured when AskBot built it.
std::optional<Play> DecideBotJob(const BotJob& job) { return BotPlay(job.view, job.level, job.salt); }

// Once a callback is set, Schedule and Tick take the ask path instead of calling BotPlan inline.
void TableGame::DecideAside(std::function<void(BotJob)> ask) { ask_ = std::move(ask); }

// Asks at most once per state: askedFor records the state_ ticket. NextState changes that ticket
// after every accepted play, so a changed view gets a fresh ask and a late answer to an old one is
// dropped.
void TableGame::AskBot(int seat) {
    BotMind& mind = minds_[seat];
    if (mind.askedFor == state_) return;
    mind.askedFor = state_;
    ask_(BotJob{seat, state_, ViewOf(round_, seat), config_.botLevel, config_.seed});
}

int TableGame::BotDecisionsAwaited() const {
    int n = 0;
    // Counts bots asked about the current state whose answer has not yet come back.
    for (int s = 0; s < kSeats; ++s) n += (minds_[s].askedFor == state_ && !BotReady(s)) ? 1 : 0;
    return n;
}

void TableGame::OnBotDecision(int seat, std::uint64_t ticket, const std::optional<Play>& play, std::uint64_t nowMs) {
    // Drops answers that are stale (ticket not the current state_), that are for a seat that is
    // not a bot, or that arrive outside Playing.
    if (seat < 0 || seat >= kSeats || !seats_[seat].bot || ticket != state_ || stage_ != Stage::Playing) return;
    BotMind& mind = minds_[seat];
    // An empty play is kept as it is; Tick then falls back to IdlePlay for that seat.
    mind.play = play;
    mind.readyFor = ticket;
    // Ticks at once so a bot that was already due plays without waiting for the next timer.
    Tick(nowMs);
}

// The observer is called after each accepted play, before its events are emitted.
void TableGame::SetPlayObserver(void (*observer)(const TableGame&, const Play&, void*), void* context) {
    observer_ = observer;
    observerContext_ = context;
}

// ---- Seats and connections ---------------------------------------------------------------
void TableGame::Sit(int seat, const SeatInfo& info) {
    if (seat < 0 || seat >= kSeats) return;
    seats_[seat] = info;
    seated_[seat] = true;
    // Bots never count as connected; a human starts connected.
    connected_[seat] = !info.bot;
}

// Starting a table and starting each next round both require every seat to be taken.
bool TableGame::Filled() const { return std::all_of(seated_.begin(), seated_.end(), [](bool b) { return b; }); }

void TableGame::Start(std::uint64_t nowMs) {
    // Only a waiting table starts; calls in any other stage do nothing.
    if (stage_ == Stage::Waiting && Filled()) StartRound(nowMs);
}

void TableGame::Close() {
    // Repeat calls do nothing.
    if (stage_ == Stage::Closed) return;
    // GoHome is queued while the stage is still open; NextState then makes any pending bot ticket
    // stale.
    SendAll(frames::GoHome(ShownCrown(), hits_));
    stage_ = Stage::Closed;
    NextState();
    actAt_ = {};
}

void TableGame::SetBalance(int seat, std::int64_t balance) {
    // Only stores the value; the client sees it at the next SendBalance or replay.
    if (seat >= 0 && seat < kSeats) seats_[seat].balance = balance;
}

void TableGame::PlayFor(int seat, std::uint64_t nowMs) {
    // Once per round per human: playedFor_ is reset in StartRound.
    if (seat < 0 || seat >= kSeats || !Human(seat) || playedFor_[seat]) return;
    playedFor_[seat] = true;
    // Clearing the time makes Schedule redraw it on the played-for path, due at the sooner of
    // kAwayMs from now and the turn deadline.
    actAt_[seat] = 0;
    Schedule(nowMs);
}

void TableGame::OnDisconnect(int seat, std::uint64_t nowMs) {
    if (seat < 0 || seat >= kSeats || !Human(seat) || !connected_[seat]) return;
    connected_[seat] = false;
    resumeOpen_[seat] = false;
    // Tick's Dealing check waits on dealShown_ for every seat.
    dealShown_[seat] = true;   // nobody waits for the deal to be shown to an absent player
    std::uint8_t status[kSeats];
    // Status byte 1 marks a seat that is a bot or connected, 0 an absent human.
    for (int s = 0; s < kSeats; ++s) status[s] = (seats_[s].bot || connected_[s]) ? 1 : 0;
    SendAll(frames::SeatBytes(status));
    actAt_[seat] = 0;   // played for as absent from now on
    Schedule(nowMs);
}

void TableGame::Send(int seat, std::vector<std::uint8_t> frame) {
    // Frames for seats that are not present are dropped. The first frame after a resume replay is
    // preceded by a set-up without the resume flag.
    if (seat < 0 || seat >= kSeats || !Present(seat)) return;
    CloseResume(seat);
    outgoing_.push_back({seat, std::move(frame)});
}

void TableGame::SendAll(const std::vector<std::uint8_t>& frame) {
    // Each seat gets its own copy of the frame.
    for (int seat = 0; seat < kSeats; ++seat) Send(seat, frame);
}

// A resumed client keeps placing cards without motion, and keeps grouped cards in
// its hand, until a set-up without the resume flag: sent before the first frame
// that follows the replay.
int TableGame::ShownCrown() const { return roundsPlayed_ > 0 ? crownSeat_ : rx::turn::kNoCrown; }

void TableGame::CloseResume(int seat) {
    if (!resumeOpen_[seat]) return;
    // Cleared before queuing. The set-up is pushed straight onto outgoing_ rather than through
    // Send, which calls this function.
    resumeOpen_[seat] = false;
    outgoing_.push_back({seat, frames::SetUp(false, seat, false, config_.currencyMode)});
}

std::vector<Outgoing> TableGame::TakeOutgoing() {
    std::vector<Outgoing> taken;
    // Swapping hands over the queue and leaves the table's queue empty.
    taken.swap(outgoing_);
    return taken;
}

std::vector<Settlement> TableGame::TakeSettlements() {
    std::vector<Settlement> taken;
    taken.swap(settlements_);
    return taken;
}

// ---- Rounds ----------------------------------------------------------------------------------
void TableGame::StartRound(std::uint64_t nowMs) {
    // The first round starts at a random seat; later rounds start with the last winner
    // (crownSeat_).
    const int first = roundsPlayed_ == 0 ? static_cast<int>(dealRng_.Below(kSeats)) : crownSeat_;
    std::vector<Event> dealt;
    // Deal records its events in `dealt`; only the Dealt ones are emitted below.
    round_ = Deal(first, dealRng_, &dealt);
    NextState();
    stage_ = Stage::Dealing;
    dealStart_ = nowMs;
    // Tick begins play when every seat has shown the deal or when this time arrives, whichever is
    // first.
    dealUntil_ = nowMs + kDealShowMs;
    actAt_ = {};
    playedFor_ = {};
    std::uint8_t status[kSeats];
    for (int s = 0; s < kSeats; ++s) {
        status[s] = (seats_[s].bot || connected_[s]) ? 1 : 0;
        // Absent seats count as shown, so the deal never waits for them.
        dealShown_[s] = !Present(s);
        // -1 matches no count, so SendPlates below sends every seat's plate.
        plateSent_[s] = -1;
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!Present(seat)) continue;
        // Each present seat gets, in order: a resetting set-up, every name, its balance, seat
        // status, a full stock and the opening turn.
        Send(seat, frames::SetUp(true, seat, false, config_.currencyMode));
        for (int s = 0; s < kSeats; ++s) Send(seat, frames::Name(s, seats_[s].name));
        SendBalance(seat);
        Send(seat, frames::SeatBytes(status));
        Send(seat, frames::Stock(kPackSize));
        // A time of 0 and stay false are sent here; BeginPlay later emits the timed turn.
        Send(seat, frames::Turn(first, 0, ShownCrown(), hits_, false));
    }
    for (const Event& e : dealt) {
        if (e.kind == EventKind::Dealt) Emit(e, nowMs);
    }
    SendPlates();
}

void TableGame::PlayFrom(const RoundState& round, std::uint64_t nowMs) {
    // Loads a given round state and resumes play from it; nothing happens unless every seat is
    // taken.
    if (!Filled()) return;
    round_ = round;
    NextState();
    actAt_ = {};
    stage_ = Stage::Dealing;
    for (int s = 0; s < kSeats; ++s) {
        // Plates are marked as already sent because each replay below carries them.
        plateSent_[s] = round_.hands[s].CardCount();
        dealShown_[s] = true;
        if (!Present(s)) continue;
        // Each present seat's replay, built by Resume, is appended to the queue. Its resume flag
        // stays open, so BeginPlay's first frame to that seat is preceded by a plain set-up.
        std::vector<Outgoing> replay = Resume(s, nowMs);
        for (Outgoing& o : replay) outgoing_.push_back(std::move(o));
    }
    BeginPlay(nowMs);
}

void TableGame::BeginPlay(std::uint64_t nowMs) {
    stage_ = Stage::Playing;
    SendAll(frames::Stock(static_cast<int>(round_.stock.size())));
    Event e;
    e.kind = EventKind::TurnStarted;
    e.seat = round_.turn;
    // TurnStarted sets turnStart_ and sends every seat the timed turn, so a turn's timer starts
    // only once play begins.
    Emit(e, nowMs);
    Schedule(nowMs);
}

void TableGame::EndRound(std::uint64_t nowMs) {
    std::array<std::int64_t, kSeats> balances{};
    for (int s = 0; s < kSeats; ++s) balances[s] = seats_[s].balance;
    // Settle sees the balances from before this round; its deltas are applied after.
    const Settlement settlement = Settle(round_, stake_, balances);
    for (int s = 0; s < kSeats; ++s) seats_[s].balance += settlement.seats[s].delta;
    settlements_.push_back(settlement);
    ++roundsPlayed_;

    const int winner = round_.winner;
    // The streak grows only when the crown holder wins again. For example, if seat 2 wins rounds
    // 1, 2 and 3, hits_ goes 1, 2, 3; if seat 0 then wins round 4, it goes back to 1.
    hits_ = (winner == crownSeat_ && roundsPlayed_ > 1) ? hits_ + 1 : 1;
    crownSeat_ = winner;
    // A streak below kHitsShownFrom is reported as 0 in the result.
    const std::uint32_t hitsAwarded = hits_ >= static_cast<std::uint32_t>(kHitsShownFrom) ? hits_ : 0;

    if (round_.end == EndKind::Hit) {
        // A round that ends by a hit shows the winner's name; the sagasa flag picks the other
        // banner.
        SendAll(frames::Banner(seats_[winner].name, round_.sagasa ? rx::play_banner::kSagasa : rx::play_banner::kHit));
    }
    SendAll(frames::FightButton(false));
    SendAll(frames::Reveal());
    for (int s = 0; s < kSeats; ++s) {
        const SeatHand& h = round_.hands[s];
        for (const Group& g : h.groups) {
            // Groups and loose cards go out in runs of at most kRunCards. If kRunCards is 12, 14
            // loose cards go out as 12 and then 2.
            for (std::size_t at = 0; at < g.cards.size(); at += rx::revealed_cards::kRunCards) {
                const std::size_t n = std::min(rx::revealed_cards::kRunCards, g.cards.size() - at);
                SendAll(frames::RevealedGroup(s, std::span<const Card>(g.cards).subspan(at, n)));
            }
        }
        for (std::size_t at = 0; at < h.loose.size(); at += rx::revealed_cards::kRunCards) {
            const std::size_t n = std::min(rx::revealed_cards::kRunCards, h.loose.size() - at);
            SendAll(frames::RevealedCards(s, std::span<const Card>(h.loose).subspan(at, n)));
        }
    }
    SendAll(frames::Result(settlement, round_, hitsAwarded));
    for (int s = 0; s < kSeats; ++s) {
        // The winner hears kWinFirst and every other seat hears kLost.
        Send(s, frames::Sound(s == winner ? rx::sound::kWinFirst : rx::sound::kLost));
        SendBalance(s);
        Send(s, frames::Turn(winner, 0, ShownCrown(), hits_, true));
    }
    SendAll(frames::Countdown(kNextRoundMs));
    // Tick starts the next round once nextRoundAt_ has passed, if every seat is still taken.
    stage_ = Stage::Results;
    nextRoundAt_ = nowMs + kNextRoundMs;
    actAt_ = {};
}

// ---- Events to frames ----------------------------------------------------------------------
bool TableGame::CanCallFight(int seat) const {
    // A fight can be called only in the Draw phase, on the caller's own turn, with a meld on the
    // table, and while the seat is not blocked.
    return round_.phase == Phase::Draw && round_.turn == seat && round_.HasMeld(seat) && !round_.blocked[seat];
}

void TableGame::SendTurn(int toSeat, int turnSeat, std::uint32_t ms, bool stay) {
    Send(toSeat, frames::Turn(turnSeat, ms, ShownCrown(), hits_, stay));
}

void TableGame::SendBalance(int seat) {
    // For example, a balance of 25000 is sent as 0 and then 25000, so the client takes it; a
    // balance of 9000 is sent once.
    if (seats_[seat].balance >= kBalanceJumpLimit) Send(seat, frames::Balance(seat, 0));
    Send(seat, frames::Balance(seat, seats_[seat].balance));
}

void TableGame::SendPlates() {
    for (int s = 0; s < kSeats; ++s) {
        // Only counts that changed since the last send go out.
        const int count = round_.hands[s].CardCount();
        if (count == plateSent_[s]) continue;
        plateSent_[s] = count;
        SendAll(frames::Plate(s, count));
    }
}

void TableGame::Emit(const Event& e, std::uint64_t nowMs) {
    switch (e.kind) {
        case EventKind::Dealt:
        case EventKind::Drew: {
            namespace stock = rx::card_from_stock;
            const std::uint8_t kind = e.kind == EventKind::Dealt ? stock::kInitialDeal : stock::kDraw;
            // Only the drawing seat sees the card; the others get an empty Card, whose suit 0 the
            // client shows hidden.
            for (int s = 0; s < kSeats; ++s) Send(s, frames::FromStock(e.seat, kind, s == e.seat ? e.card : Card{}));
            if (e.kind == EventKind::Drew) {
                SendAll(frames::Stock(static_cast<int>(round_.stock.size())));
                Send(e.seat, frames::FightButton(false));
                // The card flies to the hand first: a discard made for the player (its
                // own draw or one made for it) must not name it before it has landed.
                if (Human(e.seat)) idleStepAt_[e.seat] = nowMs + kIdleStepMs;
            }
            break;
        }
        case EventKind::Discarded: SendAll(frames::Discard(e.seat, e.card)); break;
        case EventKind::MeldTaken:
            SendAll(frames::MeldTaken(e.meldId, e.seat, e.other, e.card, e.cards));
            Send(e.seat, frames::FightButton(false));
            break;
        case EventKind::Melded: SendAll(frames::Meld(e.meldId, e.seat, false, e.cards)); break;
        case EventKind::LaidOff: SendAll(frames::LayOff(e.meldId, e.seat, e.other, e.cards)); break;
        case EventKind::Grouped: Send(e.seat, frames::Group(e.groupId, e.seat, e.cards)); break;
        case EventKind::Ungrouped: Send(e.seat, frames::Ungroup(e.groupId, e.seat)); break;
        // Reordering resends the whole loose hand to its owner alone.
        case EventKind::HandReordered: Send(e.seat, frames::OwnHand(round_.hands[e.seat].loose)); break;
        case EventKind::TurnStarted:
            // turnStart_ is the base of TurnDeadline. turnSerial_ counts turns and fight calls for
            // the away and take-back checks in Resume and Schedule.
            turnStart_ = nowMs;
            ++turnSerial_;
            idleStepAt_ = {};
            for (int s = 0; s < kSeats; ++s) SendTurn(s, e.seat, config_.turnMs, true);
            Send(e.seat, frames::FightButton(CanCallFight(e.seat)));
            break;
        case EventKind::FightCalled:
            // fightStart_ is the base of the answer deadline. Each seat's button shows only while
            // it still owes an answer.
            fightStart_ = nowMs;
            ++turnSerial_;
            SendAll(frames::Fight(e.seat));
            for (int s = 0; s < kSeats; ++s) Send(s, frames::FightButton(FightPending(round_, s)));
            for (int s = 0; s < kSeats; ++s) SendTurn(s, e.seat, kAnswerMs, true);
            break;
        case EventKind::FightAnswered:
            SendAll(frames::FightAnswer(e.seat));
            Send(e.seat, frames::FightButton(false));
            break;
        case EventKind::Blocked: SendAll(frames::Banner(seats_[e.seat].name, rx::play_banner::kBlocked)); break;
        case EventKind::RoundOver: break;   // EndRound follows the whole play
    }
}

// ---- Plays ------------------------------------------------------------------------------------
// A bot decides once per view: the play chosen when its think delay was drawn is the one
// it makes, unless its view has changed in between.
std::optional<Play> TableGame::BotPlan(int seat) {
    BotMind& mind = minds_[seat];
    SeatView view = ViewOf(round_, seat);
    // Decides again only when the view differs from the one decided on, so a bot's think delay and
    // its play match.
    if (!mind.decided || !(mind.view == view)) {
        mind.play = BotPlay(view, config_.botLevel, config_.seed);
        mind.view = std::move(view);
        mind.decided = true;
    }
    return mind.play;
}

bool TableGame::ApplyPlay(const Play& play, std::uint64_t nowMs, bool fromServer) {
    // Accepted plays follow a fixed order: the state ticket moves on, the observer runs, the
    // events are emitted, plates are updated, and the round ends if it is over.
    Outcome o = Apply(round_, play);
    if (!o.ok) {
        // Only server plays are counted here; lastRefusal_ is kept for the caller to send or log.
        if (fromServer) ++refusedServerPlays_;
        lastRefusal_ = o.reason;
        return false;
    }
    // Moves state_ on, so every bot job asked for the old state is dropped when its answer
    // arrives.
    NextState();
    if (observer_) observer_(*this, play, observerContext_);
    for (const Event& e : o.events) {
        // A lay-off that empties the hand is a Hit: that is the banner to show, not the block.
        if (e.kind == EventKind::Blocked && round_.phase == Phase::Over) continue;
        Emit(e, nowMs);
    }
    SendPlates();
    if (round_.phase == Phase::Over) EndRound(nowMs);
    return true;
}

void TableGame::Refuse(int seat, const std::string& why) {
    ++refusedRequests_;
    lastRefusal_ = why;
    // The refused seat alone is told why.
    Send(seat, frames::Notice(why));
}

std::optional<Play> TableGame::Decode(int seat, std::span<const std::uint8_t> bytes, std::uint64_t) {
    const wire::FrameReader r(bytes.data(), bytes.size());
    std::uint8_t opcode = 0, sub = 0;
    // Frames that are too short for an opcode and a sub-code yield no play.
    if (!r.Opcode(opcode) || !r.SubCode(sub)) return std::nullopt;
    Play p;
    p.seat = seat;
    // Signal frames carry no play except a card move. Their other effects (deal shown, resume
    // acknowledged) happen here as side effects.
    if (opcode == op::kSignal) {
        if (sub == tx::move_card::kSub && ReadCard(r, tx::move_card::kDragged, p.card) &&
            ReadCard(r, tx::move_card::kTarget, p.target)) {
            p.kind = PlayKind::Move;
            return p;
        }
        if (sub == tx::deal_done::kSub) dealShown_[seat] = true;
        // The client has replayed the table: it may place cards with motion again.
        if (sub == tx::resume_ack::kSub) CloseResume(seat);
        return std::nullopt;   // reports and keepalives
    }
    if (opcode != op::kPlay) return std::nullopt;
    std::uint8_t byte = 0;
    switch (sub) {
        case tx::draw::kSub: p.kind = PlayKind::Draw; return p;
        case tx::discard::kSub:
            if (!ReadCard(r, tx::discard::kCard, p.card)) return std::nullopt;
            p.kind = PlayKind::Discard;
            return p;
        case tx::meld_with_discard::kSub:
            if (!r.U8(tx::meld_with_discard::kGiver, byte) || !ReadCard(r, tx::meld_with_discard::kTaken, p.card) ||
                !ReadCards(r, tx::meld_with_discard::kCount, tx::meld_with_discard::kCards, p.cards)) {
                return std::nullopt;
            }
            p.kind = PlayKind::TakeDiscard;
            // The giver seat comes from its own byte in the frame.
            p.other = byte;
            return p;
        case tx::meld_from_hand::kSub:
            if (!ReadCards(r, tx::meld_from_hand::kCount, tx::meld_from_hand::kCards, p.cards)) return std::nullopt;
            p.kind = PlayKind::Meld;
            return p;
        case tx::lay_off::kSub:
            if (!r.U8(tx::lay_off::kOwner, byte) || !r.U8(tx::lay_off::kMeldId, p.meldId) ||
                !ReadCards(r, tx::lay_off::kCount, tx::lay_off::kCards, p.cards)) {
                return std::nullopt;
            }
            p.kind = PlayKind::LayOff;
            p.other = byte;
            return p;
        case tx::group::kSub:
            if (!ReadCards(r, tx::group::kCount, tx::group::kCards, p.cards)) return std::nullopt;
            p.kind = PlayKind::Group;
            return p;
        case tx::ungroup::kSub: {
            std::uint32_t id = 0;
            if (!r.U32(tx::ungroup::kGroupId, id)) return std::nullopt;
            p.kind = PlayKind::Ungroup;
            // The four bytes are taken as they are and stored as a signed id.
            p.groupId = static_cast<std::int32_t>(id);
            return p;
        }
        case tx::fight::kSub:
            // The button sends this when the client has seen no call yet: an answer if a call is open.
            p.kind = FightPending(round_, seat) ? PlayKind::Answer : PlayKind::Fight;
            return p;
        case tx::fight_second::kSub: p.kind = PlayKind::Answer; return p;
        case tx::send_emoji::kSub:
            // Emojis are broadcast straight away, and only for an index below kIndexLimit; they
            // never become a play.
            if (r.U8(tx::send_emoji::kIndex, byte) && byte < rx::emoji::kIndexLimit) SendAll(frames::Emoji(seat, byte));
            return std::nullopt;
        default: return std::nullopt;
    }
}

void TableGame::OnFrame(int seat, std::span<const std::uint8_t> frame, std::uint64_t nowMs) {
    if (seat < 0 || seat >= kSeats || !Present(seat)) return;
    const std::optional<Play> play = Decode(seat, frame, nowMs);
    if (play) {
        // Any play that arrives outside Playing is refused with a notice naming the stage.
        if (stage_ != Stage::Playing) {
            Refuse(seat, stage_ == Stage::Dealing ? "Wait for the deal to finish." : "The round is over.");
        } else if (!ApplyPlay(*play, nowMs, false)) {
            Refuse(seat, lastRefusal_);
        } else {
            // An accepted play changes who owes the next play, so the times are redrawn.
            Schedule(nowMs);
        }
    }
    // Ticks even when no play came, so a deal_done signal can start play at once.
    Tick(nowMs);
}

// ---- Timers -----------------------------------------------------------------------------------
// Who owes a play now, and when the server makes it for them: bots after a think
// delay, humans when their turn or answer time is up, absent humans after kAwayMs.
void TableGame::Schedule(std::uint64_t nowMs) {
    // Deciding aside, a bot seat that waits for its decision holds up the think delays of
    // the seats after it, so they are drawn in seat order as when deciding in line.
    bool drawsWait = false;
    for (int s = 0; s < kSeats; ++s) {
        // In FightAnswer, every seat with an answer pending owes one; in Draw and Play, only the
        // turn seat does. Every other seat's time is cleared.
        const bool owes = stage_ == Stage::Playing &&
                          ((round_.phase == Phase::FightAnswer && FightPending(round_, s)) ||
                           ((round_.phase == Phase::Draw || round_.phase == Phase::Play) && round_.turn == s));
        if (!owes) {
            actAt_[s] = 0;
            continue;
        }
        if (seats_[s].bot && ask_) {
            if (!BotReady(s)) AskBot(s);
            // A bot that is still waiting for its decision leaves drawsWait set, so later seats
            // draw no delay until it is back.
            if (actAt_[s] == 0 && !drawsWait) {
                if (BotReady(s)) {
                    const std::optional<Play>& next = minds_[s].play;
                    // The delay depends on the kind of play decided; an empty decision is timed as
                    // a draw.
                    actAt_[s] = nowMs + BotThinkMs(botRng_, next ? next->kind : PlayKind::Draw);
                } else {
                    drawsWait = true;
                }
            }
        } else if (seats_[s].bot) {
            // The delay is drawn once while the seat owes the play, because Tick clears actAt_
            // only when it plays for the seat.
            if (actAt_[s] == 0) {
                const std::optional<Play> next = BotPlan(s);
                actAt_[s] = nowMs + BotThinkMs(botRng_, next ? next->kind : PlayKind::Draw);
            }
        } else if (!connected_[s] || playedFor_[s] || (awayTurn_[s] != 0 && awayTurn_[s] == turnSerial_)) {
            // Played for soon; never after the turn's own deadline (a drawn card still lands first).
            if (actAt_[s] == 0) {
                // If the deadline has already passed, the seat is due now; if it comes before now
                // + kAwayMs, the seat is due at the deadline; otherwise it is due kAwayMs from
                // now.
                actAt_[s] = std::min<std::uint64_t>(nowMs + kAwayMs, std::max(TurnDeadline(), nowMs));
                actAt_[s] = std::max(actAt_[s], idleStepAt_[s]);
            }
        } else {
            // A connected human is recomputed on every call: due at the turn or answer deadline,
            // but not before a drawn card has landed.
            actAt_[s] = std::max(TurnDeadline(), idleStepAt_[s]);
        }
    }
}

// When the seat that owes the play now is played for at the latest.
std::uint64_t TableGame::TurnDeadline() const {
    // The answer window counts from the fight call; otherwise the deadline counts from the start
    // of the turn.
    return round_.phase == Phase::FightAnswer ? fightStart_ + kAnswerMs : turnStart_ + config_.turnMs;
}

std::uint64_t TableGame::NextDeadline() const {
    // 0 means nothing is due.
    switch (stage_) {
        case Stage::Waiting:
        case Stage::Closed: return 0;
        // Once every present player has shown the deal, play can begin at once.
        case Stage::Dealing:
            // (0 means nothing scheduled, so a deal at time 0 is due at 1.)
            return std::all_of(dealShown_.begin(), dealShown_.end(), [](bool b) { return b; })
                       ? std::max<std::uint64_t>(dealStart_, 1)
                       : dealUntil_;
        case Stage::Results: return nextRoundAt_;
        case Stage::Playing: break;
    }
    std::uint64_t next = 0;
    // While playing, the earliest nonzero seat time is next due.
    for (std::uint64_t at : actAt_) {
        if (at != 0 && (next == 0 || at < next)) next = at;
    }
    return next;
}

void TableGame::Tick(std::uint64_t nowMs) {
    if (stage_ == Stage::Dealing) {
        const bool allShown = std::all_of(dealShown_.begin(), dealShown_.end(), [](bool b) { return b; });
        // A deal ends when every seat has shown it or when dealUntil_ passes.
        if (allShown || nowMs >= dealUntil_) BeginPlay(nowMs);
    }
    if (stage_ == Stage::Results && nowMs >= nextRoundAt_) {
        // Returns even when the next round is not started, so no plays run in the same tick.
        if (Filled()) StartRound(nowMs);
        return;
    }
    // Loops because one play can make another seat due at once, such as a fight answer that is
    // already late.
    for (int guard = 0; guard < kMaxServerPlaysPerTick && stage_ == Stage::Playing; ++guard) {
        Schedule(nowMs);
        int due = -1;
        for (int s = 0; s < kSeats; ++s) {
            // Among seats due now the earliest time wins; on a tie the lower seat wins, because
            // the comparison is strict.
            if (actAt_[s] != 0 && actAt_[s] <= nowMs && (due < 0 || actAt_[s] < actAt_[due])) due = s;
        }
        if (due < 0) return;
        const bool bot = seats_[due].bot;
        // Deciding aside, a bot due before its decision is back plays when it comes (OnBotDecision).
        if (bot && ask_ && !BotReady(due)) return;
        // A human who is due gets the idle play.
        const std::optional<Play> play = bot ? (ask_ ? minds_[due].play : BotPlan(due)) : IdlePlay(round_, due);
        // Cleared before playing so the next Schedule draws a fresh time for the seat's next play.
        actAt_[due] = 0;
        if (!play || !ApplyPlay(*play, nowMs, true)) {
            // A server play must never be refused; count it and let the seat pass its turn
            // by the idle play so the table cannot stall.
            if (play) lastRefusal_ = "server play refused: " + lastRefusal_;
            else ++refusedServerPlays_;
            const std::optional<Play> fallback = IdlePlay(round_, due);
            // If the idle play is refused too, the tick stops here rather than looping.
            if (!fallback || !ApplyPlay(*fallback, nowMs, true)) return;
        }
        // An idle human who has drawn discards once the card has landed (idleStepAt_);
        // a bot thinks again before its next play.
    }
}

// ---- Reconnection -------------------------------------------------------------------------------
std::vector<Outgoing> TableGame::Resume(int seat, std::uint64_t nowMs) {
    // Builds one seat's replay and returns it instead of queuing it. Frames queued for other seats
    // are set aside and put back after the replay is built.
    std::vector<Outgoing> replay;
    if (seat < 0 || seat >= kSeats || !Human(seat)) return replay;
    // Frames already queued for others stay queued; this seat's replay is returned alone.
    std::vector<Outgoing> others = TakeOutgoing();
    const bool wasAway = !connected_[seat];
    connected_[seat] = true;
    resumeOpen_[seat] = false;
    std::uint8_t status[kSeats];
    for (int s = 0; s < kSeats; ++s) status[s] = (seats_[s].bot || connected_[s]) ? 1 : 0;

    auto add = [&](std::vector<std::uint8_t> f) { replay.push_back({seat, std::move(f)}); };
    if (stage_ == Stage::Closed) return replay;
    const bool running = stage_ == Stage::Dealing || stage_ == Stage::Playing;
    // The resume flag is set while a round is being dealt or played.
    add(frames::SetUp(true, seat, running, config_.currencyMode));
    for (int s = 0; s < kSeats; ++s) add(frames::Name(s, seats_[s].name));
    if (seats_[seat].balance >= kBalanceJumpLimit) add(frames::Balance(seat, 0));   // as SendBalance
    add(frames::Balance(seat, seats_[seat].balance));
    add(frames::SeatBytes(status));
    if (running) {
        const SeatHand& h = round_.hands[seat];
        add(frames::Stock(static_cast<int>(round_.stock.size())));
        add(frames::OwnHand(h.loose));
        // OwnHand holds only the first kMaxCards loose cards, so the rest arrive as draws. If
        // kMaxCards is 13, a 14-card hand is sent as OwnHand and then one FromStock.
        for (std::size_t i = rx::own_hand::kMaxCards; i < h.loose.size(); ++i) {
            add(frames::FromStock(seat, rx::card_from_stock::kDraw, h.loose[i]));
        }
        for (const Group& g : h.groups) add(frames::Group(g.id, seat, g.cards));
        for (int s = 0; s < kSeats; ++s) {
            for (Card c : round_.discards[s]) add(frames::Discard(s, c));
        }
        // Melds are replayed with atOnce set.
        for (const TableMeld& m : round_.melds) add(frames::Meld(m.id, m.owner, true, m.cards));
        for (int s = 0; s < kSeats; ++s) add(frames::Plate(s, round_.hands[s].CardCount()));
        if (round_.phase == Phase::FightAnswer) {
            add(frames::Fight(round_.fightCaller));
            for (int s = 0; s < kSeats; ++s) {
                if (round_.fight[s] == FightRole::Answered) add(frames::FightAnswer(s));
            }
            const std::uint64_t end = fightStart_ + kAnswerMs;
            // This is the answer time still left, or 0 once it has expired.
            add(frames::Turn(round_.fightCaller, end > nowMs ? static_cast<std::uint32_t>(end - nowMs) : 0,
                             ShownCrown(), hits_, false));
            add(frames::FightButton(FightPending(round_, seat)));
        } else {
            const std::uint64_t end = turnStart_ + config_.turnMs;
            const std::uint32_t left =
                stage_ == Stage::Playing && end > nowMs ? static_cast<std::uint32_t>(end - nowMs) : 0;
            add(frames::Turn(round_.turn, left, ShownCrown(), hits_, false));
            add(frames::FightButton(stage_ == Stage::Playing && CanCallFight(seat)));
        }
        // The next frame sent to this seat through Send first sends a plain set-up, unless the
        // client's resume_ack closes the flag before then.
        resumeOpen_[seat] = true;
        dealShown_[seat] = true;
    } else {
        // Between rounds, the turn shows the crown seat, and a countdown is sent if the next round
        // has not yet started.
        add(frames::Turn(crownSeat_, 0, ShownCrown(), hits_, false));
        if (stage_ == Stage::Results && nextRoundAt_ > nowMs) {
            add(frames::Countdown(static_cast<std::uint32_t>(nextRoundAt_ - nowMs)));
        }
    }
    outgoing_ = std::move(others);
    // The others see the seat's name in white again.
    if (wasAway) {
        for (int s = 0; s < kSeats; ++s) {
            if (s != seat) Send(s, frames::SeatBytes(status));
        }
    }
    // A player back from away takes the seat back for the rest of the turn, once a
    // turn: returning again (or having asked to leave) changes nothing, so no
    // sequence of returns holds the round up.
    if (wasAway && !playedFor_[seat]) {
        // The first return within a turn clears actAt_, so Schedule puts the seat back on the turn
        // deadline. A second return within the same turn sets awayTurn_, which keeps it on the
        // played-for path. For example, at turnSerial_ 7, a seat that leaves and returns gets the
        // rest of the turn; if it leaves and returns again, it is played for within kAwayMs. At
        // serial 8, awayTurn_ no longer matches.
        if (tookBackAt_[seat] != turnSerial_) {
            tookBackAt_[seat] = turnSerial_;
            actAt_[seat] = 0;
        } else {
            awayTurn_[seat] = turnSerial_;
        }
    }
    Schedule(nowMs);
    return replay;
}

}  // namespace game
