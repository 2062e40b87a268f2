// Builders of the table frames the server sends (layouts in wire/packets.h, rx::).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/cards.h"
#include "game/engine.h"
#include "game/scoring.h"

namespace game::frames {

using Frame = std::vector<std::uint8_t>;

Frame OwnHand(std::span<const Card> loose);                       // F1/00: the first 13 loose cards
Frame Stock(int count);                                           // F1/01
// crown: the seat that won the table's last round, or rx::turn::kNoCrown before any win.
Frame Turn(int seat, std::uint32_t ms, int crown, std::uint32_t hits, bool stay);   // F1/02
Frame GoHome(int crown, std::uint32_t hits);                      // F1/02 with the home phase
Frame Name(int seat, const std::string& name);                    // F1/03
Frame Balance(int seat, std::int64_t balance);                    // F1/04, clamped to u32
Frame Plate(int seat, int cards);                                 // F1/05
Frame Countdown(std::uint32_t ms);                                // F1/07
Frame FightButton(bool show);                                     // F1/08
Frame Notice(const std::string& text);                            // F2/00, top row
Frame RevealedCards(int seat, std::span<const Card> cards);       // F2/02: at most 12
Frame RevealedGroup(int seat, std::span<const Card> cards);       // F2/03: at most 12
Frame Sound(std::uint8_t which);                                  // F2/04
Frame SeatBytes(const std::uint8_t status[3]);                    // F2/05
Frame SetUp(bool reset, int ownSeat, bool resume, std::uint8_t currency);   // F2/06
// F2/08: the settlement, with each seat's points and its part in how the round ended.
Frame Result(const Settlement& s, const RoundState& round, std::uint32_t hitsAwarded);
Frame Reveal();                                                   // F2/0C
Frame FromStock(int seat, std::uint8_t kind, Card card);          // F3/00: card suit 0 = hidden
Frame Discard(int seat, Card card);                               // F3/01
Frame MeldTaken(std::uint8_t id, int seat, int giver, Card taken, std::span<const Card> cards);  // F3/02
Frame Meld(std::uint8_t id, int seat, bool atOnce, std::span<const Card> cards);                // F3/03
Frame LayOff(std::uint8_t id, int player, int owner, std::span<const Card> cards);              // F3/04
Frame Group(std::int32_t id, int seat, std::span<const Card> cards);                            // F3/05
Frame Ungroup(std::int32_t id, int seat);                                                       // F3/06
Frame Fight(int seat);                                            // F3/07
Frame FightAnswer(int seat);                                      // F3/08
Frame Emoji(int seat, std::uint8_t index);                        // F3/0A
Frame Banner(const std::string& name, std::uint8_t kind);         // F3/0B

}  // namespace game::frames
