#include "game/table_frames.h"

#include <algorithm>

#include "game/rules.h"
#include "game/table_packets.h"
#include "wire/frame.h"

namespace game::frames {
namespace {

namespace op = packets;
namespace out = packets::out;

template <typename Fill>
Frame Build(std::uint8_t opcode, std::uint8_t sub, std::size_t length, Fill&& fill) {
    Frame f(length);
    wire::FrameWriter w(wire::FrameKind::Short, opcode, sub, f.data(), f.size());
    fill(w);
    return f;
}

std::uint8_t SeatByte(int seat) { return static_cast<std::uint8_t>(seat); }

void Pairs(wire::FrameWriter& w, std::size_t at, std::span<const Card> cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        w.U8(at + 2 * i, cards[i].suit);
        w.U8(at + 2 * i + 1, cards[i].rank);
    }
}

std::uint8_t CountByte(std::size_t n) { return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255)); }

Frame Run(std::uint8_t sub, int seat, std::span<const Card> cards) {
    return Build(op::kSignal, sub, out::kRevealLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        for (std::size_t i = 0; i < cards.size() && i < out::kRevealRun; ++i) {
            w.U8(out::kRevealSuits + i, cards[i].suit);
            w.U8(out::kRevealRanks + i, cards[i].rank);
        }
    });
}

std::uint16_t U16Of(std::int64_t v) { return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF)); }

}  // namespace

Frame OwnHand(std::span<const Card> loose) {
    return Build(op::kLobby, out::kOwnHand, out::kOwnHandLen, [&](wire::FrameWriter& w) {
        const std::size_t n = std::min(loose.size(), out::kOwnHandMax);
        w.U8(out::kOwnHandCount, static_cast<std::uint8_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            w.U8(out::kOwnHandSuits + i, loose[i].suit);
            w.U8(out::kOwnHandRanks + i, loose[i].rank);
        }
    });
}

Frame Stock(int count) {
    return Build(op::kLobby, out::kStock, out::kStockLen,
                 [&](wire::FrameWriter& w) { w.U8(7, static_cast<std::uint8_t>(std::clamp(count, 0, 255))); });
}

Frame Turn(int seat, std::uint32_t ms, int crown, std::uint32_t hits, bool stay) {
    return Build(op::kLobby, out::kTurn, out::kTurnLen, [&](wire::FrameWriter& w) {
        w.U8(out::kTurnSeat, SeatByte(seat));
        w.U32(out::kTurnMsAt, ms);
        w.U8(out::kTurnPhase, out::kPhaseTable);
        w.I32(out::kTurnCrown, crown);
        w.U32(out::kTurnHits, hits);
        w.U32(out::kTurnStay, stay ? out::kStay : 0);
    });
}

Frame GoHome(int crown, std::uint32_t hits) {
    return Build(op::kLobby, out::kTurn, out::kTurnLen, [&](wire::FrameWriter& w) {
        w.U8(out::kTurnPhase, out::kPhaseHome);
        w.I32(out::kTurnCrown, crown);
        w.U32(out::kTurnHits, hits);
    });
}

Frame Name(int seat, const std::string& name) {
    const std::size_t width = out::kNameMax;
    return Build(op::kLobby, out::kName, out::kNameAt + width, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.Text(out::kNameAt, width, name.c_str());
    });
}

Frame Balance(int seat, std::int64_t balance) {
    return Build(op::kLobby, out::kBalance, out::kBalanceLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.U32(8, static_cast<std::uint32_t>(std::clamp<std::int64_t>(balance, 0, 0xFFFFFFFFll)));
    });
}

Frame Plate(int seat, int cards) {
    return Build(op::kLobby, out::kPlate, out::kPlateLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.U8(8, static_cast<std::uint8_t>(std::clamp(cards, 0, 255)));
    });
}

Frame Countdown(std::uint32_t ms) {
    return Build(op::kLobby, out::kCountdown, out::kCountdownLen,
                 [&](wire::FrameWriter& w) { w.U32(out::kCountdownMs, ms); });
}

Frame FightButton(bool show) {
    return Build(op::kLobby, out::kFightButton, out::kFightButtonLen,
                 [&](wire::FrameWriter& w) { w.U8(7, show ? 1 : 0); });
}

Frame Notice(const std::string& text) {
    return Build(op::kSignal, out::kNotice, out::kNoticeText + text.size() + 1, [&](wire::FrameWriter& w) {
        w.U8(7, 0);
        w.U8(8, out::kNoticeStyleTop);
        w.Text(out::kNoticeText, text.size() + 1, text.c_str());
    });
}

Frame RevealedCards(int seat, std::span<const Card> cards) { return Run(out::kRevealedCards, seat, cards); }
Frame RevealedGroup(int seat, std::span<const Card> cards) { return Run(out::kRevealedGroup, seat, cards); }

Frame Sound(std::uint8_t which) {
    return Build(op::kSignal, out::kSound, out::kSoundLen, [&](wire::FrameWriter& w) { w.U8(7, which); });
}

Frame SeatBytes(const std::uint8_t status[3]) {
    return Build(op::kSignal, out::kSeatBytes, out::kSeatBytesLen, [&](wire::FrameWriter& w) {
        for (int i = 0; i < kSeats; ++i) w.U8(7 + i, status[i]);
    });
}

Frame SetUp(bool reset, int ownSeat, bool resume, std::uint8_t currency) {
    return Build(op::kSignal, out::kSetUp, out::kSetUpLen, [&](wire::FrameWriter& w) {
        w.U8(7, reset ? 1 : 0);
        w.U8(8, SeatByte(ownSeat));
        w.U8(9, resume ? 1 : 0);
        w.U8(10, currency);
    });
}

Frame Result(const Settlement& s, std::uint32_t hitsAwarded) {
    return Build(op::kSignal, out::kResult, out::kResultLen, [&](wire::FrameWriter& w) {
        w.U8(out::kResultWinner, SeatByte(s.winner));
        w.U32(out::kResultHits, hitsAwarded);
        for (int seat = 0; seat < kSeats; ++seat) {
            const std::size_t at = out::kResultSeats + seat * out::kResultSeatSize;
            const SeatScore& sc = s.seats[seat];
            const Categories& c = sc.paid;
            w.U8(at + out::kResCards, static_cast<std::uint8_t>(std::clamp(sc.cards, 0, 255)));
            w.U16(at + out::kResBase, U16Of(c.base));
            w.U16(at + out::kResQuadra, U16Of(c.quadra));
            w.U16(at + out::kResRoyal, U16Of(c.royal));
            w.U16(at + out::kResAce, U16Of(c.ace));
            w.U16(at + out::kResKing, U16Of(c.king));
            w.U16(at + out::kResJoker, U16Of(c.joker));
            w.U16(at + out::kResFight, U16Of(c.fight));
            w.U16(at + out::kResBurned, U16Of(c.burned));
        }
    });
}

Frame Reveal() { return Build(op::kSignal, out::kReveal, out::kRevealAllLen, [](wire::FrameWriter&) {}); }

Frame FromStock(int seat, std::uint8_t kind, Card card) {
    return Build(op::kPlay, out::kFromStock, out::kFromStockLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.U8(8, kind);
        w.U8(9, card.suit);
        w.U8(10, card.rank);
    });
}

Frame Discard(int seat, Card card) {
    return Build(op::kPlay, out::kDiscard, out::kDiscardLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.U8(9, card.suit);
        w.U8(10, card.rank);
    });
}

Frame MeldTaken(std::uint8_t id, int seat, int giver, Card taken, std::span<const Card> cards) {
    return Build(op::kPlay, out::kMeldTaken, out::kMeldTakenCards + 2 * cards.size(), [&](wire::FrameWriter& w) {
        w.U8(7, id);
        w.U8(8, SeatByte(seat));
        w.U8(9, SeatByte(giver));
        w.U8(10, taken.suit);
        w.U8(11, taken.rank);
        w.U8(12, CountByte(cards.size()));
        Pairs(w, out::kMeldTakenCards, cards);
    });
}

Frame Meld(std::uint8_t id, int seat, bool atOnce, std::span<const Card> cards) {
    return Build(op::kPlay, out::kMeld, out::kMeldCards + 2 * cards.size(), [&](wire::FrameWriter& w) {
        w.U8(7, id);
        w.U8(8, SeatByte(seat));
        w.U8(9, atOnce ? 1 : 0);
        w.U8(10, CountByte(cards.size()));
        Pairs(w, out::kMeldCards, cards);
    });
}

Frame LayOff(std::uint8_t id, int player, int owner, std::span<const Card> cards) {
    return Build(op::kPlay, out::kLayOff, out::kLayOffCards + 2 * cards.size(), [&](wire::FrameWriter& w) {
        w.U8(7, id);
        w.U8(8, SeatByte(player));
        w.U8(9, SeatByte(owner));
        w.U8(10, CountByte(cards.size()));
        Pairs(w, out::kLayOffCards, cards);
    });
}

Frame Group(std::int32_t id, int seat, std::span<const Card> cards) {
    return Build(op::kPlay, out::kGroup, out::kGroupCards + 2 * cards.size(), [&](wire::FrameWriter& w) {
        w.I32(8, id);
        w.U8(12, SeatByte(seat));
        w.U8(13, CountByte(cards.size()));
        Pairs(w, out::kGroupCards, cards);
    });
}

Frame Ungroup(std::int32_t id, int seat) {
    return Build(op::kPlay, out::kUngroup, out::kUngroupLen, [&](wire::FrameWriter& w) {
        w.U8(7, static_cast<std::uint8_t>(id));
        w.U8(8, SeatByte(seat));
    });
}

Frame Fight(int seat) {
    return Build(op::kPlay, out::kFight, out::kFightLen, [&](wire::FrameWriter& w) { w.U8(7, SeatByte(seat)); });
}

Frame FightAnswer(int seat) {
    return Build(op::kPlay, out::kFightAnswer, out::kFightAnswerLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.U8(8, 1);
    });
}

Frame Emoji(int seat, std::uint8_t index) {
    return Build(op::kPlay, out::kEmoji, out::kEmojiLen, [&](wire::FrameWriter& w) {
        w.U8(7, SeatByte(seat));
        w.U8(8, index);
    });
}

Frame Banner(const std::string& name, std::uint8_t kind) {
    return Build(op::kPlay, out::kBanner, out::kBannerLen, [&](wire::FrameWriter& w) {
        w.Text(out::kBannerName, out::kBannerNameWidth, name.c_str());
        w.U8(out::kBannerKind, kind);
    });
}

}  // namespace game::frames
