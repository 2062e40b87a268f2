// Sign-in against the real server process: from a mobile number to a token, wrong
// and exhausted codes, token logins known and unknown, nicknames and referrers.
#include <gtest/gtest.h>

#include <ostream>

#include "wire/nickname.h"
#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

using SignInFlow = ServerTest;

// Reads the code out of the client-facing notice, so it relies on the default ServerTest showing
// codes to clients; the ConsoleCodes fixture turns that off. After the code, the test checks the
// next three frames in their order, then the table type frame that follows them.
TEST_F(SignInFlow, ANewNumberGetsACodeNoticeThenATokenTheHomeResultAndAProfileWithoutNickname) {
    auto c = Connect();
    ASSERT_TRUE(c->Send(loadtest::MobileSignIn("09170000001")));
    // WaitFor returns the first frame with this opcode and sub. The frames it passes over are
    // kept, and later tests read them back through Skipped.
    const std::optional<Frame> prompt = c->WaitFor(op::kLobby, rx::code_prompt::kSub, kWaitMs);
    ASSERT_TRUE(prompt.has_value());
    EXPECT_EQ(loadtest::U8At(*prompt, rx::code_prompt::kShow), rx::code_prompt::kShowValue);
    const std::optional<Frame> notice = c->WaitFor(op::kSignal, rx::notice::kSub, kWaitMs);
    ASSERT_TRUE(notice.has_value());
    // A style that stays ten seconds, long enough to read the code.
    EXPECT_EQ(loadtest::U8At(*notice, rx::notice::kStyle), 2);
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(loadtest::NoticeText(*notice));
    // When no code can be parsed, the notice's text is printed with the failure.
    ASSERT_TRUE(code.has_value()) << loadtest::NoticeText(*notice);

    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(*code)));
    // Token, then the result, then the profile (whose nickname rule overrides the home screen).
    std::vector<Frame> got;
    // Next is used here rather than WaitFor, so the arrival order of token, result and profile is
    // checked and not just that each one arrives.
    for (int i = 0; i < 3; ++i) {
        std::optional<Frame> f = c->Next(kWaitMs);
        ASSERT_TRUE(f.has_value());
        got.push_back(*f);
    }
    ASSERT_TRUE(loadtest::IsPacket(got[0], op::kSignal, rx::token_assignment::kSub));
    // Any mode but the clear one carries a token, because the clear mode sends the client back to
    // the number screen.
    EXPECT_NE(loadtest::U8At(got[0], rx::token_assignment::kMode), rx::token_assignment::kModeClear);
    EXPECT_EQ(loadtest::TokenOf(got[0]).size(), 32u);
    ASSERT_TRUE(loadtest::IsPacket(got[1], op::kSignal, rx::login_result::kSub));
    EXPECT_EQ(loadtest::U8At(got[1], rx::login_result::kResult), rx::login_result::kHome);
    // A new account's login result carries 1000 e-coins.
    EXPECT_EQ(loadtest::F32At(got[1], rx::login_result::kECoins), 1000.0f);
    ASSERT_TRUE(loadtest::IsPacket(got[2], op::kSignal, rx::account_profile::kSub));
    // This is an ASSERT rather than an EXPECT because every read below uses a fixed offset. A
    // frame of another size would make them read the wrong bytes.
    ASSERT_EQ(got[2].size(), rx::account_profile::kRule.fixed);
    EXPECT_EQ(loadtest::TextAt(got[2], rx::account_profile::kMobile, rx::account_profile::kMobileWidth),
              "09170000001");
    // An empty nickname field is what "without nickname" means here: none has been chosen yet.
    EXPECT_EQ(loadtest::TextAt(got[2], rx::account_profile::kNickname, rx::account_profile::kNicknameWidth), "");
    EXPECT_GE(loadtest::I32At(got[2], rx::account_profile::kUserId), 1000);
    EXPECT_EQ(loadtest::U8At(got[2], rx::account_profile::kFreeSpin), 1);
    // The table types follow, at most five, keys 0..9, names of at most six letters.
    const std::optional<Frame> types = c->WaitFor(op::kLobby, rx::table_type_names::kSub, kWaitMs);
    ASSERT_TRUE(types.has_value());
    const int n = loadtest::U8At(*types, rx::table_type_names::kCount);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 5);
    // The names, then one price record per type: the entry and a stake of a tenth of it.
    namespace names = rx::table_type_names;
    const std::size_t count = static_cast<std::size_t>(n);
    // Each type has an 11-byte name record (a key byte at `at`, then a 10-byte name field),
    // followed by one price record per type. With 3 types the size is kEntries + 33 + 3 *
    // kPriceSize.
    ASSERT_EQ(types->size(), names::kEntries + count * 11 + count * names::kPriceSize);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = names::kEntries + i * 11;
        EXPECT_LE(loadtest::U8At(*types, at), 9);
        EXPECT_LE(loadtest::TextAt(*types, at + 1, 10).size(), 6u);
        // PricesAt(count) is where the price records begin, after all count name records.
        const std::size_t price = names::PricesAt(count) + i * names::kPriceSize;
        const std::int32_t entry = loadtest::I32At(*types, price + names::kPriceEntry);
        EXPECT_GE(entry, 10);
        // This uses integer division, so an entry of 25 expects a stake of 2.
        EXPECT_EQ(loadtest::I32At(*types, price + names::kPriceStake), entry / 10);
    }
}

TEST_F(SignInFlow, AWrongCodeGetsANoticeAndNoTokenAndTheThirdLocksTheAddressAndSendsThePlayerBack) {
    auto c = Connect();
    ASSERT_TRUE(c->Send(loadtest::MobileSignIn("09170000002")));
    const std::optional<std::int32_t> code = loadtest::CodeInNotice(NextNotice(*c));
    ASSERT_TRUE(code.has_value());
    // Picks a wrong code by adding one, but wraps 999999 to 0 instead of going to 1000000.
    const std::int32_t wrong = *code == 999999 ? 0 : *code + 1;
    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(wrong)));
    EXPECT_EQ(NextNotice(*c), "Wrong code. Try again.");
    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(wrong)));
    EXPECT_EQ(NextNotice(*c), "Wrong code. Try again.");
    // Checks that neither of the first two wrong tries assigned a token among the frames passed
    // over while waiting for the notices.
    for (const Frame& f : c->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::token_assignment::kSub));
    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(wrong)));
    EXPECT_EQ(NextNotice(*c), "Too many wrong codes from your address: it is locked for 1 min.");
    // Mode 0 takes the client back to the mobile number screen.
    const std::optional<Frame> clear = c->WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    ASSERT_TRUE(clear.has_value());
    EXPECT_EQ(loadtest::U8At(*clear, rx::token_assignment::kMode), rx::token_assignment::kModeClear);
    // Even the right code is dead now.
    ASSERT_TRUE(c->Send(loadtest::OneTimeCode(*code)));
    EXPECT_EQ(NextNotice(*c), "Enter your mobile number first.");
}

// One bad-number case. Its name becomes the test's name and is also what PrintTo prints.
struct MobileCase {
    const char* name;
    const char* mobile;
};

// gtest finds PrintTo by argument-dependent lookup in this namespace, so a failing case is shown
// by its name instead of as raw bytes.
void PrintTo(const MobileCase& c, std::ostream* os) { *os << c.name; }

class BadMobileFlow : public ServerTest, public ::testing::WithParamInterface<MobileCase> {};

TEST_P(BadMobileFlow, GetsANoticeAndNoCode) {
    auto c = Connect();
    ASSERT_TRUE(c->Send(loadtest::MobileSignIn(GetParam().mobile)));
    EXPECT_EQ(NextNotice(*c), "Enter a mobile number of 11 or 12 digits.");
    // A refused number must not have produced a code prompt among the skipped frames.
    for (const Frame& f : c->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kLobby, rx::code_prompt::kSub));
}

// gtest requires generated test names to be unique and made of letters, digits and underscores,
// and each name here meets that.
INSTANTIATE_TEST_SUITE_P(Cases, BadMobileFlow,
                         ::testing::Values(MobileCase{"TenDigits", "0917000000"}, MobileCase{"Letters", "0917abc0000"},
                                           MobileCase{"Empty", ""}),
                         [](const ::testing::TestParamInfo<MobileCase>& info) { return std::string(info.param.name); });

TEST_F(SignInFlow, AStoredTokenSignsInAndAnUnknownOneIsCleared) {
    // Closing the first connection lets the stored token be tried alone on a new one.
    Player p = SignIn("09170000003", "Tokie");
    p.conn->Close();

    auto c = Connect();
    ASSERT_TRUE(c->Send(loadtest::TokenLogin(p.token)));
    const std::optional<Frame> result = c->WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(loadtest::U8At(*result, rx::login_result::kResult), rx::login_result::kHome);
    const std::optional<Frame> profile = c->WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(loadtest::TextAt(*profile, rx::account_profile::kNickname, 10), "Tokie");
    // A known token signs in without being sent a fresh token assignment.
    for (const Frame& f : c->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::token_assignment::kSub));

    auto stranger = Connect();
    // A 32-character token that no account holds is answered with the clear mode, not a login
    // result.
    ASSERT_TRUE(stranger->Send(loadtest::TokenLogin("Zz000000000000000000000000000000")));
    const std::optional<Frame> clear = stranger->WaitFor(op::kSignal, rx::token_assignment::kSub, kWaitMs);
    ASSERT_TRUE(clear.has_value());
    EXPECT_EQ(loadtest::U8At(*clear, rx::token_assignment::kMode), rx::token_assignment::kModeClear);
}

// The replaced connection is told why before it closes (login result 8), so its client
// stays aside instead of signing in again and taking the account back.
TEST_F(SignInFlow, ASecondSignInOfTheSameAccountTakesOverAndTheFirstConnectionIsToldWhyAndCloses) {
    Player p = SignIn("09170000004", "Twice");
    auto c = Connect();
    ASSERT_TRUE(c->Send(loadtest::TokenLogin(p.token)));
    const auto result = c->WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(loadtest::U8At(*result, rx::login_result::kResult), rx::login_result::kHome);
    // The first connection must receive the replaced result before WaitClosed sees it close; the
    // streamed message names the failure when the close came without it.
    const auto told = p.conn->WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    ASSERT_TRUE(told.has_value()) << "the first connection closed without a word";
    EXPECT_EQ(loadtest::U8At(*told, rx::login_result::kResult), rx::login_result::kReplaced);
    EXPECT_TRUE(p.conn->WaitClosed(kWaitMs));
}

struct NicknameCase {
    const char* name;
    const char* nickname;
    const char* notice;        // "" = accepted
};

void PrintTo(const NicknameCase& c, std::ostream* os) { *os << c.name; }

class NicknameFlow : public ServerTest, public ::testing::WithParamInterface<NicknameCase> {};

// "Taken" is registered first so the clash cases have a nickname to collide with. The second
// player signs in without a nickname.
TEST_P(NicknameFlow, AcceptsOrExplains) {
    SignIn("09170000010", "Taken");
    Player p = SignIn("09170000011");
    ASSERT_TRUE(p.conn->Send(loadtest::SetNickname(GetParam().nickname)));
    // An empty notice marks an accepted case. The profile echoes the new nickname, and a go-home
    // lobby frame follows.
    if (*GetParam().notice == '\0') {
        const std::optional<Frame> profile = p.conn->WaitFor(op::kSignal, rx::account_profile::kSub, kWaitMs);
        ASSERT_TRUE(profile.has_value());
        EXPECT_EQ(loadtest::TextAt(*profile, rx::account_profile::kNickname, 10), GetParam().nickname);
        EXPECT_TRUE(Arrives(*p.conn, op::kLobby, rx::go_home::kSub, kWaitMs));
    } else {
        EXPECT_EQ(NextNotice(*p.conn), GetParam().notice);
        // On a refusal, no profile with a non-empty nickname may have been sent among the skipped
        // frames.
        for (const Frame& f : p.conn->Skipped())
            EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::account_profile::kSub) &&
                         !loadtest::TextAt(f, rx::account_profile::kNickname, 10).empty());
    }
}

// ClashOtherCase expects the same refusal as ClashSameCase, so the clash check ignores letter
// case. The accented literal is split so the "22" that follows is not read as part of the hex
// escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, NicknameFlow,
    ::testing::Values(NicknameCase{"ThreeCharacters", "Ann", ""}, NicknameCase{"EightCharacters", "Annabell", ""},
                      NicknameCase{"TwoCharacters", "An", wire::kNicknameRule},
                      NicknameCase{"Blank", "A n", wire::kNicknameRule},
                      // The rule's text names every character taken: these were always taken.
                      NicknameCase{"UnderscoreDashDot", "a_b-c.d", ""},
                      // And no other: a letter with an accent is refused in the rule's own words.
                      NicknameCase{"AccentedLetter", "Zo\xc3\xab" "22", wire::kNicknameRule},
                      NicknameCase{"ClashSameCase", "Taken", "That nickname is taken. Choose another."},
                      NicknameCase{"ClashOtherCase", "tAKEN", "That nickname is taken. Choose another."}),
    [](const ::testing::TestParamInfo<NicknameCase>& info) { return std::string(info.param.name); });

// The player's own id is refused first. The other account's id is then echoed back in a referrer
// frame before the saved notice. Sending that id again is refused, because a referrer is already
// set.
TEST_F(SignInFlow, AReferrerIsSentBackOnceAndOnlyAnotherExistingAccountCounts) {
    Player referrer = SignIn("09170000020", "Refer");
    Player p = SignIn("09170000021", "Newbie");
    ASSERT_TRUE(p.conn->Send(loadtest::ReferralId(p.userId)));
    EXPECT_EQ(NextNotice(*p.conn), "No such user ID, or your referrer is set already.");
    ASSERT_TRUE(p.conn->Send(loadtest::ReferralId(referrer.userId)));
    const std::optional<Frame> back = p.conn->WaitFor(op::kLobby, rx::referrer::kSub, kWaitMs);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(loadtest::I32At(*back, rx::referrer::kUserId), referrer.userId);
    // The saved notice embeds the referrer's id, for example "Referrer 1001 saved." when the id is
    // 1001.
    EXPECT_EQ(NextNotice(*p.conn), "Referrer " + std::to_string(referrer.userId) + " saved.");
    ASSERT_TRUE(p.conn->Send(loadtest::ReferralId(referrer.userId)));
    EXPECT_EQ(NextNotice(*p.conn), "No such user ID, or your referrer is set already.");
}

}  // namespace
}  // namespace servertest
