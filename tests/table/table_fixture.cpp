/*
 * Builds the table tests' fixture and the server-side packets they feed it. SetUp pins the fake
 * clock, gives each test a fresh send capture, routes sound requests into a static list, links the
 * build's res/ into the working directory and loads fonts and catalogue, then seeds rand. Each
 * Send helper lays fields at fixed byte offsets with FrameBuilder and dispatches the frame as if
 * it had arrived. Settle draws frames until Moving finds nothing in motion, and the reading
 * helpers pick packets and cards back out of captured frames.
 */
#include "table_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "frame_builder.h"
#include "gfx/button.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "wire/packets.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"
#include "wire/frame.h"

namespace tabletest {
namespace {

namespace fs = std::filesystem;
namespace op = net::op;
namespace rx = net::rx;
using testsupport::FrameBuilder;

// Settle stops after this many frames even if something never comes to rest, so a stuck record
// fails an assertion instead of hanging the test.
constexpr int kSettleFrames = 400;   // far more than any slide of the table takes

// A function-local static, because the sound observer is a plain function and needs a store
// outside the fixture; SetUp clears it and TakeSounds drains it.
std::vector<gfx::SoundSlot>& Sounds() {
    static std::vector<gfx::SoundSlot> sounds;
    return sounds;
}
void RecordSound(gfx::SoundSlot slot) { Sounds().push_back(slot); }

// Cards take two bytes each, so with offset 12 three cards land at 12, 14 and 16.
void PutCards(FrameBuilder& b, std::size_t offset, const std::vector<Card>& cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) b.Card(offset + 2 * i, cards[i]);
}

// Revealed frames keep suits and ranks in separate columns: the card at index 2 has its suit at
// byte 10 and its rank at byte 22. Only the first 12 cards are written; any more are dropped.
FrameBuilder Run(std::uint8_t sub, std::uint8_t seat, const std::vector<Card>& cards) {
    FrameBuilder b(op::kSignal, sub, 32);
    b.U8(7, seat);
    for (std::size_t i = 0; i < cards.size() && i < 12; ++i) {
        b.U8(8 + i, cards[i].suit).U8(20 + i, cards[i].rank);
    }
    return b;
}

// Whether any table record still moves.
bool Moving() {
    // Something still moves if a card waits in the deal queue, a discard is not yet settled, or a
    // meld card has no collapse time yet or still has a rotation to apply.
    const table::TableModel& m = M();
    if (!m.dealQueue.empty()) return true;
    for (const table::Seat& s : m.seats) {
        for (const table::DiscardCard& d : s.discards) {
            if (d.settled == 0) return true;
        }
        for (const table::Meld& meld : s.melds) {
            for (const table::MeldCard& c : meld) {
                if (c.collapseAt == 0 || c.pendingRotation != 0.0f) return true;
            }
        }
    }
    return false;
}

}  // namespace

// Returns the model of whichever table is bound at the time of the call, so inside a TableScope
// the helpers act on that table.
table::TableModel& M() { return table::Model(); }

void TableTest::SetUp() {
    HeadlessSdl::SetUp();
    // A fixed start of 1,000,000 ms makes every timer in the test land on the same values on each
    // run.
    clock.SetMs(1000000);
    // A new capture per test means Sent only returns frames sent during this test.
    capture = std::make_unique<testsupport::SendCapture>();
    Sounds().clear();
    gfx::SetSoundObserver(RecordSound);
    // When the build has no res/images, assets stays false and tests using REQUIRE_ASSETS skip
    // rather than fail; an existing res in the working directory is reused rather than relinked.
    const fs::path res = fs::path(KORVANE_BUILD_DIR) / "res";
    if (fs::exists(res / "images")) {
        if (!fs::exists("res")) fs::create_directory_symlink(res, "res");
        assets = gfx::OpenFonts() && gfx::LoadCatalogue();
    }
    // A fixed seed keeps anything that uses rand the same from run to run, so pictures can be
    // compared.
    std::srand(1);
}

// The observer is detached before the capture and SDL go, so no late sound request reaches a
// cleared list.
void TableTest::TearDown() {
    gfx::SetSoundObserver(nullptr);
    capture.reset();
    HeadlessSdl::TearDown();
}

void TableTest::SeatAt(std::uint8_t seat, bool resume, bool names) {
    // The set-up frame is 11 bytes: byte 7 is 1, byte 8 the seat, byte 9 the resume flag. The
    // screen state is set afterwards so drawn frames show the table.
    FrameBuilder(op::kSignal, rx::table_set_up::kSub, 11).U8(7, 1).U8(8, seat).U8(9, resume ? 1 : 0).Dispatch();
    core::Screen().CurrentState = core::kScreenTable;
    if (names) {
        SendName(0, "Ana");
        SendName(1, "Ben");
        SendName(2, "Cy");
        FrameBuilder(op::kSignal, rx::seat_bytes::kSub, 10).U8(7, 1).U8(8, 1).U8(9, 1).Dispatch();
    }
}

void TableTest::DrawFrames(int count) {
    for (int i = 0; i < count; ++i) {
        // The draw order is reset before each frame except while input is locked, in which case
        // the previous frame's order carries over.
        if (!core::Screen().InputLock) gfx::ResetDrawOrder();
        shell::DrawFrame();
    }
}

void TableTest::Settle() {
    // Checks Moving before each frame, so an already still table draws nothing.
    for (int i = 0; i < kSettleFrames && Moving(); ++i) DrawFrames();
}

void TableTest::Press(int x, int y) { shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, x, y)); }
void TableTest::Release(int x, int y) { shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, x, y)); }
void TableTest::Motion(int x, int y) { shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEMOTION, x, y)); }
// Press and release at one point with no motion or drawn frame between them.
void TableTest::Click(int x, int y) {
    Press(x, y);
    Release(x, y);
}
void TableTest::ClickSprite(std::int32_t spriteId) {
    const ScreenPoint p = ButtonCentre(spriteId);
    Click(p.x, p.y);
}

// Takes every captured frame, so the ones of other packets are thrown away and a later Sent will
// not see them.
std::vector<Frame> TableTest::SentOf(std::uint8_t opcode, std::uint8_t subCode) {
    std::vector<Frame> out;
    for (Frame& f : Sent()) {
        if (IsPacket(f, opcode, subCode)) out.push_back(std::move(f));
    }
    return out;
}

std::vector<gfx::SoundSlot> TableTest::TakeSounds() {
    std::vector<gfx::SoundSlot> out;
    // Swapping empties the shared list and hands back what it held in one step.
    out.swap(Sounds());
    return out;
}

// ---- Packets ----------------------------------------------------------------------------------

void SendHand(std::initializer_list<Card> cards) {
    // A 35-byte frame: the count at byte 8, then 13 suit slots from byte 9 and 13 rank slots from
    // byte 22.
    FrameBuilder b(op::kLobby, rx::own_hand::kSub, 35);
    b.U8(8, static_cast<std::uint8_t>(cards.size()));
    std::size_t i = 0;
    for (const Card& c : cards) {
        b.U8(9 + i, c.suit).U8(22 + i, c.rank);
        ++i;
    }
    b.Dispatch();
}

void SendName(std::uint8_t seat, const std::string& name) {
    // The frame is one byte longer than the name, leaving a byte after it at the end.
    FrameBuilder(op::kLobby, rx::seat_name::kSub, 8 + name.size() + 1).U8(7, seat).Raw(8, name).Dispatch();
}

void SendDiscard(std::uint8_t seat, Card card) {
    FrameBuilder(op::kPlay, rx::discard::kSub, 11).U8(7, seat).Card(9, card).Dispatch();
}

void SendCardFromStock(std::uint8_t seat, std::uint8_t kind, Card card) {
    FrameBuilder(op::kPlay, rx::card_from_stock::kSub, 11).U8(7, seat).U8(8, kind).Card(9, card).Dispatch();
}

void SendMeldFromHand(std::uint8_t meldId, std::uint8_t seat, std::vector<Card> cards, bool atOnce) {
    // Length 12 + 2n: header fields at bytes 7 to 10, byte 11 unused, cards from byte 12; three
    // cards give an 18-byte frame.
    FrameBuilder b(op::kPlay, rx::meld_from_hand::kSub, 12 + 2 * cards.size());
    b.U8(7, meldId).U8(8, seat).U8(9, atOnce ? 1 : 0).U8(10, static_cast<std::uint8_t>(cards.size()));
    PutCards(b, 12, cards);
    b.Dispatch();
}

void SendMeldWithDiscard(std::uint8_t meldId, std::uint8_t seat, std::uint8_t giver, Card taken,
                         std::vector<Card> cards) {
    FrameBuilder b(op::kPlay, rx::meld_with_discard::kSub, 14 + 2 * cards.size());
    b.U8(7, meldId).U8(8, seat).U8(9, giver).Card(10, taken).U8(12, static_cast<std::uint8_t>(cards.size()));
    PutCards(b, 14, cards);
    b.Dispatch();
}

void SendLayOff(std::uint8_t meldId, std::uint8_t player, std::uint8_t owner, std::vector<Card> cards) {
    FrameBuilder b(op::kPlay, rx::lay_off::kSub, 12 + 2 * cards.size());
    b.U8(7, meldId).U8(8, player).U8(9, owner).U8(10, static_cast<std::uint8_t>(cards.size()));
    PutCards(b, 12, cards);
    b.Dispatch();
}

void SendGroup(std::int32_t groupId, std::uint8_t seat, std::vector<Card> cards) {
    FrameBuilder b(op::kPlay, rx::group::kSub, 16 + 2 * cards.size());
    // The group id is a 32-bit field at byte 8, so seat and count move to bytes 12 and 13 and
    // cards start at 16.
    b.I32(8, groupId).U8(12, seat).U8(13, static_cast<std::uint8_t>(cards.size()));
    PutCards(b, 16, cards);
    b.Dispatch();
}

void SendUngroup(std::uint8_t groupId, std::uint8_t seat) {
    FrameBuilder(op::kPlay, rx::ungroup::kSub, 9).U8(7, groupId).U8(8, seat).Dispatch();
}

void SendFight(std::uint8_t seat) { FrameBuilder(op::kPlay, rx::fight::kSub, 8).U8(7, seat).Dispatch(); }

void SendBanner(const std::string& name, std::uint8_t kind) {
    // The name is written from byte 7 and the kind sits at byte 27, leaving 20 bytes for the name.
    FrameBuilder(op::kPlay, rx::play_banner::kSub, 28).Raw(7, name).U8(27, kind).Dispatch();
}

void SendEmoji(std::uint8_t seat, std::uint8_t emoji) {
    FrameBuilder(op::kPlay, rx::emoji::kSub, 9).U8(7, seat).U8(8, emoji).Dispatch();
}

void SendRevealedCards(std::uint8_t seat, std::vector<Card> cards) {
    Run(rx::revealed_cards::kSub, seat, cards).Dispatch();
}

void SendRevealedGroup(std::uint8_t seat, std::vector<Card> cards) {
    Run(rx::revealed_group::kSub, seat, cards).Dispatch();
}

void SendReveal() { FrameBuilder(op::kSignal, rx::reveal::kSub, 7).Dispatch(); }

void SendResult(std::uint8_t winner, std::uint32_t hitsAwarded, std::initializer_list<std::uint8_t> cardsLeft,
                std::initializer_list<std::uint8_t> roles, std::initializer_list<std::uint16_t> points) {
    // Each seat has a 20-byte record from byte 12, so seats 0, 1 and 2 start at 12, 32 and 52 and
    // the third ends at 72. Each record gets its cards-left count at byte 0, the value 10 plus the
    // seat index at byte 4, 2 at byte 16 and 1 at byte 18.
    FrameBuilder b(op::kSignal, rx::round_result::kSub, 72);
    b.U8(7, winner).U32(8, hitsAwarded);
    std::size_t s = 0;
    for (std::uint8_t n : cardsLeft) {
        const std::size_t at = 12 + 20 * s;
        b.U8(at, n).U16(at + 4, static_cast<std::uint16_t>(10 + s)).U16(at + 16, 2).U16(at + 18, 1);
        ++s;
    }
    s = 0;
    for (std::uint8_t role : roles) b.U8(12 + 20 * s++ + rx::round_result::kResRole, role);
    s = 0;
    for (std::uint16_t p : points) b.U16(12 + 20 * s++ + rx::round_result::kResPoints, p);
    b.Dispatch();
}

void SendFightButton(bool show) {
    FrameBuilder(op::kLobby, rx::fight_button::kSub, 8).U8(7, show ? 1 : 0).Dispatch();
}

void SendCountdown(std::uint32_t ms) { FrameBuilder(op::kLobby, rx::round_countdown::kSub, 12).U32(8, ms).Dispatch(); }

void SendTurn(std::uint8_t seat, std::uint32_t ms, std::int32_t crown) {
    // Besides seat, time and crown, the 32-bit field at byte 28 is always set to 1.
    FrameBuilder(op::kLobby, rx::turn::kSub, 32).U8(7, seat).U32(8, ms).I32(16, crown).U32(28, 1).Dispatch();
}

// ---- Reading ------------------------------------------------------------------------------------

bool IsPacket(const Frame& f, std::uint8_t opcode, std::uint8_t subCode) {
    // Short frames carry opcode and sub-code at bytes 4 and 6, long ones at 3 and 4; anything
    // shorter than a short header never matches.
    if (f.size() < wire::kShortHeaderSize) return false;
    if (f[0] == wire::kShortMarker) return f[4] == opcode && f[6] == subCode;
    return f[0] == wire::kLongMarker && f[3] == opcode && f[4] == subCode;
}

Card CardAt(const Frame& f, std::size_t offset) {
    // A frame too short for the two bytes gives a default Card instead of reading past its end.
    if (f.size() < offset + 2) return {};
    return Card{f[offset], f[offset + 1]};
}

ScreenPoint ButtonCentre(std::int32_t spriteId) {
    auto it = gfx::Buttons().find(spriteId);
    // A missing Button records a failure but lets the test go on, with the point (0, 0).
    EXPECT_NE(it, gfx::Buttons().end()) << "sprite " << spriteId << " has no Button";
    if (it == gfx::Buttons().end()) return {};
    return {static_cast<int>(it->second.centerX), static_cast<int>(it->second.centerY)};
}

std::int32_t TableSprite(Card c) { return table::CardSprite(c, table::CardSeries::Table); }
std::int32_t HandSprite(Card c) { return table::CardSprite(c, table::CardSeries::Hand); }

}  // namespace tabletest
