// The busiest table frame, built from the packets a server sends: a 14-card hand with
// a group, three discard piles, six melds (the side seats' still turning), a card in
// flight, three notices, a fight label and the round result panel. Shared by the
// table-frame benchmark and the pixel-identity test of the drawing fast paths.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/card.h"
#include "core/screen.h"
#include "gfx/sprite.h"
#include "shell/dispatch.h"
#include "screens/notices.h"
#include "shell/frame.h"
#include "table/model.h"
#include "wire/frame.h"

namespace busytable {

inline constexpr std::uint8_t kLobby = 0xF1;
inline constexpr std::uint8_t kSignal = 0xF2;
inline constexpr std::uint8_t kPlay = 0xF3;
inline constexpr int kWarmUpFrames = 8;   // the fight label is flying and the turning under way

// A received frame: header written, fields put at absolute offsets, then dispatched.
class Packet {
public:
    Packet(std::uint8_t opcode, std::uint8_t sub, std::size_t length)
        : opcode_(opcode), bytes_(length), w_(wire::FrameKind::Short, opcode, sub, bytes_.data(), bytes_.size()) {}
    Packet& U8(std::size_t at, std::uint8_t v) {
        w_.U8(at, v);
        return *this;
    }
    Packet& U32(std::size_t at, std::uint32_t v) {
        w_.U32(at, v);
        return *this;
    }
    Packet& Cards(std::size_t at, std::initializer_list<core::Card> cards) {
        for (const core::Card& c : cards) {
            w_.U8(at++, c.suit);
            w_.U8(at++, c.rank);
        }
        return *this;
    }
    Packet& Text(std::size_t at, const char* text) {
        w_.Text(at, bytes_.size() - at, text);
        return *this;
    }
    void Send() { net::DispatchPacket(opcode_, bytes_.data(), bytes_.size()); }

private:
    std::uint8_t opcode_;
    std::vector<std::uint8_t> bytes_;
    wire::FrameWriter w_;
};

inline void Meld(std::uint8_t id, std::uint8_t seat, std::initializer_list<core::Card> cards, bool atOnce) {
    Packet p(kPlay, 0x03, 12 + 2 * cards.size());
    p.U8(7, id).U8(8, seat).U8(9, atOnce ? 1 : 0).U8(10, static_cast<std::uint8_t>(cards.size())).Cards(12, cards).Send();
}

inline void Discard(std::uint8_t seat, core::Card c) { Packet(kPlay, 0x01, 11).U8(7, seat).Cards(9, {c}).Send(); }

inline void Name(std::uint8_t seat, const char* name) { Packet(kLobby, 0x03, 24).U8(7, seat).Text(8, name).Send(); }

// Builds the busy table and draws a few frames so that it is under way. The caller
// has loaded the pictures and the font.
inline void Build(int warmUpFrames = kWarmUpFrames) {
    using core::Card;
    Packet(kSignal, 0x06, 11).U8(7, 1).U8(8, 0).Send();   // set-up, seat 0
    core::Screen().CurrentState = core::kScreenTable;
    Name(0, "Ana");
    Name(1, "Ben");
    Name(2, "Cy");
    Packet(kSignal, 0x05, 10).U8(7, 1).U8(8, 1).U8(9, 1).Send();
    // The hand: 13 dealt, one drawn; then three of them grouped.
    Packet hand(kLobby, 0x00, 35);
    hand.U8(8, 13);
    for (int i = 0; i < 13; ++i) hand.U8(9 + i, 1 + i % 4).U8(22 + i, 1 + i);
    hand.Send();
    table::Model().hand.push_back(Card{5, 1});
    Packet group(kPlay, 0x05, 22);
    group.U32(8, 40).U8(12, 0).U8(13, 3).Cards(16, {{1, 1}, {2, 2}, {3, 3}}).Send();
    table::Model().hand.insert(table::Model().hand.end(), {Card{2, 1}, Card{3, 2}, Card{5, 2}});   // 14 in the row
    // Three piles of three.
    for (std::uint8_t seat = 0; seat < 3; ++seat) {
        for (std::uint8_t k = 0; k < 3; ++k) {
            Discard(seat, Card{static_cast<std::uint8_t>(1 + k), static_cast<std::uint8_t>(8 + seat)});
        }
    }
    // Six melds, two per seat, laid in place; the side seats' cards still turning.
    Meld(1, 0, {{4, 1}, {4, 2}, {4, 3}}, true);
    Meld(2, 0, {{4, 4}, {4, 5}, {4, 6}, {4, 7}}, true);
    Meld(3, 1, {{1, 11}, {2, 11}, {3, 11}}, true);
    Meld(4, 1, {{1, 12}, {2, 12}, {3, 12}}, true);
    Meld(5, 2, {{1, 13}, {2, 13}, {3, 13}}, true);
    Meld(6, 2, {{4, 11}, {4, 12}, {4, 13}}, true);
    // A card in flight to the right seat.
    Packet(kPlay, 0x00, 11).U8(7, 1).U8(8, 0).Send();
    // Notices, a fight label and the result panel.
    screens::PushNotice(1, 0, "Ben discarded the nine of clubs");
    screens::PushNotice(1, 0, "Cy is thinking");
    screens::PushNotice(0, 8, "Your turn");
    Packet(kPlay, 0x07, 8).U8(7, 2).Send();
    Packet result(kSignal, 0x08, 72);
    result.U8(7, 2).U32(8, 3);
    for (int s = 0; s < 3; ++s) result.U8(12 + 20 * s, static_cast<std::uint8_t>(4 - s));
    result.Send();
    for (int i = 0; i < warmUpFrames; ++i) {
        gfx::ResetDrawOrder();
        shell::DrawFrame();
    }
}

}  // namespace busytable
