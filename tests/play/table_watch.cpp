/*
 * Records every dispatched frame with a readable sub-code in one process-wide TableWatch, keeps
 * the own seat, hand, stock and turn in step with table packets, then passes the frame on to the
 * real dispatcher. After dispatch it can cut the connection once, when the own turn begins. Count
 * queries the recorded frames by packet and connection.
 */
#include "table_watch.h"

#include <algorithm>

#include "net/connection.h"
#include "shell/dispatch.h"
#include "wire/packets.h"
#include "wire/frame.h"

namespace playtest {
namespace {

namespace op = net::op;
namespace rx = net::rx;

// A read that fails leaves that field at core::Card's default.
core::Card CardAt(const wire::FrameReader& f, std::size_t at) {
    core::Card c;
    f.U8(at, c.suit);
    f.U8(at + 1, c.rank);
    return c;
}

// Removes only the first equal card; a card not in the hand is ignored.
void RemoveCard(std::vector<core::Card>& hand, core::Card card) {
    auto it = std::find(hand.begin(), hand.end(), card);
    if (it != hand.end()) hand.erase(it);
}

// Removes the cards a play of `seat` listed, when the seat is ours.
void RemoveListed(TableWatch& w, const wire::FrameReader& f, std::size_t seatAt, std::size_t countAt,
                  std::size_t cardsAt) {
    // ownSeat stays -1 until a table set-up names a seat, so no uint8_t seat matches before that
    // and nothing is removed.
    std::uint8_t seat = 0, n = 0;
    if (!f.U8(seatAt, seat) || !f.U8(countAt, n) || seat != w.ownSeat) return;
    // Cards are suit and rank pairs, two bytes apiece; with n = 3 they are read at cardsAt,
    // cardsAt + 2 and cardsAt + 4.
    for (std::size_t i = 0; i < n; ++i) RemoveCard(w.hand, CardAt(f, cardsAt + 2 * i));
}

void Follow(TableWatch& w, std::uint8_t opcode, std::uint8_t sub, const wire::FrameReader& f) {
    if (opcode == op::kSignal && sub == rx::table_set_up::kSub) {
        std::uint8_t reset = 0, seat = 0;
        f.U8(rx::table_set_up::kResetFlag, reset);
        f.U8(rx::table_set_up::kOwnSeat, seat);
        // A seat at or past net::kSeatLimit leaves the previous own seat in place.
        if (seat < net::kSeatLimit) w.ownSeat = seat;
        if (reset == rx::table_set_up::kResetValue) {
            w.hand.clear();
            ++w.deals;
        }
    } else if (opcode == op::kSignal && sub == rx::round_result::kSub) {
        ++w.results;
        // Keeps the whole frame, header bytes included.
        w.lastResult.assign(f.Data(), f.Data() + f.Length());
    } else if (opcode == op::kSignal && sub == rx::notice::kSub) {
        std::string text;
        // The text runs from kText to the frame's end.
        f.Text(rx::notice::kText, f.Length() - rx::notice::kText, text);
        w.notices.push_back(text);
    } else if (opcode == op::kLobby && sub == rx::own_hand::kSub) {
        std::uint8_t n = 0;
        f.U8(rx::own_hand::kCount, n);
        w.hand.clear();
        // Suits and ranks are separate arrays indexed by i; the count is capped at kMaxCards.
        for (std::size_t i = 0; i < n && i < rx::own_hand::kMaxCards; ++i) {
            core::Card c;
            f.U8(rx::own_hand::kSuits + i, c.suit);
            f.U8(rx::own_hand::kRanks + i, c.rank);
            w.hand.push_back(c);
        }
    } else if (opcode == op::kLobby && sub == rx::stock_count::kSub) {
        std::uint8_t n = 0;
        f.U8(rx::stock_count::kCount, n);
        w.stock = n;
    } else if (opcode == op::kLobby && sub == rx::turn::kSub) {
        std::uint8_t seat = 0;
        f.U8(rx::turn::kSeat, seat);
        f.U32(rx::turn::kDuration, w.turnMs);
        w.turnSeat = seat;
        ++w.turns;
    } else if (opcode == op::kPlay && sub == rx::card_from_stock::kSub) {
        std::uint8_t seat = 0;
        f.U8(rx::card_from_stock::kSeat, seat);
        const core::Card c = CardAt(f, rx::card_from_stock::kCard);
        // A card whose suit is core::kSuitNone is not added to the hand.
        if (seat == w.ownSeat && c.suit != core::kSuitNone) w.hand.push_back(c);
    } else if (opcode == op::kPlay && sub == rx::discard::kSub) {
        std::uint8_t seat = 0;
        f.U8(rx::discard::kSeat, seat);
        if (seat == w.ownSeat) RemoveCard(w.hand, CardAt(f, rx::discard::kCard));
    } else if (opcode == op::kPlay && sub == rx::meld_with_discard::kSub) {
        using namespace rx::meld_with_discard;
        RemoveListed(w, f, kSeat, kCount, kCards);
    } else if (opcode == op::kPlay && sub == rx::meld_from_hand::kSub) {
        using namespace rx::meld_from_hand;
        RemoveListed(w, f, kSeat, kCount, kCards);
    } else if (opcode == op::kPlay && sub == rx::lay_off::kSub) {
        using namespace rx::lay_off;
        // This packet names the seat in its kPlayer field.
        RemoveListed(w, f, kPlayer, kCount, kCards);
    } else if (opcode == op::kPlay && sub == rx::group::kSub) {
        using namespace rx::group;
        RemoveListed(w, f, kSeat, kCount, kCards);
    }
}

}  // namespace

std::size_t TableWatch::Count(std::uint8_t opcode, std::uint8_t sub, std::size_t conn) const {
    return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [&](const SeenFrame& s) {
        // SIZE_MAX matches frames from any connection.
        return s.opcode == opcode && s.subCode == sub && (conn == SIZE_MAX || s.connection == conn);
    }));
}

TableWatch& Watch() {
    // A function-local static, so every caller shares one watch.
    static TableWatch watch;
    return watch;
}

void WatchAndDispatch(std::uint8_t opcode, const std::uint8_t* frame, std::size_t length) {
    const wire::FrameReader f(frame, length);
    std::uint8_t sub = 0;
    // Frames without a readable sub-code are neither recorded nor followed, but they are still
    // dispatched.
    if (f.SubCode(sub)) {
        TableWatch& w = Watch();
        w.frames.push_back(SeenFrame{opcode, sub, std::vector<std::uint8_t>(frame, frame + length), w.connection});
        Follow(w, opcode, sub, f);
    }
    net::DispatchPacket(opcode, frame, length);

    TableWatch& w = Watch();
    // The turn is ours only when it names ownSeat and has a nonzero duration.
    const bool ownTurnBegins = opcode == op::kLobby && sub == rx::turn::kSub && w.turnSeat == w.ownSeat && w.turnMs > 0;
    // Checked after dispatch, so the client has handled the turn packet before the connection
    // goes.
    if (w.dropAtOwnTurn && ownTurnBegins) {
        w.dropAtOwnTurn = false;
        w.dropped = true;
        w.droppedInTurnOf = w.turnSeat;
        w.stockAtDrop = w.stock;
        // Frames after this are tagged with the new connection number.
        ++w.connection;
        // Away means away: the client tries a lost connection again at once, so until
        // the test brings it back it tries a port where nothing listens.
        w.serverPort = net::ConfiguredServer().port;
        net::ConfiguredServer().port = kNobodyListens;
        net::LoseConnection();
    }
}

}  // namespace playtest
