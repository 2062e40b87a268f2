/*
 * Builds the byte frames of the server's replies to clients: each Build function sizes a frame,
 * writes its fields at the offsets the wire headers name, and returns the buffer. Builder pairs
 * the buffer with a FrameWriter aimed at it. Short takes the caller's opcode, while Long always
 * uses the wallet opcode. Texts pass through Builder::Text, which cuts them to their field, and
 * WithTrailingText sizes frames that end in a text. WaitText renders a duration as seconds,
 * minutes or hours.
 */
#include "replies.h"

#include <algorithm>
#include <cstdio>

#include "wire/packets.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr std::uint8_t kTokenModeSet = 1;

struct Builder {
    // Must stay declared before w: members are built in declaration order, and w is constructed
    // from bytes.data(), so the buffer has to exist first.
    Frame bytes;
    wire::FrameWriter w;
    Builder(wire::FrameKind kind, std::uint8_t opcode, std::uint8_t sub, std::size_t length)
        : bytes(length), w(kind, opcode, sub, bytes.data(), bytes.size()) {}
    void Text(std::size_t offset, std::size_t width, std::string_view text) {
        // Keeps at most width - 1 characters so the terminating NUL still fits, and width 0 writes
        // an empty text. The copy also gives FrameWriter::Text a NUL-terminated string, which a
        // string_view need not be.
        const std::string copy(text.substr(0, width > 0 ? width - 1 : 0));
        w.Text(offset, width, copy.c_str());
    }
};

Builder Short(std::uint8_t opcode, std::uint8_t sub, std::size_t length) {
    return Builder(wire::FrameKind::Short, opcode, sub, length);
}
// Every Long frame carries op::kWallet; only its sub-code varies.
Builder Long(std::uint8_t sub, std::size_t length) { return Builder(wire::FrameKind::Long, op::kWallet, sub, length); }

// A frame whose last field is a NUL-terminated text running to the frame's end.
Frame WithTrailingText(std::uint8_t opcode, std::uint8_t sub, std::size_t textAt, std::string_view text,
                       std::size_t maxText) {
    // The frame is sized to the text after cutting it to maxText. With textAt 4 and "hi", the
    // frame is 7 bytes and its last field is 3 wide: two characters and the NUL. The caller sets
    // any fields before textAt on the returned frame.
    const std::string_view cut = text.substr(0, std::min(text.size(), maxText));
    Builder b = Short(opcode, sub, textAt + cut.size() + 1);
    b.Text(textAt, cut.size() + 1, cut);
    return std::move(b.bytes);
}

}  // namespace

std::string WaitText(std::uint64_t ms) {
    constexpr std::uint64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;
    char text[32];
    // Rounded up to whole seconds first: 59.5 s is "1 min", as is 60 s.
    const std::uint64_t rounded = std::max<std::uint64_t>(1, (ms + kSecond - 1) / kSecond) * kSecond;
    // Each unit rounds up again. 0 ms gives "1 s" through the max above, and 61 s gives "2 min".
    // 7141 s, just under two hours, gives "120 min", since hours are used only from two hours on.
    const auto up = [rounded](std::uint64_t unit) { return static_cast<unsigned long long>((rounded + unit - 1) / unit); };
    if (rounded < kMinute) std::snprintf(text, sizeof text, "%llu s", up(kSecond));
    else if (rounded < 2 * kHour) std::snprintf(text, sizeof text, "%llu min", up(kMinute));
    else std::snprintf(text, sizeof text, "%llu h", up(kHour));
    return text;
}

// ---- F1 ------------------------------------------------------------------------------------
Frame BuildSeatName(std::uint8_t seat, std::string_view name) {
    Frame f = WithTrailingText(op::kLobby, rx::seat_name::kSub, rx::seat_name::kName, name, kMaxNoticeText);
    // WithTrailingText places only the name, so the seat byte is written on the finished frame.
    f[rx::seat_name::kSeat] = seat;
    return f;
}

Frame BuildSeatBalance(std::uint8_t seat, std::uint32_t balance) {
    using namespace rx::seat_balance;
    Builder b = Short(op::kLobby, kSub, kRule.fixed);
    b.w.U8(kSeat, seat);
    b.w.U32(kBalance, balance);
    return std::move(b.bytes);
}

Frame BuildCodePrompt() {
    using namespace rx::code_prompt;
    Builder b = Short(op::kLobby, kSub, kRule.fixed);
    b.w.U8(kShow, kShowValue);
    return std::move(b.bytes);
}

Frame BuildTableTypeNames(const std::vector<TableTypeName>& types) {
    using namespace rx::table_type_names;
    // The names, then each type's prices (a client that reads names only stops before them).
    Builder b = Short(op::kLobby, kSub, PricesAt(types.size()) + kPriceSize * types.size());
    b.w.U8(kCount, static_cast<std::uint8_t>(types.size()));
    // Prices are clamped into an unsigned 32-bit field: a negative price goes out as 0, and
    // anything above 4294967295 goes out as that maximum.
    const auto u32 = [](std::int64_t v) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFll)); };
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::size_t at = kEntries + i * kEntrySize;
        b.w.U8(at + kEntryKey, types[i].key);
        b.Text(at + kEntryName, kEntryNameWidth, types[i].name);
        // Price slots start after all name entries, so entry i's prices sit at PricesAt(n) + i *
        // kPriceSize, not beside its name.
        const std::size_t price = PricesAt(types.size()) + i * kPriceSize;
        b.w.U32(price + kPriceEntry, u32(types[i].entry));
        b.w.U32(price + kPriceStake, u32(types[i].stake));
    }
    return std::move(b.bytes);
}

Frame BuildGoHome() {
    using namespace rx::go_home;
    Builder b = Short(op::kLobby, kSub, kRule.fixed);
    b.w.U8(kShow, kShowValue);
    return std::move(b.bytes);
}

Frame BuildReferrer(std::uint32_t userId) {
    using namespace rx::referrer;
    Builder b = Short(op::kLobby, kSub, kRule.fixed);
    b.w.U32(kUserId, userId);
    return std::move(b.bytes);
}

Frame BuildServerCounters(const Counters& c) {
    using namespace rx::server_counters;
    Builder b = Short(op::kLobby, kSub, kRule.fixed);
    b.w.U16(kPlayersOnline, c.playersOnline);
    // Bots online and players waiting take one byte on the wire, the other counts two.
    b.w.U8(kBotsOnline, c.botsOnline);
    b.w.U16(kPlayersPlaying, c.playersPlaying);
    b.w.U8(kPlayersWaiting, c.playersWaiting);
    b.w.U16(kBotWins, c.botWins);
    b.w.U16(kBotLosses, c.botLosses);
    return std::move(b.bytes);
}

Frame BuildHistory(const std::vector<TransferLine>& lines) {
    using namespace rx::history;
    Builder b = Short(op::kLobby, kSub, kEntries + kEntrySize * lines.size());
    b.w.U8(kCount, static_cast<std::uint8_t>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t at = kEntries + i * kEntrySize;
        // Both numbers are narrowed to signed 32 bits, and the kind is cut to kEntryTextWidth - 1
        // characters.
        b.w.I32(at + kEntryFirst, static_cast<std::int32_t>(lines[i].otherUserId));
        b.w.I32(at + kEntrySecond, static_cast<std::int32_t>(lines[i].amount));
        b.Text(at + kEntryText, kEntryTextWidth, lines[i].kind);
    }
    return std::move(b.bytes);
}

// ---- F2 ------------------------------------------------------------------------------------
Frame BuildNotice(std::uint8_t style, std::string_view text) {
    Frame f = WithTrailingText(op::kSignal, rx::notice::kSub, rx::notice::kText, text, kMaxNoticeText);
    // Kind and style are set on the finished frame, ahead of the trailing text.
    f[rx::notice::kKind] = kNoticeKind;
    f[rx::notice::kStyle] = style;
    return f;
}

Frame BuildTableSetUp(std::uint8_t reset, std::uint8_t ownSeat, std::uint8_t resume, std::uint8_t currency) {
    using namespace rx::table_set_up;
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    b.w.U8(kResetFlag, reset);
    b.w.U8(kOwnSeat, ownSeat);
    b.w.U8(kResume, resume);
    b.w.U8(kCurrency, currency);
    return std::move(b.bytes);
}

Frame BuildTokenAssignment(std::string_view token) {
    using namespace rx::token_assignment;
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    // The set mode travels with the token; BuildTokenClear uses the same layout with kModeClear
    // and writes no token.
    b.w.U8(kMode, kTokenModeSet);
    b.Text(kToken, kTokenWidth, token);
    return std::move(b.bytes);
}

Frame BuildTokenClear() {
    using namespace rx::token_assignment;
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    b.w.U8(kMode, kModeClear);
    return std::move(b.bytes);
}

Frame BuildLoginResult(std::uint8_t result, float eCoins, float jewels) {
    using namespace rx::login_result;
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    b.w.U8(kResult, result);
    b.w.F32(kECoins, eCoins);
    b.w.F32(kJewels, jewels);
    return std::move(b.bytes);
}

Frame BuildProfile(const Account& a, bool freeSpin) {
    using namespace rx::account_profile;
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    b.Text(kMobile, kMobileWidth, a.mobile);
    b.Text(kNickname, kNicknameWidth, a.nickname);
    b.w.I32(kUserId, static_cast<std::int32_t>(a.userId));
    b.w.U32(kReferrerId, static_cast<std::uint32_t>(a.referrerId));
    // Balances go out as 32-bit floats whatever the account stores.
    b.w.F32(kECoins, static_cast<float>(a.eCoins));
    b.w.F32(kJewels, static_cast<float>(a.jewels));
    b.w.U8(kMasterAgent, a.masterAgent ? kFlagSet : 0);
    b.w.F32(kEarned, static_cast<float>(a.earned));
    b.w.F32(kPromoECoins, static_cast<float>(a.promoECoins));
    // Master agents get the agent flag too, so a client reading only kAgent counts both.
    b.w.U8(kAgent, a.agent || a.masterAgent ? kFlagSet : 0);
    b.w.F32(kAgentECoins, static_cast<float>(a.agentECoins));
    b.w.U8(kFreeSpin, freeSpin ? kFlagSet : 0);
    return std::move(b.bytes);
}

Frame BuildWaitingProgress(std::uint8_t count) {
    using namespace rx::waiting_progress;
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    b.w.U8(kCount, count);
    return std::move(b.bytes);
}

Frame BuildSpinResult(std::uint8_t mode, std::uint8_t offset, std::uint32_t cost) {
    using namespace rx::spin_result;
    // The client hands byte 8 to the wheel as its mode and byte 7 as its offset.
    Builder b = Short(op::kSignal, kSub, kRule.fixed);
    // The parameters are swapped against the field order: offset goes in kFirst and mode in
    // kSecond.
    b.w.U8(kFirst, offset);
    b.w.U8(kSecond, mode);
    b.w.U32(kValue, cost);
    return std::move(b.bytes);
}

// ---- F3 ------------------------------------------------------------------------------------
Frame BuildEmoji(std::uint8_t seat, std::uint8_t index) {
    using namespace rx::emoji;
    Builder b = Short(op::kPlay, kSub, kRule.fixed);
    b.w.U8(kSeat, seat);
    b.w.U8(kIndex, index);
    return std::move(b.bytes);
}

// ---- F4 ------------------------------------------------------------------------------------
Frame BuildAddECoinsReply(std::uint8_t result, std::uint8_t target, std::int32_t amount, float agentBalance,
                          std::uint32_t userId) {
    using namespace rx::add_ecoins_reply;
    // The writer places each field at its named offset, so the order of these writes does not
    // shape the frame.
    Builder b = Long(kSub, kRule.fixed);
    b.w.I32(kAmount, amount);
    b.w.F32(kAgentBalance, agentBalance);
    b.w.U8(kTarget, target);
    b.w.U8(kResult, result);
    b.w.U32(kUserId, userId);
    return std::move(b.bytes);
}

Frame BuildCashOutReply(std::uint8_t result, std::int32_t amount, float balance, std::int32_t minimum) {
    using namespace rx::cash_out_reply;
    Builder b = Long(kSub, kRule.fixed);
    b.w.I32(kAmount, amount);
    b.w.F32(kBalance, balance);
    b.w.I32(kMinimum, minimum);
    b.w.U8(kResult, result);
    return std::move(b.bytes);
}

}  // namespace server
