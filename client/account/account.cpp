// The account, wallet and small screen and sound packets.
//
//   state           the profile and the merchant data
//   profile         F2/0A and the nickname rule, F1/0C referrer
//   merchant        F1/0D counters, F1/0E history
//   sounds          F2/0E's screen (the table plays the sounds)
//   screens         F2/0B waiting progress, F1/02 turn's screen switch
//   wallet          F4/01 and F4/02 replies
#include "account/account.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "gfx/video.h"
#include "wire/packets.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "core/screen.h"
#include "table/events.h"
#include "table/model.h"
#include "wire/frame.h"

namespace net {
namespace {

// A longer formatted text is cut to 99 characters, because snprintf always keeps the last byte for
// the terminator.
constexpr std::size_t kNoticeBufferSize = 100;   // wallet texts are formatted into this many bytes

constexpr char kNeedNickname[] = "You need to set your nick name to play.";
constexpr char kAddFailed[] = "Failed to add eCoins.";
constexpr char kAddedPlayer[] = "Added %d ecoins to user %u.";
constexpr char kAddedAgent[] = "Added %d agent ecoins to user %u.";
constexpr char kCashOutFailed[] = "Failed to cashout eCoins.";
// %0.3f takes a double, so OnCashOutReply widens the float balance before passing it.
constexpr char kCashedOut[] = "Cashed-Out %d ecoins, your balance ecoins is now %0.3f.";
constexpr char kCashOutMinimum[] = "Cashout request failed, minimum cashout-able amount is %d.";
constexpr char kCashOutRefused[] = "Request denied, you are currently playing korvane.";

// The success flag of U8 is not checked here, so callers rely on the size check made before (the
// fixed part in OnAccountProfile, Satisfies in OnHistory).
std::uint8_t ByteAt(const wire::FrameReader& f, std::size_t offset) {
    std::uint8_t v = 0;
    f.U8(offset, v);
    return v;
}

// PushOwnNotice reads this once with load(), and SetOwnNoticeSink stores it whole. While it is
// null, every notice is dropped.
std::atomic<OwnNoticeFn> g_ownNotice{nullptr};   // where the client's own notices go

// The arguments go straight to snprintf, so their types must match the format constants above: the
// int32 amount for %d, the uint32 user for %u, a double for %f.
template <typename... Args>
void PushFormattedNotice(const char* format, Args... args) {
    char text[kNoticeBufferSize];
    std::snprintf(text, sizeof text, format, args...);
    PushOwnNotice(text);
}

// This runs after every profile packet. A nickname such as "Al" (2 < 3) forces the nickname screen
// and pushes the demand again each time. A long enough nickname only moves the screen when the
// nickname screen is showing, and otherwise leaves the screen as it is.
void ApplyNicknameRule() {
    if (Account().nickname.size() < kNicknameMinLength) {
        core::ChangeScreen(core::kScreenNickname);
        PushOwnNotice(kNeedNickname);
    } else if (core::Screen().CurrentState == core::kScreenNickname) {
        // The nickname arrived while its screen was shown: back home.
        core::ChangeScreen(core::kScreenHome);
    }
}

}  // namespace

// The sink is copied once, so the pointer that was tested is the one that is called.
void PushOwnNotice(const std::string& text) {
    if (const OwnNoticeFn sink = g_ownNotice.load()) sink(text);
}

// ---- State -----------------------------------------------------------------------------

AccountProfile& Account() {
    // The profile is built on first use and lives until exit. ResetAccount assigns defaults to it
    // rather than replacing it, so references taken earlier stay valid.
    static AccountProfile profile;
    return profile;
}

MerchantData& Merchant() {
    static MerchantData data;
    return data;
}

void ResetAccount() {
    Account() = AccountProfile{};
    Merchant() = MerchantData{};
}

void SetOwnNoticeSink(OwnNoticeFn sink) { g_ownNotice = sink; }

// ---- Profile -----------------------------------------------------------------------------

void OnAccountProfile(const wire::FrameReader& f) {
    using namespace rx::account_profile;
    // The whole fixed part must be present before any field is read, so a short frame leaves the
    // profile exactly as it was.
    if (!f.Has(0, kRule.fixed)) return;
    AccountProfile& a = Account();
    f.Text(kMobile, kMobileWidth, a.mobile);
    platform::Log(platform::kLogInfo, "accprofileinfo, mobile num. %s", a.mobile.c_str());
    f.Text(kNickname, kNicknameWidth, a.nickname);
    f.I32(kUserId, a.userId);
    f.U32(kReferrerId, a.referrerId);
    f.F32(kECoins, a.eCoins);
    f.F32(kJewels, a.jewels);
    // The master-agent and free-spin flags need exactly kFlagSet, while the agent flag takes any
    // non-zero byte.
    a.masterAgentFlag = ByteAt(f, kMasterAgent) == kFlagSet;
    f.F32(kEarned, a.earned);
    f.F32(kPromoECoins, a.promoECoins);
    a.agentFlag = ByteAt(f, kAgent) != 0;
    f.F32(kAgentECoins, a.agentECoins);
    a.freeSpin = ByteAt(f, kFreeSpin) == kFlagSet;
    // The rule runs last, so it judges the nickname this packet just stored.
    ApplyNicknameRule();
}

void OnReferrer(const wire::FrameReader& f) { f.U32(rx::referrer::kUserId, Account().referrerId); }

// ---- Merchant ------------------------------------------------------------------------------

void OnServerCounters(const wire::FrameReader& f) {
    using namespace rx::server_counters;
    if (!f.Has(0, kRule.fixed)) return;
    // The counters are filled in a local and then assigned whole, so the panel never shows old and
    // new values mixed.
    ServerCounters c;
    f.U16(kPlayersOnline, c.playersOnline);
    f.U8(kBotsOnline, c.botsOnline);
    f.U16(kPlayersPlaying, c.playersPlaying);
    f.U8(kPlayersWaiting, c.playersWaiting);
    f.U16(kBotWins, c.botWins);
    f.U16(kBotLosses, c.botLosses);
    Merchant().counters = c;
}

void OnHistory(const wire::FrameReader& f) {
    using namespace rx::history;
    if (!Satisfies(kRule, f.Data(), f.Length())) return;
    // The count is a single byte, so there are at most 255 entries. Entry i starts at kEntries + i
    // * kEntrySize; for example, entry 2 starts two entry sizes past kEntries.
    const std::size_t count = ByteAt(f, kCount);
    std::vector<HistoryEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kEntries + i * kEntrySize;
        f.I32(at + kEntryFirst, entries[i].first);
        f.I32(at + kEntrySecond, entries[i].second);
        f.Text(at + kEntryText, kEntryTextWidth, entries[i].text);
    }
    // The history is replaced whole; a count of 0 empties it.
    Merchant().history = std::move(entries);
}

// ---- Sounds ----------------------------------------------------------------------

void OnSoundAndScreen(const wire::FrameReader& f) {
    using namespace rx::sound_and_screen;
    std::uint8_t mode = 0;
    if (!f.U8(kMode, mode)) return;
    // The table's sound plays whatever the mode is. Only kWinThenNickname also switches the
    // screen.
    table::OnResultSound(f);
    if (mode == kWinThenNickname) core::ChangeScreen(core::kScreenNickname);
}

// ---- Screens ------------------------------------------------------------------------------------

void OnWaitingProgress(const wire::FrameReader& f) {
    using namespace rx::waiting_progress;
    std::uint8_t count = 0;
    // Without the count byte, neither the count nor the bar changes.
    if (!f.U8(kCount, count)) return;
    constexpr double kW = gfx::kWindowWidth;
    const std::int32_t k = count;
    core::ScreenState& s = core::Screen();
    s.WaitingCount = k;
    // The bar jumps to k thirds and grows towards the next third; the last report fills it.
    const std::int32_t next = k < kFull ? k + 1 : k;
    // Suppose kFull is 3 and the window is 1280 wide. A count of 1 sets the width to 426 and the
    // target to 853, and a count of 3 sets both to 1280. The width is truncated to whole pixels
    // before it becomes a float.
    s.WaitingBarTarget = static_cast<std::int32_t>(static_cast<double>(next) / kFull * kW);
    s.WaitingBarWidth = static_cast<float>(static_cast<std::int32_t>(static_cast<double>(k) / kFull * kW));
}

void OnTurn(const wire::FrameReader& f) {
    using namespace rx::turn;
    std::uint32_t stay = 0;
    std::uint8_t phase = 0;
    // Both fields must read, or nothing happens, not even the table's turn update.
    if (!f.U32(kStay, stay) || !f.U8(kPhase, phase)) return;
    table::OnTurn(f);
    // The table's turn fields are already applied at this point. kStayValue keeps the current
    // screen.
    if (stay == kStayValue) return;
    if ((phase >= kPhasePlayFirst && phase <= kPhasePlayLast) || phase == kPhasePlayLate) {
        core::ChangeScreen(core::kScreenTable);
    } else if (phase == kPhaseOverA || phase == kPhaseOverB) {
        // The table is cleared before the switch, so the home screen does not follow a round still
        // held in the model.
        table::ResetTable();
        core::ChangeScreen(core::kScreenHome);
    }
}

// ---- Wallet -------------------------------------------------------------------------------------

void OnAddECoinsReply(const wire::FrameReader& f) {
    using namespace rx::add_ecoins_reply;
    std::int32_t amount = 0;
    std::uint32_t user = 0;
    float agentBalance = 0.0f;
    std::uint8_t target = 0, result = 0;
    // All five fields must read; if any is missing, both the notice and the balance are left
    // untouched.
    if (!f.I32(kAmount, amount) || !f.F32(kAgentBalance, agentBalance) || !f.U8(kTarget, target) ||
        !f.U8(kResult, result) || !f.U32(kUserId, user)) {
        return;
    }
    if (result == kFailed) {
        PushOwnNotice(kAddFailed);
    } else if (result == kDone && target == kTargetPlayer) {
        PushFormattedNotice(kAddedPlayer, amount, user);
        // Only the player target stores the reply's agent balance. The agent target just reports,
        // and any other result or target shows nothing.
        Account().agentECoins = agentBalance;
    } else if (result == kDone && target == kTargetAgent) {
        PushFormattedNotice(kAddedAgent, amount, user);
    }
}

void OnCashOutReply(const wire::FrameReader& f) {
    using namespace rx::cash_out_reply;
    std::int32_t amount = 0, minimum = 0;
    float balance = 0.0f;
    std::uint8_t quiet = 0, result = 0;
    if (!f.U8(kQuiet, quiet) || !f.I32(kAmount, amount) || !f.F32(kBalance, balance) || !f.I32(kMinimum, minimum) ||
        !f.U8(kResult, result)) {
        return;
    }
    // The refusal shows whatever the quiet byte says; the others only when it is 0.
    if (result == kRefusedPlaying) {
        PushOwnNotice(kCashOutRefused);
        return;
    }
    // A non-zero quiet byte silences the failed, done and below-minimum replies.
    if (quiet != 0) return;
    switch (result) {
        case kFailed: PushOwnNotice(kCashOutFailed); break;
        // The float balance is widened explicitly to match %0.3f.
        case kDone: PushFormattedNotice(kCashedOut, amount, static_cast<double>(balance)); break;
        case kBelowMinimum: PushFormattedNotice(kCashOutMinimum, minimum); break;
        default: break;
    }
}

}  // namespace net
