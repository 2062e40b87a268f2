/*
 * Replay playback reaches the table's handlers only through this fixed list of opcode, sub-code,
 * rule and handler. Find matches a frame's code against the list in order. IsShown asks only
 * whether a match exists, while ShowFrame also checks the frame's bytes against that packet's rule
 * before it hands a reader to the handler. A frame is shown only when its code parsed, its packet
 * is listed and its rule accepts it; any other frame is dropped without a trace.
 */
#include "replay/packet_table.h"

#include <array>

#include "screens/packet_events.h"
#include "table/events.h"
#include "wire/frame.h"

namespace replay {
namespace {

namespace rx = net::rx;
namespace op = net::op;

// The entries are grouped by opcode. Find returns the first entry that matches, so if the same
// opcode and sub pair were listed twice, the later handler would never run.
constexpr std::array kTable = {
    // F1: the table's state.
    ShownPacket{op::kLobby, rx::own_hand::kSub, &rx::own_hand::kRule, &table::OnOwnHand},
    ShownPacket{op::kLobby, rx::stock_count::kSub, &rx::stock_count::kRule, &table::OnStockCount},
    ShownPacket{op::kLobby, rx::turn::kSub, &rx::turn::kRule, &table::OnTurn},   // the fields; no screen change
    ShownPacket{op::kLobby, rx::seat_name::kSub, &rx::seat_name::kRule, &table::OnSeatName},
    ShownPacket{op::kLobby, rx::seat_balance::kSub, &rx::seat_balance::kRule, &table::OnSeatBalance},
    ShownPacket{op::kLobby, rx::plate_number::kSub, &rx::plate_number::kRule, &table::OnPlateNumber},
    ShownPacket{op::kLobby, rx::reset::kSub, &rx::reset::kRule, &table::OnReset},
    ShownPacket{op::kLobby, rx::round_countdown::kSub, &rx::round_countdown::kRule, &table::OnRoundCountdown},
    ShownPacket{op::kLobby, rx::fight_button::kSub, &rx::fight_button::kRule, &table::OnFightButton},
    // F2: the table's signals and the notices shown over it.
    ShownPacket{op::kSignal, rx::notice::kSub, &rx::notice::kRule, &screens::OnNotice},
    ShownPacket{op::kSignal, rx::revealed_cards::kSub, &rx::revealed_cards::kRule, &table::OnRevealedCards},
    ShownPacket{op::kSignal, rx::revealed_group::kSub, &rx::revealed_group::kRule, &table::OnRevealedGroup},
    ShownPacket{op::kSignal, rx::sound::kSub, &rx::sound::kRule, &table::OnSound},
    ShownPacket{op::kSignal, rx::seat_bytes::kSub, &rx::seat_bytes::kRule, &table::OnSeatBytes},
    ShownPacket{op::kSignal, rx::table_set_up::kSub, &rx::table_set_up::kRule, &table::OnTableSetUp},
    ShownPacket{op::kSignal, rx::round_result::kSub, &rx::round_result::kRule, &table::OnRoundResult},
    ShownPacket{op::kSignal, rx::reveal::kSub, &rx::reveal::kRule, &table::OnReveal},
    ShownPacket{op::kSignal, rx::sound_and_screen::kSub, &rx::sound_and_screen::kRule, &table::OnResultSound},
    // F3: the plays.
    ShownPacket{op::kPlay, rx::card_from_stock::kSub, &rx::card_from_stock::kRule, &table::OnCardFromStock},
    ShownPacket{op::kPlay, rx::discard::kSub, &rx::discard::kRule, &table::OnDiscard},
    ShownPacket{op::kPlay, rx::meld_with_discard::kSub, &rx::meld_with_discard::kRule, &table::OnMeldWithDiscard},
    ShownPacket{op::kPlay, rx::meld_from_hand::kSub, &rx::meld_from_hand::kRule, &table::OnMeldFromHand},
    ShownPacket{op::kPlay, rx::lay_off::kSub, &rx::lay_off::kRule, &table::OnLayOff},
    ShownPacket{op::kPlay, rx::group::kSub, &rx::group::kRule, &table::OnGroup},
    ShownPacket{op::kPlay, rx::ungroup::kSub, &rx::ungroup::kRule, &table::OnUngroup},
    ShownPacket{op::kPlay, rx::fight::kSub, &rx::fight::kRule, &table::OnFight},
    ShownPacket{op::kPlay, rx::fight_conditional::kSub, &rx::fight_conditional::kRule, &table::OnFightConditional},
    ShownPacket{op::kPlay, rx::table_reset::kSub, &rx::table_reset::kRule, &table::OnTableReset},
    ShownPacket{op::kPlay, rx::emoji::kSub, &rx::emoji::kRule, &screens::OnEmoji},
    ShownPacket{op::kPlay, rx::play_banner::kSub, &rx::play_banner::kRule, &table::OnPlayBanner},
};

// A code whose ok flag is false matches nothing, even when its opcode and sub fields equal an
// entry's. Each call scans the short list in order.
const ShownPacket* Find(const FrameCode& code) {
    if (!code.ok) return nullptr;
    for (const ShownPacket& p : kTable) {
        if (p.opcode == code.opcode && p.sub == code.sub) return &p;
    }
    return nullptr;
}

}  // namespace

// This checks only the list, not the rule, so a frame that IsShown accepts can still be refused by
// ShowFrame when its bytes fail the rule.
bool IsShown(const FrameCode& code) { return Find(code) != nullptr; }

void ShowFrame(const std::uint8_t* frame, std::size_t length) {
    const ShownPacket* p = Find(CodeOf(frame, length));
    // The rule is checked before a reader is built, so the handler can read the fields the rule
    // guarantees are there.
    if (p == nullptr || !net::Satisfies(*p->rule, frame, length)) return;
    p->show(wire::FrameReader(frame, length));
}

}  // namespace replay
