// The account profile, the nickname rule, merchant data, notices, waiting progress,
// the turn's screen switch and the wallet replies.
#include <limits>

#include "frame_builder.h"
#include "gfx/sound.h"
#include "gfx/video.h"
#include "handler_fixture.h"
#include "account/account.h"
#include "wire/packets.h"
#include "screens/notices.h"
#include "shell/screen_state.h"
#include "table/model.h"

namespace {

using handlertest::HandlerTest;
using testsupport::FrameBuilder;
namespace op = net::op;
namespace rx = net::rx;

// Each test reads the notice list through this after dispatching a frame, so it shows what the
// handler queued and in what order.
const std::vector<screens::Notice>& Queue() { return screens::Notices().notices; }

// Starts a signal frame of 157 bytes, ending just after the one-byte field at 156, with the
// nickname at its field. Callers chain more fields onto the copy it returns and then dispatch it.
FrameBuilder Profile(const std::string& nickname) {
    FrameBuilder f(op::kSignal, rx::account_profile::kSub, 157);
    f.Raw(rx::account_profile::kNickname, nickname);
    return f;
}

// ---- Account profile -----------------------------------------------------------------------------

TEST_F(HandlerTest, ProfileFillsEveryField) {
    FrameBuilder f = Profile("Marisol");
    // The three texts at 7, 50 and 80 fill fields that no expectation reads; they show that
    // neighbouring text fields do not spill into mobile or nickname.
    f.Raw(7, "unused-a").Raw(37, "09171234567").Raw(50, "unused-b").Raw(80, "unused-c");
    // Offsets 120 to 156 hold the numbers and flags in order: signed ID, unsigned referrer,
    // eCoins, jewels, flag, earned, promo, flag, agent eCoins, flag. 3000000000 is above
    // INT32_MAX, so the referrer must be read unsigned.
    f.I32(120, -42).U32(124, 3000000000u).F32(128, 10.5f).F32(132, 2.25f).U8(136, 1);
    f.F32(140, 7.125f).F32(144, 1.5f).U8(148, 1).F32(152, 99.0f).U8(156, 1);
    f.Dispatch();
    const net::AccountProfile& a = net::Account();
    EXPECT_EQ(a.mobile, "09171234567");
    EXPECT_EQ(a.nickname, "Marisol");
    EXPECT_EQ(a.userId, -42);
    EXPECT_EQ(a.referrerId, 3000000000u);
    EXPECT_FLOAT_EQ(a.eCoins, 10.5f);
    EXPECT_FLOAT_EQ(a.jewels, 2.25f);
    EXPECT_TRUE(a.masterAgentFlag);
    EXPECT_FLOAT_EQ(a.earned, 7.125f);
    EXPECT_FLOAT_EQ(a.promoECoins, 1.5f);
    EXPECT_TRUE(a.agentFlag);
    EXPECT_FLOAT_EQ(a.agentECoins, 99.0f);
    EXPECT_TRUE(a.freeSpin);
    // The handler logs the mobile number, and this line is looked up among all captured log lines,
    // not at a fixed position.
    const auto& lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "accprofileinfo, mobile num. 09171234567"), lines.end());
}

// A balance that is no number (NaN, an infinity) is refused with its frame: the
// balances shown stay what they were. Before, a NaN balance showed as "nan".
// Text from the server reaches the log escaped: no control byte gets through.
TEST_F(HandlerTest, NonFiniteBalancesAreRefusedAndServerTextIsEscapedInTheLog) {
    // This baseline gives eCoins 10.5, agent eCoins 4.0 and this mobile number; every refused
    // frame below must leave all three as they are.
    FrameBuilder good = Profile("Marisol");
    good.Raw(37, "09171234567").F32(128, 10.5f).F32(152, 4.0f);
    good.Dispatch();
    // Three non-finite values at two balance offsets make six frames. Each also carries another
    // mobile number and a finite eCoins of 1.0, so any partial apply would show.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        for (const std::size_t at : {rx::account_profile::kECoins, rx::account_profile::kAgentECoins}) {
            FrameBuilder f = Profile("Marisol");
            f.Raw(37, "09170000000").F32(128, 1.0f).F32(at, bad);
            f.Dispatch();
            EXPECT_FLOAT_EQ(net::Account().eCoins, 10.5f) << "field " << at;
            EXPECT_FLOAT_EQ(net::Account().agentECoins, 4.0f) << "field " << at;
            EXPECT_EQ(net::Account().mobile, "09171234567") << "the frame was refused whole";
        }
    }
    // A login result frame of its rule's fixed size with a NaN balance is refused the same way, so
    // the guard is not limited to the profile handler.
    FrameBuilder login(op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed);
    login.U8(rx::login_result::kResult, rx::login_result::kHome)
        .F32(rx::login_result::kECoins, std::numeric_limits<float>::quiet_NaN());
    login.Dispatch();
    EXPECT_FLOAT_EQ(net::Account().eCoins, 10.5f) << "a login result's NaN balance";

    // The mobile text holds an escape byte, a newline and a backslash. The expected log line shows
    // them as \x1b, \x0a and a doubled backslash.
    FrameBuilder hostile = Profile("Marisol");
    hostile.Raw(37, "0917\x1b[2J\n\\x");
    hostile.Dispatch();
    bool seen = false;
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        seen = seen || line == "accprofileinfo, mobile num. 0917\\x1b[2J\\x0a\\\\x";
    }
    EXPECT_TRUE(seen) << "the escaped line";
}

TEST_F(HandlerTest, ProfileFlagBytesFollowTheirOwnRules) {
    struct Case {
        std::uint8_t byte;
        bool master, agent, freeSpin;
    };
    // 136 and 156 count only when 1; 148 whenever non-zero.
    const Case cases[] = {{0, false, false, false}, {1, true, true, true}, {2, false, true, false},
                          {255, false, true, false}};
    for (const Case& c : cases) {
        // Each case writes one byte to all three offsets, so one profile per case is enough to
        // compare the rules.
        Profile("Abe").U8(136, c.byte).U8(148, c.byte).U8(156, c.byte).Dispatch();
        EXPECT_EQ(net::Account().masterAgentFlag, c.master) << int(c.byte);
        EXPECT_EQ(net::Account().agentFlag, c.agent) << int(c.byte);
        EXPECT_EQ(net::Account().freeSpin, c.freeSpin) << int(c.byte);
    }
}

TEST_F(HandlerTest, ProfileTextsStopAtTheEndOfTheirFields) {
    // A nickname filling its ten bytes with no terminator runs into the user ID's bytes otherwise.
    Profile("ABCDEFGHIJ").I32(120, 0x41414141).Raw(37, "0123456789012").Raw(50, "Z").Dispatch();
    EXPECT_EQ(net::Account().nickname, "ABCDEFGHIJ");
    EXPECT_EQ(net::Account().mobile, "0123456789012");
}

// A nickname of two characters counts as too short. Sending it twice checks that the notice is
// queued again rather than once per session.
TEST_F(HandlerTest, ShortNicknameDemandsOneWithANoticeEveryTime) {
    Profile("Al").Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenNickname);
    Profile("Al").Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenNickname);
    ASSERT_EQ(Queue().size(), 2u);
    for (const screens::Notice& n : Queue()) {
        EXPECT_EQ(n.text, "You need to set your nick name to play.");
        EXPECT_EQ(n.kind, 0);
        EXPECT_EQ(n.style, 8);
        EXPECT_EQ(n.created, 1000000u);
        EXPECT_FALSE(n.removed);
    }
}

// The profile sends the player home only from the nickname screen; from the table screen it
// neither moves nor queues a notice.
TEST_F(HandlerTest, NicknameArrivingOnTheNicknameScreenGoesHomeAndNowhereElse) {
    shell::ChangeScreen(core::kScreenNickname);
    Profile("Abe").Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    shell::ChangeScreen(core::kScreenTable);
    Profile("Abe").Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable);
    EXPECT_TRUE(Queue().empty());
}

// ---- Merchant data, referrer ------------------------------------------------------------------------

TEST_F(HandlerTest, ReferrerAndServerCountersAreStored) {
    FrameBuilder(op::kLobby, rx::referrer::kSub, 12).U32(8, 123456).Dispatch();
    EXPECT_EQ(net::Account().referrerId, 123456u);
    FrameBuilder c(op::kLobby, rx::server_counters::kSub, 20);
    // Bytes 11 and 15 are set to 0xEE but have no place in the expected counters, so they are
    // skipped padding. 65535 checks that the u16 at 16 is read unsigned.
    c.U16(8, 1500).U8(10, 12).U8(11, 0xEE).U16(12, 900).U8(14, 40).U8(15, 0xEE).U16(16, 65535).U16(18, 7);
    c.Dispatch();
    EXPECT_EQ(net::Merchant().counters, (net::ServerCounters{1500, 12, 900, 40, 65535, 7}));
}

TEST_F(HandlerTest, HistoryIsReplacedWholeAndAnEmptyOneEmptiesIt) {
    // The 8-byte header has the entry count at 7, followed by two 28-byte entries. Each entry is
    // two 32-bit numbers and then a 20-byte text, so the second entry starts at 36.
    FrameBuilder h(op::kLobby, rx::history::kSub, 8 + 28 * 2);
    h.U8(7, 2).I32(8, 100).I32(12, -5).Raw(16, "first line");
    // The second entry's text fills all 20 bytes without a terminator.
    h.I32(36, 200).I32(40, 6).Raw(44, "ABCDEFGHIJKLMNOPQRST");
    h.Dispatch();
    ASSERT_EQ(net::Merchant().history.size(), 2u);
    EXPECT_EQ(net::Merchant().history[0], (net::HistoryEntry{100, -5, "first line"}));
    EXPECT_EQ(net::Merchant().history[1], (net::HistoryEntry{200, 6, "ABCDEFGHIJKLMNOPQRST"}));
    // An eight-byte frame with count 0 clears the history instead of leaving the old entries in
    // place.
    FrameBuilder(op::kLobby, rx::history::kSub, 8).U8(7, 0).Dispatch();
    EXPECT_TRUE(net::Merchant().history.empty());
}

// ---- Notices and screens ----------------------------------------------------------------------------

TEST_F(HandlerTest, NoticePacketKeepsKindStyleAndTextToTheFrameEnd) {
    // The text runs from offset 9 to the end of the frame and stops at its first NUL. With 20
    // bytes it yields "Welcome"; with 13 bytes the text is exactly the four bytes of "Cut!".
    FrameBuilder(op::kSignal, rx::notice::kSub, 20).U8(7, 3).U8(8, 2).Raw(9, "Welcome\0x").Dispatch();
    FrameBuilder(op::kSignal, rx::notice::kSub, 13).U8(7, 0).U8(8, 7).Raw(9, "Cut!").Dispatch();
    ASSERT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Queue()[0], (screens::Notice{3, "Welcome", 2, 1000000u, false, core::Screen().CurrentState}));
    EXPECT_EQ(Queue()[1].text, "Cut!");
    EXPECT_EQ(Queue()[1].style, 7);
}

// Each count jumps the width to its third of 1280 and aims the target at the next third. For count
// 1, the width is 1280/3 truncated to 426 and the target 2560/3 truncated to 853. Count 3 stays at
// 1280.
TEST_F(HandlerTest, WaitingProgressJumpsToItsThirdAndAimsAtTheNext) {
    struct Case {
        std::uint8_t count;
        std::int32_t target;
        float width;
    };
    const Case cases[] = {{0, 426, 0.0f}, {1, 853, 426.0f}, {2, 1280, 853.0f}, {3, 1280, 1280.0f}};
    for (const Case& c : cases) {
        FrameBuilder(op::kSignal, rx::waiting_progress::kSub, 8).U8(7, c.count).Dispatch();
        EXPECT_EQ(shell::Shell().WaitingCount, c.count);
        EXPECT_EQ(shell::Shell().WaitingBarTarget, c.target) << int(c.count);
        EXPECT_FLOAT_EQ(shell::Shell().WaitingBarWidth, c.width) << int(c.count);
    }
}

TEST_F(HandlerTest, SoundAndScreenModeTwoOpensTheNicknameScreen) {
    // Every other mode, 255 included, leaves the startup screen; only mode 2 switches.
    for (const std::uint8_t mode : {0, 1, 3, 255}) {
        FrameBuilder(op::kSignal, rx::sound_and_screen::kSub, 8).U8(7, mode).Dispatch();
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenStartup) << int(mode);
    }
    FrameBuilder(op::kSignal, rx::sound_and_screen::kSub, 8).U8(7, 2).Dispatch();
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenNickname);
}

// ---- Sounds ----------------------------------------------------------------------------------------

std::vector<gfx::SoundSlot> g_played;
// The sound observer appends every slot played, so a case sees the whole sequence, and an empty
// vector means silence.
void RecordSound(gfx::SoundSlot slot) { g_played.push_back(slot); }

TEST_F(HandlerTest, SoundPacketsPlayTheirSlotAndNothingForOtherValues) {
    using gfx::SoundSlot;
    struct Case {
        std::uint8_t sub;
        std::uint8_t value;
        std::vector<SoundSlot> played;
    };
    // One value per case at offset 7. The two sub-codes map values to different slots, and values
    // outside each table play nothing.
    const Case cases[] = {
        {rx::sound::kSub, 0, {SoundSlot::Error}},
        {rx::sound::kSub, 1, {SoundSlot::Win2}},
        {rx::sound::kSub, 2, {SoundSlot::Win2}},
        {rx::sound::kSub, 3, {SoundSlot::Win2}},
        {rx::sound::kSub, 4, {SoundSlot::Lost}},
        {rx::sound::kSub, 5, {}},
        {rx::sound::kSub, 255, {}},
        {rx::sound_and_screen::kSub, 0, {SoundSlot::Lost}},
        {rx::sound_and_screen::kSub, 1, {SoundSlot::Win}},
        {rx::sound_and_screen::kSub, 2, {SoundSlot::Win}},
        {rx::sound_and_screen::kSub, 3, {}},
    };
    gfx::SetSoundObserver(RecordSound);
    for (const Case& c : cases) {
        g_played.clear();
        FrameBuilder(op::kSignal, c.sub, 8).U8(7, c.value).Dispatch();
        EXPECT_EQ(g_played, c.played) << "sub-code " << int(c.sub) << " value " << int(c.value);
    }
    // The observer is removed so that later tests do not write into the global list.
    gfx::SetSoundObserver(nullptr);
}

TEST_F(HandlerTest, TurnSwitchesTheScreenByPhaseUnlessItsStayFlagIsSet) {
    struct Case {
        std::uint8_t phase;
        std::int32_t screen;   // after a turn without the stay flag
    };
    // Phases 1 to 4 and 7 open the table, and 8 and 9 go home. The remaining phases tried end on
    // the join menu, which is also where each case starts.
    const Case cases[] = {{1, core::kScreenTable}, {2, core::kScreenTable}, {3, core::kScreenTable},
                          {4, core::kScreenTable}, {7, core::kScreenTable}, {8, core::kScreenHome},
                          {9, core::kScreenHome},  {0, core::kScreenJoinMenu}, {5, core::kScreenJoinMenu},
                          {6, core::kScreenJoinMenu}, {10, core::kScreenJoinMenu}};
    for (const Case& c : cases) {
        // Before each run the screen and hand are reset, so the result of the stay case cannot
        // leak into the case without the flag.
        for (const std::uint32_t stay : {1u, 0u}) {
            shell::ChangeScreen(core::kScreenJoinMenu);
            table::Model().hand = {core::Card{1, 1}};
            // The turn's phase is at 12 and its 32-bit stay flag at 28; only the value 1 is tried
            // as set.
            FrameBuilder(op::kLobby, rx::turn::kSub, 32).U8(7, 0).U8(12, c.phase).U32(28, stay).Dispatch();
            const std::int32_t want = stay == 1 ? core::kScreenJoinMenu : c.screen;
            EXPECT_EQ(core::Screen().CurrentState, want) << "phase " << int(c.phase) << " stay " << stay;
            // Phases 8 and 9 clear the table before going home.
            const bool cleared = stay != 1 && (c.phase == 8 || c.phase == 9);
            EXPECT_EQ(table::Model().hand.empty(), cleared) << "phase " << int(c.phase) << " stay " << stay;
        }
    }
}

// ---- Wallet replies -----------------------------------------------------------------------------------

struct WalletCase {
    const char* name;
    std::uint8_t sub;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    // Must match the notice text exactly. An empty string makes the test expect an empty queue.
    std::string notice;   // empty = no notice
};

// An add reply is 32 bytes, with the new balance at 16 and the user at 28. A cash-out reply is 25
// bytes, with the balance at 12 and the minimum at 20. Both put the amount at 8.
FrameBuilder WalletReply(const WalletCase& c) {
    FrameBuilder f(op::kWallet, c.sub, c.sub == rx::add_ecoins_reply::kSub ? 32 : 25);
    f.I32(8, 250);
    if (c.sub == rx::add_ecoins_reply::kSub) {
        f.F32(16, 75.5f).U32(28, 4000000000u);
    } else {
        f.F32(12, 12.25f).I32(20, 100);
    }
    // Case bytes are written last, so they can overwrite any field set above.
    for (const auto& [at, v] : c.bytes) f.U8(at, v);
    return f;
}

class WalletTest : public HandlerTest, public ::testing::WithParamInterface<WalletCase> {};

TEST_P(WalletTest, ReplyShowsItsNotice) {
    const WalletCase& c = GetParam();
    WalletReply(c).Dispatch();
    if (c.notice.empty()) {
        EXPECT_TRUE(Queue().empty());
        return;
    }
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0], (screens::Notice{0, c.notice, 8, 1000000u, false, core::Screen().CurrentState}));
}

// Lets gtest print a failing parameter by its name instead of dumping its bytes.
void PrintTo(const WalletCase& c, std::ostream* os) { *os << c.name; }

// For adds, the result is at 25 and the target at 24. For cash-outs, the result is at 24, and a
// non-zero byte 5 silences every result except the refusal (3). The cash-out balance 12.25 is
// shown with three decimals.
INSTANTIATE_TEST_SUITE_P(
    Replies, WalletTest,
    ::testing::Values(
        WalletCase{"addFailed", 0x01, {{25, 0}}, "Failed to add eCoins."},
        WalletCase{"addFailedAnyTarget", 0x01, {{25, 0}, {24, 7}}, "Failed to add eCoins."},
        WalletCase{"addedPlayer", 0x01, {{25, 1}, {24, 0}}, "Added 250 ecoins to user 4000000000."},
        WalletCase{"addedAgent", 0x01, {{25, 1}, {24, 1}}, "Added 250 agent ecoins to user 4000000000."},
        WalletCase{"addOtherTarget", 0x01, {{25, 1}, {24, 2}}, ""},
        WalletCase{"addOtherResult", 0x01, {{25, 2}, {24, 0}}, ""},
        WalletCase{"cashOutFailed", 0x02, {{24, 0}}, "Failed to cashout eCoins."},
        WalletCase{"cashedOut", 0x02, {{24, 1}}, "Cashed-Out 250 ecoins, your balance ecoins is now 12.250."},
        WalletCase{"belowMinimum", 0x02, {{24, 2}},
                   "Cashout request failed, minimum cashout-able amount is 100."},
        WalletCase{"refused", 0x02, {{24, 3}}, "Request denied, you are currently playing korvane."},
        WalletCase{"refusedQuiet", 0x02, {{24, 3}, {5, 1}}, "Request denied, you are currently playing korvane."},
        WalletCase{"doneQuiet", 0x02, {{24, 1}, {5, 1}}, ""},
        WalletCase{"failedQuiet", 0x02, {{24, 0}, {5, 9}}, ""},
        WalletCase{"minimumQuiet", 0x02, {{24, 2}, {5, 1}}, ""},
        WalletCase{"cashOutOtherResult", 0x02, {{24, 4}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The agent balance takes the value at 16 (75.5) only when the result is 1 and the target is 0. A
// target of 1 or a failed add leaves it at 10.0.
TEST_F(HandlerTest, OnlyAnAddToPlayerECoinsUpdatesTheAgentBalance) {
    net::Account().agentECoins = 10.0f;
    WalletReply(WalletCase{"", 0x01, {{25, 1}, {24, 1}}, ""}).Dispatch();
    EXPECT_FLOAT_EQ(net::Account().agentECoins, 10.0f);
    WalletReply(WalletCase{"", 0x01, {{25, 0}, {24, 0}}, ""}).Dispatch();
    EXPECT_FLOAT_EQ(net::Account().agentECoins, 10.0f);
    WalletReply(WalletCase{"", 0x01, {{25, 1}, {24, 0}}, ""}).Dispatch();
    EXPECT_FLOAT_EQ(net::Account().agentECoins, 75.5f);
    // A cash-out changes no stored balance.
    net::Account().eCoins = 3.0f;
    // A successful cash-out queues its notice but leaves the stored eCoins at 3.0.
    WalletReply(WalletCase{"", 0x02, {{24, 1}}, ""}).Dispatch();
    EXPECT_FLOAT_EQ(net::Account().eCoins, 3.0f);
}

}  // namespace
