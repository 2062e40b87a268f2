// The table packets as the practice server speaks them: opcodes, sub-codes, frame
// lengths and field offsets, server -> client (out::) and client -> server (in::).
// Offsets count from the frame's first byte (the 0xC1 marker), so a short frame's
// payload starts at byte 7. A card is two bytes, suit then rank; a run of 12
// cards is 12 suit bytes and then the 12 matching rank bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace game::packets {

inline constexpr std::uint8_t kLobby = 0xF1;    // account, lobby and table state
inline constexpr std::uint8_t kSignal = 0xF2;   // notices and table signals
inline constexpr std::uint8_t kPlay = 0xF3;     // table plays

// ---- Server -> client --------------------------------------------------------------------
namespace out {
// F1
inline constexpr std::uint8_t kOwnHand = 0x00;      // [8] n (<= 13), [9..21] suits, [22..34] ranks
inline constexpr std::size_t kOwnHandLen = 35, kOwnHandCount = 8, kOwnHandSuits = 9, kOwnHandRanks = 22;
inline constexpr std::size_t kOwnHandMax = 13;
inline constexpr std::uint8_t kStock = 0x01;        // [7] cards left
inline constexpr std::size_t kStockLen = 8;
inline constexpr std::uint8_t kTurn = 0x02;         // [7] seat, [8] u32 ms, [12] phase, [16] i32 crown, [24] u32 hits, [28] u32 stay
inline constexpr std::size_t kTurnLen = 32, kTurnSeat = 7, kTurnMsAt = 8, kTurnPhase = 12, kTurnCrown = 16,
                             kTurnHits = 24, kTurnStay = 28;
inline constexpr std::uint8_t kPhaseTable = 1;      // shows the card table
inline constexpr std::uint8_t kPhaseHome = 8;       // clears the table and shows the home screen
inline constexpr std::uint32_t kStay = 1;           // no screen change
inline constexpr std::uint8_t kName = 0x03;         // [7] seat, [8..] name
inline constexpr std::size_t kNameAt = 8, kNameMax = 20;
inline constexpr std::uint8_t kBalance = 0x04;      // [7] seat, [8] u32
inline constexpr std::size_t kBalanceLen = 12;
inline constexpr std::uint8_t kPlate = 0x05;        // [7] seat, [8] cards held
inline constexpr std::size_t kPlateLen = 9;
inline constexpr std::uint8_t kCountdown = 0x07;    // [8] u32 ms
inline constexpr std::size_t kCountdownLen = 12, kCountdownMs = 8;
inline constexpr std::uint8_t kFightButton = 0x08;  // [7] non-zero = show
inline constexpr std::size_t kFightButtonLen = 8;
// F2
inline constexpr std::uint8_t kNotice = 0x00;       // [7] kind, [8] style, [9..] text
inline constexpr std::size_t kNoticeText = 9;
inline constexpr std::uint8_t kNoticeStyleTop = 8;
inline constexpr std::uint8_t kRevealedCards = 0x02;  // [7] seat, [8..31] 12-card run
inline constexpr std::uint8_t kRevealedGroup = 0x03;  // [7] seat, [8..31] 12-card run
inline constexpr std::size_t kRevealLen = 32, kRevealSuits = 8, kRevealRanks = 20, kRevealRun = 12;
inline constexpr std::uint8_t kSound = 0x04;          // [7] 1 = win, 4 = lost
inline constexpr std::size_t kSoundLen = 8;
inline constexpr std::uint8_t kSoundWin = 1, kSoundLost = 4;
inline constexpr std::uint8_t kSeatBytes = 0x05;      // [7..9] one status byte per seat, 0 = grey
inline constexpr std::size_t kSeatBytesLen = 10;
inline constexpr std::uint8_t kSetUp = 0x06;          // [7] reset, [8] own seat, [9] resume, [10] currency
inline constexpr std::size_t kSetUpLen = 11;
inline constexpr std::uint8_t kResult = 0x08;         // [7] winner, [8] u32 hits, [12..71] 3 x 20-byte records
inline constexpr std::size_t kResultLen = 72, kResultWinner = 7, kResultHits = 8, kResultSeats = 12,
                             kResultSeatSize = 20;
// Within a record: [0] cards, then u16 base, quadra, royal, ace, king, joker, fight, burned from 4.
inline constexpr std::size_t kResCards = 0, kResBase = 4, kResQuadra = 6, kResRoyal = 8, kResAce = 10,
                             kResKing = 12, kResJoker = 14, kResFight = 16, kResBurned = 18;
inline constexpr std::uint8_t kReveal = 0x0C;
inline constexpr std::size_t kRevealAllLen = 7;
// F3
inline constexpr std::uint8_t kFromStock = 0x00;    // [7] seat, [8] kind, [9..10] card
inline constexpr std::size_t kFromStockLen = 11;
inline constexpr std::uint8_t kDealKind = 1, kDrawKind = 0;
inline constexpr std::uint8_t kDiscard = 0x01;      // [7] seat, [8] tag, [9..10] card
inline constexpr std::size_t kDiscardLen = 11;
inline constexpr std::uint8_t kMeldTaken = 0x02;    // [7] id, [8] seat, [9] giver, [10..11] card, [12] n, [14..]
inline constexpr std::size_t kMeldTakenCards = 14;
inline constexpr std::uint8_t kMeld = 0x03;         // [7] id, [8] seat, [9] at once, [10] n, [12..]
inline constexpr std::size_t kMeldCards = 12;
inline constexpr std::uint8_t kLayOff = 0x04;       // [7] id, [8] player, [9] owner, [10] n, [12..]
inline constexpr std::size_t kLayOffCards = 12;
inline constexpr std::uint8_t kGroup = 0x05;        // [8] i32 id, [12] seat, [13] n, [16..]
inline constexpr std::size_t kGroupCards = 16;
inline constexpr std::uint8_t kUngroup = 0x06;      // [7] id, [8] seat
inline constexpr std::size_t kUngroupLen = 9;
inline constexpr std::uint8_t kFight = 0x07;        // [7] seat
inline constexpr std::size_t kFightLen = 8;
inline constexpr std::uint8_t kFightAnswer = 0x08;  // [7] seat, [8] 1
inline constexpr std::size_t kFightAnswerLen = 9;
inline constexpr std::uint8_t kEmoji = 0x0A;        // [7] seat, [8] index
inline constexpr std::size_t kEmojiLen = 9;
inline constexpr std::uint8_t kBanner = 0x0B;       // [7..26] name, [27] kind
inline constexpr std::size_t kBannerLen = 28, kBannerName = 7, kBannerNameWidth = 20, kBannerKind = 27;
inline constexpr std::uint8_t kBannerHit = 1, kBannerSagasa = 2, kBannerBlocked = 3;
}  // namespace out

// ---- Client -> server --------------------------------------------------------------------
namespace in {
inline constexpr std::uint8_t kMoveCard = 0x00;     // F2/00: [8..9] dragged, [10..11] target
inline constexpr std::size_t kMoveLen = 12, kMoveDragged = 8, kMoveTarget = 10;
inline constexpr std::uint8_t kDealDone = 0x03;     // F2/03
inline constexpr std::uint8_t kResumeAck = 0x06;    // F2/06
inline constexpr std::uint8_t kDraw = 0x00;         // F3/00
inline constexpr std::uint8_t kDiscard = 0x01;      // F3/01: [7..8] card
inline constexpr std::size_t kDiscardLen = 9, kDiscardCard = 7;
inline constexpr std::uint8_t kTake = 0x02;         // F3/02: [7] giver, [8..9] card, [10] n, [12..]
inline constexpr std::size_t kTakeGiver = 7, kTakeCard = 8, kTakeCount = 10, kTakeCards = 12;
inline constexpr std::uint8_t kMeld = 0x03;         // F3/03: [7] n, [8..]
inline constexpr std::size_t kMeldCount = 7, kMeldCards = 8;
inline constexpr std::uint8_t kLayOff = 0x04;       // F3/04: [7] owner, [8] id, [9] n, [10..]
inline constexpr std::size_t kLayOffOwner = 7, kLayOffId = 8, kLayOffCount = 9, kLayOffCards = 10;
inline constexpr std::uint8_t kGroup = 0x05;        // F3/05: [7] n, [8..]
inline constexpr std::size_t kGroupCount = 7, kGroupCards = 8;
inline constexpr std::uint8_t kUngroup = 0x06;      // F3/06: [8..11] u32 id
inline constexpr std::size_t kUngroupId = 8;
inline constexpr std::uint8_t kFight = 0x07;        // F3/07
inline constexpr std::uint8_t kFightSecond = 0x08;  // F3/08: [7] 1
inline constexpr std::uint8_t kEmoji = 0x09;        // F3/09: [7] index
inline constexpr std::size_t kEmojiIndex = 7;
inline constexpr std::uint8_t kEmojiCount = 7;      // indexes 0..6
}  // namespace in

}  // namespace game::packets
