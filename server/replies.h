// Builders of every frame the server sends, laid out as the client's packet
// catalogue (wire/packets.h, namespace net::rx) reads them: the offsets come
// from that one header, so the two sides cannot drift apart. Every byte a builder
// does not set is 0; texts are cut to their field (or to kMaxNoticeText) with the
// terminator kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "account_store.h"

namespace server {

using Frame = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxNoticeText = 200;   // longer notices are cut

// Notice styles (how long the client shows a notice, and where).
inline constexpr std::uint8_t kNoticeKind = 0;
inline constexpr std::uint8_t kStyleShort = 8;       // 5 s, top row: replies to a request
inline constexpr std::uint8_t kStyleLong = 2;        // 10 s, large, centre: codes the player must read

struct TableTypeName {
    std::uint8_t key = 0;
    std::string name;
    std::int64_t entry = 0;   // eCoins a player needs to sit down
    std::int64_t stake = 0;   // eCoins of one stake
};

struct Counters {
    std::uint16_t playersOnline = 0;
    std::uint8_t botsOnline = 0;
    std::uint16_t playersPlaying = 0;
    std::uint8_t playersWaiting = 0;
    std::uint16_t botWins = 0;
    std::uint16_t botLosses = 0;
};

// How long a wait is, for a notice: "40 s", "3 min", "2 h" (rounded up).
std::string WaitText(std::uint64_t ms);

// ---- F1 --------------------------------------------------------------------------------
Frame BuildSeatName(std::uint8_t seat, std::string_view name);                // F1/03
Frame BuildSeatBalance(std::uint8_t seat, std::uint32_t balance);             // F1/04
Frame BuildCodePrompt();                                                      // F1/09
Frame BuildTableTypeNames(const std::vector<TableTypeName>& types);           // F1/0A
Frame BuildGoHome();                                                          // F1/0B
Frame BuildReferrer(std::uint32_t userId);                                    // F1/0C
Frame BuildServerCounters(const Counters& c);                                 // F1/0D
Frame BuildHistory(const std::vector<TransferLine>& lines);                   // F1/0E

// ---- F2 --------------------------------------------------------------------------------
Frame BuildNotice(std::uint8_t style, std::string_view text);                 // F2/00
Frame BuildTableSetUp(std::uint8_t reset, std::uint8_t ownSeat, std::uint8_t resume,
                      std::uint8_t currency);                                 // F2/06
Frame BuildTokenAssignment(std::string_view token);                           // F2/07 set (mode 1)
Frame BuildTokenClear();                                                      // F2/07 mode 0
Frame BuildLoginResult(std::uint8_t result, float eCoins, float jewels);     // F2/09
Frame BuildProfile(const Account& a, bool freeSpin);                          // F2/0A
Frame BuildWaitingProgress(std::uint8_t count);                               // F2/0B
Frame BuildSpinResult(std::uint8_t mode, std::uint8_t offset, std::uint32_t cost);   // F2/0D

// ---- F3 --------------------------------------------------------------------------------
Frame BuildEmoji(std::uint8_t seat, std::uint8_t index);                      // F3/0A

// ---- F4 (long frames) ------------------------------------------------------------------
Frame BuildAddECoinsReply(std::uint8_t result, std::uint8_t target, std::int32_t amount, float agentBalance,
                          std::uint32_t userId);                              // F4/01
Frame BuildCashOutReply(std::uint8_t result, std::int32_t amount, float balance,
                        std::int32_t minimum);                                // F4/02

}  // namespace server
