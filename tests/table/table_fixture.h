// The table tests' common ground: a headless client on the table screen with the
// build's real pictures and font, its sends caught, frames drawn as the main loop
// draws them, input pushed through the main loop's event path, and the table
// packets built as the server sends them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "generated_res.h"
#include "gfx/sound.h"
#include "sdl_fixture.h"
#include "send_capture.h"
#include "table/card.h"
#include "table/model.h"

namespace tabletest {

using Frame = std::vector<std::uint8_t>;
using core::Card;

class TableTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the table up for a seat (F2/06 with its reset flag), shows the table
    // screen and names the three seats "Ana", "Ben", "Cy" unless names is false.
    void SeatAt(std::uint8_t seat, bool resume = false, bool names = true);

    // Frames as the main loop draws them once start-up is done.
    void DrawFrames(int count = 1);
    // Draws frames until nothing moves on the table (bounded).
    void Settle();

    // Synthetic input through shell::HandleEvent.
    void Press(int x, int y);
    void Release(int x, int y);
    void Motion(int x, int y);
    void Click(int x, int y);
    void ClickSprite(std::int32_t spriteId);

    // Every frame sent since the last call, and only the ones of one packet.
    std::vector<Frame> Sent() { return capture->Take(); }
    std::vector<Frame> SentOf(std::uint8_t opcode, std::uint8_t subCode);

    // Sounds asked for since the last call.
    std::vector<gfx::SoundSlot> TakeSounds();

    bool assets = false;   // the build's res/ was loaded; tests that draw skip without it
    std::unique_ptr<testsupport::SendCapture> capture;
};

#define REQUIRE_ASSETS() REQUIRE_GENERATED_RES(assets)

// ---- Table packets, as the server sends them -------------------------------------------
void SendHand(std::initializer_list<Card> cards);                                        // F1/00
void SendName(std::uint8_t seat, const std::string& name);                               // F1/03
void SendDiscard(std::uint8_t seat, Card card);                                          // F3/01
void SendCardFromStock(std::uint8_t seat, std::uint8_t kind, Card card);                 // F3/00
void SendMeldFromHand(std::uint8_t meldId, std::uint8_t seat, std::vector<Card> cards,
                      bool atOnce = false);                                             // F3/03
void SendMeldWithDiscard(std::uint8_t meldId, std::uint8_t seat, std::uint8_t giver, Card taken,
                         std::vector<Card> cards);                                      // F3/02
void SendLayOff(std::uint8_t meldId, std::uint8_t player, std::uint8_t owner, std::vector<Card> cards);  // F3/04
void SendGroup(std::int32_t groupId, std::uint8_t seat, std::vector<Card> cards);        // F3/05
void SendUngroup(std::uint8_t groupId, std::uint8_t seat);                               // F3/06
void SendFight(std::uint8_t seat);                                                       // F3/07
void SendBanner(const std::string& name, std::uint8_t kind);                             // F3/0B
void SendEmoji(std::uint8_t seat, std::uint8_t emoji);                                   // F3/0A
void SendRevealedCards(std::uint8_t seat, std::vector<Card> cards);                      // F2/02
void SendRevealedGroup(std::uint8_t seat, std::vector<Card> cards);                      // F2/03
void SendReveal();                                                                       // F2/0C
// F2/08; roles and points (bytes 1 and 2..3 of each seat's record) stay 0 unless given.
void SendResult(std::uint8_t winner, std::uint32_t hitsAwarded, std::initializer_list<std::uint8_t> cardsLeft,
                std::initializer_list<std::uint8_t> roles = {}, std::initializer_list<std::uint16_t> points = {});
void SendFightButton(bool show);                                                         // F1/08
void SendCountdown(std::uint32_t ms);                                                    // F1/07
void SendTurn(std::uint8_t seat, std::uint32_t ms, std::int32_t crown = 0);              // F1/02 (stays on the table)

// ---- Reading ------------------------------------------------------------------------------
bool IsPacket(const Frame& f, std::uint8_t opcode, std::uint8_t subCode);
Card CardAt(const Frame& f, std::size_t offset);

// The centre of a sprite's Button (it must exist: draw a frame first).
struct ScreenPoint {
    int x = 0;
    int y = 0;
};
ScreenPoint ButtonCentre(std::int32_t spriteId);

// Sprites of a card in the two series.
std::int32_t TableSprite(Card c);
std::int32_t HandSprite(Card c);

table::TableModel& M();

}  // namespace tabletest
