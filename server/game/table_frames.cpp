/*
 * Builds every frame the table sends to clients, one function per packet kind. Each function
 * writes its fields through a wire::FrameWriter at offsets named by the net::rx layout constants,
 * under the opcode and sub it picks. Fixed-size packets take their length from the packet's rule,
 * while names, notices and the card-list packets compute theirs from the text or the card count.
 * Most wide values are clamped to the field's range before writing, while seats and a few ids are
 * only narrowed by a cast.
 */
#include "game/table_frames.h"

#include <algorithm>
#include <utility>

#include "wire/packets.h"
#include "game/rules.h"
#include "wire/frame.h"

namespace game::frames {
namespace {

namespace op = net::op;
namespace rx = net::rx;

// Allocates a frame of the given length, lays a short-kind writer with the opcode and sub over its
// bytes, and lets fill write the fields.
template <typename Fill>
Frame Build(std::uint8_t opcode, std::uint8_t sub, std::size_t length, Fill&& fill) {
    Frame f(length);
    wire::FrameWriter w(wire::FrameKind::Short, opcode, sub, f.data(), f.size());
    fill(w);
    return f;
}

// A packet of fixed size is exactly as long as the client's rule for it reads.
template <typename Fill>
Frame Fixed(std::uint8_t opcode, std::uint8_t sub, const net::PacketRule& rule, Fill&& fill) {
    return Build(opcode, sub, rule.fixed, std::forward<Fill>(fill));
}

// A plain narrowing cast: a negative seat wraps, so -1 is written as 255.
std::uint8_t SeatByte(int seat) { return static_cast<std::uint8_t>(seat); }

// A card takes two bytes here, suit then rank. Pairs places card i at kCardBytes * i from the
// start.
void PutCard(wire::FrameWriter& w, std::size_t at, Card card) {
    w.U8(at, card.suit);
    w.U8(at + 1, card.rank);
}

void Pairs(wire::FrameWriter& w, std::size_t at, std::span<const Card> cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) PutCard(w, at + net::kCardBytes * i, cards[i]);
}

// Saturates at 255, while the card pairs themselves are still written for every card.
std::uint8_t CountByte(std::size_t n) { return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255)); }

// F2/02 and F2/03 share one layout.
static_assert(rx::revealed_cards::kSeat == rx::revealed_group::kSeat &&
              rx::revealed_cards::kSuits == rx::revealed_group::kSuits &&
              rx::revealed_cards::kRanks == rx::revealed_group::kRanks &&
              rx::revealed_cards::kRunCards == rx::revealed_group::kRunCards &&
              rx::revealed_cards::kRule.fixed == rx::revealed_group::kRule.fixed);

// Unlike Pairs, this layout keeps suits and ranks in two separate arrays, with card i at kSuits +
// i and kRanks + i. It writes at most kRunCards cards.
Frame Run(std::uint8_t sub, int seat, std::span<const Card> cards) {
    using namespace rx::revealed_cards;
    return Fixed(op::kSignal, sub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        for (std::size_t i = 0; i < cards.size() && i < kRunCards; ++i) {
            w.U8(kSuits + i, cards[i].suit);
            w.U8(kRanks + i, cards[i].rank);
        }
    });
}

// Clamps into 16 bits: a negative amount is written as 0, and 70000 as 65535.
std::uint16_t U16Of(std::int64_t v) { return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF)); }

// A seat's part in how the round ended, as the result tells it.
std::uint8_t RoleOf(const Settlement& s, const RoundState& round, int seat) {
    namespace res = rx::round_result;
    // After a Hit, only the winner has a role, sagasa or went out. After a fight, each seat's role
    // comes from the round's fight record. Any other end gives every seat none.
    if (s.end == EndKind::Hit) {
        if (seat != s.winner) return res::kRoleNone;
        return s.sagasa ? res::kRoleSagasa : res::kRoleWentOut;
    }
    if (s.end != EndKind::Fight) return res::kRoleNone;
    switch (round.fight[seat]) {
        case FightRole::Caller: return res::kRoleCalled;
        case FightRole::Answered: return res::kRoleAnswered;
        case FightRole::Declined: return res::kRoleDeclined;
        case FightRole::Burned: return res::kRoleBurned;
        default: return res::kRoleNone;
    }
}

}  // namespace

Frame OwnHand(std::span<const Card> loose) {
    using namespace rx::own_hand;
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) {
        // Only the first kMaxCards loose cards are sent, and the count field says how many were
        // written.
        const std::size_t n = std::min(loose.size(), kMaxCards);
        w.U8(kCount, static_cast<std::uint8_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            w.U8(kSuits + i, loose[i].suit);
            w.U8(kRanks + i, loose[i].rank);
        }
    });
}

Frame Stock(int count) {
    using namespace rx::stock_count;
    // The stock count is clamped to 0..255.
    return Fixed(op::kLobby, kSub, kRule,
                 [&](wire::FrameWriter& w) { w.U8(kCount, static_cast<std::uint8_t>(std::clamp(count, 0, 255))); });
}

Frame Turn(int seat, std::uint32_t ms, int crown, std::uint32_t hits, bool stay) {
    using namespace rx::turn;
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        w.U32(kDuration, ms);
        // The phase is always play-first here, and stay goes into a 32-bit field as kStayValue or
        // 0.
        w.U8(kPhase, kPhasePlayFirst);
        w.I32(kCrownSeat, crown);
        w.U32(kHits, hits);
        w.U32(kStay, stay ? kStayValue : 0);
    });
}

Frame GoHome(int crown, std::uint32_t hits) {
    using namespace rx::turn;
    // Reuses the turn layout with the over phase and leaves the seat, duration and stay fields
    // unwritten.
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kPhase, kPhaseOverA);
        w.I32(kCrownSeat, crown);
        w.U32(kHits, hits);
    });
}

Frame Name(int seat, const std::string& name) {
    using namespace rx::seat_name;
    // The length runs to the end of the name field instead of coming from a rule's fixed size.
    return Build(op::kLobby, kSub, kName + kNameWidth, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        w.Text(kName, kNameWidth, name.c_str());
    });
}

Frame Balance(int seat, std::int64_t balance) {
    using namespace rx::seat_balance;
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        // Clamped to the unsigned 32-bit range, so a negative balance shows as 0.
        w.U32(kBalance, static_cast<std::uint32_t>(std::clamp<std::int64_t>(balance, 0, 0xFFFFFFFFll)));
    });
}

Frame Plate(int seat, int cards) {
    using namespace rx::plate_number;
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        w.U8(kValue, static_cast<std::uint8_t>(std::clamp(cards, 0, 255)));
    });
}

Frame Countdown(std::uint32_t ms) {
    using namespace rx::round_countdown;
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) { w.U32(kDuration, ms); });
}

Frame FightButton(bool show) {
    using namespace rx::fight_button;
    return Fixed(op::kLobby, kSub, kRule, [&](wire::FrameWriter& w) { w.U8(kShow, show ? 1 : 0); });
}

Frame Notice(const std::string& text) {
    using namespace rx::notice;
    // The length leaves room for the text plus one terminating byte after it.
    return Build(op::kSignal, kSub, kText + text.size() + 1, [&](wire::FrameWriter& w) {
        w.U8(kKind, 0);
        w.U8(kStyle, kStyleTop);
        w.Text(kText, text.size() + 1, text.c_str());
    });
}

// Both go through Run because the static_assert pins their layouts equal; only the sub differs.
Frame RevealedCards(int seat, std::span<const Card> cards) { return Run(rx::revealed_cards::kSub, seat, cards); }
Frame RevealedGroup(int seat, std::span<const Card> cards) { return Run(rx::revealed_group::kSub, seat, cards); }

Frame Sound(std::uint8_t which) {
    using namespace rx::sound;
    return Fixed(op::kSignal, kSub, kRule, [&](wire::FrameWriter& w) { w.U8(kWhich, which); });
}

Frame SeatBytes(const std::uint8_t status[3]) {
    using namespace rx::seat_bytes;
    return Fixed(op::kSignal, kSub, kRule, [&](wire::FrameWriter& w) {
        // Reads exactly kSeats entries from status.
        for (int i = 0; i < kSeats; ++i) w.U8(kStatus + i, status[i]);
    });
}

Frame SetUp(bool reset, int ownSeat, bool resume, std::uint8_t currency) {
    using namespace rx::table_set_up;
    return Fixed(op::kSignal, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kResetFlag, reset ? kResetValue : 0);
        w.U8(kOwnSeat, SeatByte(ownSeat));
        w.U8(kResume, resume ? 1 : 0);
        w.U8(kCurrency, currency);
    });
}

Frame Result(const Settlement& s, const RoundState& round, std::uint32_t hitsAwarded) {
    using namespace rx::round_result;
    return Fixed(op::kSignal, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kWinner, SeatByte(s.winner));
        w.U32(kHitsAwarded, hitsAwarded);
        for (int seat = 0; seat < kSeats; ++seat) {
            // Each seat's results sit in a block of kSeatResultSize bytes after kSeatResults, so
            // seat 2 starts at kSeatResults + 2 * kSeatResultSize.
            const std::size_t at = kSeatResults + seat * kSeatResultSize;
            const SeatScore& sc = s.seats[seat];
            const Categories& c = sc.paid;
            w.U8(at + kResCards, static_cast<std::uint8_t>(std::clamp(sc.cards, 0, 255)));
            w.U8(at + kResRole, RoleOf(s, round, seat));
            // Points and every paid category are squeezed into 16 bits by U16Of, so a payment
            // above 65535 eCoins is shown as 65535.
            w.U16(at + kResPoints, U16Of(sc.points));
            w.U16(at + kResBase, U16Of(c.base));
            w.U16(at + kResQuadra, U16Of(c.quadra));
            w.U16(at + kResRoyal, U16Of(c.royal));
            w.U16(at + kResAce, U16Of(c.ace));
            w.U16(at + kResKing, U16Of(c.king));
            w.U16(at + kResJoker, U16Of(c.joker));
            w.U16(at + kResFight, U16Of(c.fight));
            w.U16(at + kResBurned, U16Of(c.burned));
        }
    });
}

// A fixed-size frame whose fill writes no fields.
Frame Reveal() { return Fixed(op::kSignal, rx::reveal::kSub, rx::reveal::kRule, [](wire::FrameWriter&) {}); }

Frame FromStock(int seat, std::uint8_t kind, Card card) {
    using namespace rx::card_from_stock;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        // The kind byte is passed through as given.
        w.U8(kKind, kind);
        PutCard(w, kCard, card);
    });
}

Frame Discard(int seat, Card card) {
    using namespace rx::discard;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        PutCard(w, kCard, card);
    });
}

Frame MeldTaken(std::uint8_t id, int seat, int giver, Card taken, std::span<const Card> cards) {
    using namespace rx::meld_with_discard;
    // The length grows with the card list: kCards plus kCardBytes per card. The taken card has its
    // own field, kTaken, apart from the list, and the giver seat is written beside the player's.
    return Build(op::kPlay, kSub, kCards + net::kCardBytes * cards.size(), [&](wire::FrameWriter& w) {
        w.U8(kMeldId, id);
        w.U8(kSeat, SeatByte(seat));
        w.U8(kGiver, SeatByte(giver));
        PutCard(w, kTaken, taken);
        w.U8(kCount, CountByte(cards.size()));
        Pairs(w, kCards, cards);
    });
}

Frame Meld(std::uint8_t id, int seat, bool atOnce, std::span<const Card> cards) {
    using namespace rx::meld_from_hand;
    return Build(op::kPlay, kSub, kCards + net::kCardBytes * cards.size(), [&](wire::FrameWriter& w) {
        w.U8(kMeldId, id);
        w.U8(kSeat, SeatByte(seat));
        w.U8(kPlaceAtOnce, atOnce ? 1 : 0);
        w.U8(kCount, CountByte(cards.size()));
        Pairs(w, kCards, cards);
    });
}

Frame LayOff(std::uint8_t id, int player, int owner, std::span<const Card> cards) {
    using namespace rx::lay_off;
    // The laying player and the meld's owner go out as two separate seat bytes, followed by the
    // variable card list.
    return Build(op::kPlay, kSub, kCards + net::kCardBytes * cards.size(), [&](wire::FrameWriter& w) {
        w.U8(kMeldId, id);
        w.U8(kPlayer, SeatByte(player));
        w.U8(kOwner, SeatByte(owner));
        w.U8(kCount, CountByte(cards.size()));
        Pairs(w, kCards, cards);
    });
}

Frame Group(std::int32_t id, int seat, std::span<const Card> cards) {
    using namespace rx::group;
    return Build(op::kPlay, kSub, kCards + net::kCardBytes * cards.size(), [&](wire::FrameWriter& w) {
        // The group id is written in full, as 32 bits.
        w.I32(kGroupId, id);
        w.U8(kSeat, SeatByte(seat));
        w.U8(kCount, CountByte(cards.size()));
        Pairs(w, kCards, cards);
    });
}

Frame Ungroup(std::int32_t id, int seat) {
    using namespace rx::ungroup;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) {
        // Here the id is narrowed to one byte, keeping its low 8 bits, so 300 is written as 44.
        w.U8(kGroupId, static_cast<std::uint8_t>(id));
        w.U8(kSeat, SeatByte(seat));
    });
}

Frame Fight(int seat) {
    using namespace rx::fight;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) { w.U8(kSeat, SeatByte(seat)); });
}

Frame FightAnswer(int seat) {
    using namespace rx::fight_conditional;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        // The acts field always carries kActsValue.
        w.U8(kActs, kActsValue);
    });
}

Frame Emoji(int seat, std::uint8_t index) {
    using namespace rx::emoji;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) {
        w.U8(kSeat, SeatByte(seat));
        w.U8(kIndex, index);
    });
}

Frame Banner(const std::string& name, std::uint8_t kind) {
    using namespace rx::play_banner;
    return Fixed(op::kPlay, kSub, kRule, [&](wire::FrameWriter& w) {
        // The name fills a fixed kNameWidth field.
        w.Text(kName, kNameWidth, name.c_str());
        w.U8(kKind, kind);
    });
}

}  // namespace game::frames
