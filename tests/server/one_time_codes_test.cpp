// The sign-in codes and the guard on guessing them, as a state machine on a clock
// the test steps: the right code in time signs in once; a code is the source's
// that asked for it, and goes after three wrong tries; wrong codes lock the source
// that sent them, never the number, and nothing stops the whole server; every
// table a crowd could fill keeps a share per source; and the defaults' arithmetic
// of docs/capacity.md.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "one_time_codes.h"

namespace server {
namespace {

constexpr std::int32_t kCode = 471100;
constexpr char kMobile[] = "09170000001";
constexpr char kHome[] = "127.0.0.1";     // where the number's owner signs in
constexpr char kThief[] = "127.0.0.2";

std::string Source(int i) { return "10.0.0." + std::to_string(i); }
std::string Mobile(int i) { return "0917" + std::to_string(1000000 + i); }

bool Compared(CodeCheck c) {
    return c == CodeCheck::Accepted || c == CodeCheck::Wrong || c == CodeCheck::CodeGone ||
           c == CodeCheck::SourceLockedNow;
}

struct Try {
    std::uint64_t atMs;         // time of the try, after an issue at 0
    const char* source;
    std::int32_t code;
    CodeCheck expected;
};

struct CodeCase {
    const char* name;
    std::vector<Try> tries;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class OneTimeCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(OneTimeCodeTest, AnswersEachTryInOrder) {
    OneTimeCodes codes;
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 0).result, CodeIssue::Issued);
    for (std::size_t i = 0; i < GetParam().tries.size(); ++i) {
        const Try& t = GetParam().tries[i];
        const CodeCheck got = codes.Check(kMobile, t.code, t.source, t.atMs).result;
        EXPECT_EQ(got, t.expected) << "try " << i << ": got " << CodeCheckName(got);
    }
}

constexpr std::uint64_t kLate = kCodeLifetimeMs;
constexpr std::uint64_t kJustInTime = kCodeLifetimeMs - 1;

INSTANTIATE_TEST_SUITE_P(
    Cases, OneTimeCodeTest,
    ::testing::Values(
        CodeCase{"RightCodeSignsInOnce", {{10, kHome, kCode, CodeCheck::Accepted}, {20, kHome, kCode, CodeCheck::NoCode}}},
        CodeCase{"RightCodeJustInTime", {{kJustInTime, kHome, kCode, CodeCheck::Accepted}}},
        CodeCase{"CodeZeroIsACode", {{10, kHome, 0, CodeCheck::Wrong}, {20, kHome, kCode, CodeCheck::Accepted}}},
        CodeCase{"ExpiredCode", {{kLate, kHome, kCode, CodeCheck::Expired}, {kLate + 1, kHome, kCode, CodeCheck::NoCode}}},
        CodeCase{"ThreeWrongCodesEndTheCodeAndLockTheSource",
                 {{10, kHome, 1, CodeCheck::Wrong}, {20, kHome, 2, CodeCheck::Wrong},
                  {30, kHome, 3, CodeCheck::SourceLockedNow}, {40, kHome, kCode, CodeCheck::SourceLocked}}},
        // The owner's code is compared only with what the owner's address sends.
        CodeCase{"AThiefElsewhereHasNoCodeToGuess",
                 {{10, kThief, 1, CodeCheck::NoCode}, {20, kThief, kCode, CodeCheck::NoCode},
                  {30, kHome, kCode, CodeCheck::Accepted}}},
        CodeCase{"TwoWrongCodesLeaveTheLastTry",
                 {{10, kHome, 1, CodeCheck::Wrong}, {20, kHome, 2, CodeCheck::Wrong},
                  {30, kHome, kCode, CodeCheck::Accepted}}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST(OneTimeCodes, ANewRequestShowsTheCodeAlreadySentAndAnotherSourceGetsItsOwn) {
    OneTimeCodes codes;
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 0).result, CodeIssue::Issued);
    const IssueResult again = codes.Issue(kMobile, kHome, 50);
    EXPECT_EQ(again.result, CodeIssue::Resent);
    EXPECT_EQ(again.code, kCode);
    const IssueResult thief = codes.IssueKnown(kMobile, kThief, 111111, 100);
    EXPECT_EQ(thief.result, CodeIssue::Issued) << "a code of its own, not the owner's";
    EXPECT_EQ(thief.code, 111111);
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, 200).result, CodeCheck::Accepted) << "the owner's code still works";
    // Used up, the next request makes a new one.
    EXPECT_EQ(codes.IssueKnown(kMobile, kHome, 1234, 300).result, CodeIssue::Issued);
}

// Three wrong codes end a code wherever they come from; the owner asks again and
// the new code works. Before, wrong codes from three addresses locked the number
// (for a minute, doubling to a day) and its owner with it.
TEST(OneTimeCodes, ACodeGoesAfterThreeWrongTriesAndTheOwnersNewCodeWorks) {
    OneTimeCodes codes(kFirstLockoutMs, kCodeWindowMs, 1000000);
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 0).result, CodeIssue::Issued);
    // A crowd guesses at the number, each address at a code of its own.
    for (int s = 1; s <= 6; ++s) {
        ASSERT_EQ(codes.IssueKnown(kMobile, Source(s), kCode + s, 10).result, CodeIssue::Issued);
        for (int t = 0; t < kCodeTries; ++t) codes.Check(kMobile, t, Source(s), 20);
    }
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, 30).result, CodeCheck::Accepted) << "the crowd touched nothing of it";
    // The owner's own three slips: the code goes (and the address rests its first minute).
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 100).result, CodeIssue::Issued);
    EXPECT_EQ(codes.Check(kMobile, 1, kHome, 110).result, CodeCheck::Wrong);
    EXPECT_EQ(codes.Check(kMobile, 2, kHome, 120).result, CodeCheck::Wrong);
    EXPECT_EQ(codes.Check(kMobile, 3, kHome, 130).result, CodeCheck::SourceLockedNow);
    const std::uint64_t later = 130 + kFirstLockoutMs;
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, later).result, CodeCheck::NoCode) << "the spent code is gone";
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, 222222, later).result, CodeIssue::Issued) << "a new one is made";
    EXPECT_EQ(codes.Check(kMobile, 222222, kHome, later + 10).result, CodeCheck::Accepted);
}

TEST(OneTimeCodes, ASourceLockDoublesUpToADayIsForgottenWhenItEndsAndIsHandedOnToBeKept) {
    constexpr std::uint64_t kLockout = 1000;
    constexpr std::uint64_t kWindow = 10;
    OneTimeCodes codes(kLockout, kWindow, 1000000);
    std::uint64_t now = 0;
    std::uint64_t expected = kLockout;
    for (int round = 0; round < 4; ++round) {
        for (int t = 0; t < kCodeTries; ++t) {
            now += kWindow;
            const IssueResult issued = codes.IssueKnown(Mobile(round * 10 + t), kThief, kCode, now);
            ASSERT_EQ(issued.result, CodeIssue::Issued) << "round " << round << " try " << t;
            const CheckResult c = codes.Check(Mobile(round * 10 + t), kCode + 1, kThief, now);
            EXPECT_EQ(c.result, t + 1 < kCodeTries ? CodeCheck::Wrong : CodeCheck::SourceLockedNow);
            if (c.result == CodeCheck::SourceLockedNow) {
                EXPECT_EQ(c.waitMs, expected) << "round " << round;
            }
        }
        const std::vector<LockChange> changes = codes.TakeLockChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].key, kThief);
        EXPECT_EQ(changes[0].untilMs, now + expected);
        const IssueResult refused = codes.Issue(Mobile(99), kThief, now + expected - 1);
        EXPECT_EQ(refused.result, CodeIssue::SourceLocked) << "a locked source asks for no code either";
        EXPECT_EQ(refused.waitMs, 1u) << "the true wait";
        now += expected;
        expected *= 2;
    }
    // Once the last lock has ended, the codes expired and the hour of its wrong
    // codes is over, nothing of the source is remembered but its count of
    // lock-outs (the next is longer still).
    now += kBudgetWindowMs;
    codes.Expire(now);
    EXPECT_EQ(codes.Sources(), 0u);
    EXPECT_EQ(codes.Pending(), 0u);
    for (int t = 0; t < kCodeTries; ++t) {
        codes.IssueKnown(Mobile(50 + t), kThief, kCode, now);
        codes.Check(Mobile(50 + t), kCode + 1, kThief, now);
    }
    EXPECT_EQ(codes.Issue(Mobile(99), kThief, now).waitMs, expected);
}

TEST(OneTimeCodes, NoLockOutIsLongerThanADay) {
    OneTimeCodes codes(kMaxLockoutMs / 2, kCodeWindowMs, 1000000);
    std::uint64_t now = 0;
    std::vector<std::uint64_t> waits;
    for (int round = 0; round < 3; ++round) {
        for (int t = 0; t < kCodeTries; ++t) {
            codes.IssueKnown(Mobile(t), kThief, kCode, now);
            const CheckResult c = codes.Check(Mobile(t), kCode + 1, kThief, now);
            if (c.result == CodeCheck::SourceLockedNow) waits.push_back(c.waitMs);
        }
        now += kMaxLockoutMs;
    }
    EXPECT_EQ(waits, (std::vector<std::uint64_t>{kMaxLockoutMs / 2, kMaxLockoutMs, kMaxLockoutMs}));
}

// Wrong codes compared in an hour are each source's own: a crowd that uses its
// shares stops nobody else. Before, 20 an hour from all sources together stopped
// every code sign-in on the server.
TEST(OneTimeCodes, EachSourceHasItsHourOfWrongCodesAndNothingStopsTheOthers) {
    constexpr std::uint32_t kPerHour = 2;
    OneTimeCodes codes(kFirstLockoutMs, kCodeWindowMs, kPerHour);
    std::uint64_t now = 0;
    for (int s = 0; s < 10; ++s) {
        int compared = 0;
        for (int t = 0; t < kCodeTries; ++t) {
            const std::string number = Mobile(s * 10 + t);
            codes.IssueKnown(number, Source(s), kCode, now);
            const CheckResult c = codes.Check(number, kCode + 1, Source(s), now);
            compared += Compared(c.result);
            if (t == static_cast<int>(kPerHour)) {
                EXPECT_EQ(c.result, CodeCheck::Paused) << "the source's hour is used";
                EXPECT_EQ(c.waitMs, kBudgetWindowMs);
            }
        }
        EXPECT_EQ(compared, static_cast<int>(kPerHour)) << "source " << s;
        now += 10;
    }
    // The owner, at an address that sent no wrong code, is compared and signs in.
    codes.IssueKnown(kMobile, kHome, kCode, now);
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, now).result, CodeCheck::Accepted);
}

TEST(OneTimeCodes, EveryTableACrowdCouldFillKeepsAShareForEachSource) {
    OneTimeCodes codes;
    std::uint64_t now = 0;
    // Requests: kCodeRequestsPerSource per window, whatever the numbers.
    int issued = 0;
    for (int i = 0; i < 3 * kCodeRequestsPerSource; ++i) issued += codes.Issue(Mobile(i), kThief, now).result == CodeIssue::Issued;
    EXPECT_EQ(issued, kCodeRequestsPerSource);
    const IssueResult tooMany = codes.Issue(Mobile(500), kThief, now + 1);
    EXPECT_EQ(tooMany.result, CodeIssue::SourceTooMany);
    EXPECT_EQ(tooMany.waitMs, kCodeWindowMs - 1);
    // Codes waiting: kNumbersPerSource, however long the source keeps asking.
    for (int i = 0; i < kCodeRequestsPerSource; ++i) codes.Issue(Mobile(100 + i), kThief, kCodeWindowMs);
    const IssueResult full = codes.Issue(Mobile(9999), kThief, 2 * kCodeWindowMs);
    EXPECT_EQ(full.result, CodeIssue::SourceFull);
    EXPECT_EQ(full.waitMs, kCodeLifetimeMs - 2 * kCodeWindowMs) << "the true wait: until its first code expires";
    EXPECT_EQ(codes.Pending(), kNumbersPerSource);
    EXPECT_EQ(codes.Issue(kMobile, kHome, 2 * kCodeWindowMs).result, CodeIssue::Issued) << "another source is served";
    // Refusals count against the window too: a source refused as full cannot ask on without limit.
    for (int i = 1; i < kCodeRequestsPerSource; ++i) codes.Issue(Mobile(8000 + i), kThief, 2 * kCodeWindowMs + 1);
    EXPECT_EQ(codes.Issue(Mobile(8100), kThief, 2 * kCodeWindowMs + 2).result, CodeIssue::SourceTooMany);
    // Asking for the same number again and again from one source fills nothing
    // the owner needs: the owner asks from home and gets a code.
    for (int i = 0; i < kCodeRequestsPerSource; ++i) codes.Issue(Mobile(77), Source(5), 11 * kCodeWindowMs);
    EXPECT_EQ(codes.Issue(Mobile(77), kHome, 11 * kCodeWindowMs).result, CodeIssue::Issued);
}

// A crowd with every share fills the table; a newcomer then takes the place of the
// oldest code of a source holding the most, so the crowd loses its own codes and
// a player with one code keeps it. Before, every newcomer was told "busy" until the
// crowd's codes expired (and re-asking kept it full).
TEST(OneTimeCodes, AFullTableMakesRoomFromTheCrowdAndKeepsAPlayersCode) {
    OneTimeCodes codes;
    constexpr int kPerSource = static_cast<int>(kNumbersPerSource);
    const int sources = static_cast<int>(kMaxPendingCodes) / kPerSource;
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 0).result, CodeIssue::Issued);
    for (int s = 0; s < sources; ++s)
        for (int i = 0; i < kPerSource; ++i) {
            const std::uint64_t at = static_cast<std::uint64_t>(i / kCodeRequestsPerSource) * kCodeWindowMs;
            ASSERT_EQ(codes.Issue(Mobile(s * 100 + i), Source(s), at).result, CodeIssue::Issued) << s << " " << i;
        }
    EXPECT_EQ(codes.Pending(), kMaxPendingCodes);
    for (int i = 0; i < 5; ++i) {
        const std::string newcomer = "127.0.1." + std::to_string(i);
        EXPECT_EQ(codes.Issue(kMobile, newcomer, kCodeWindowMs).result, CodeIssue::Issued) << newcomer;
        EXPECT_EQ(codes.PendingFrom(newcomer), 1u);
    }
    EXPECT_EQ(codes.Pending(), kMaxPendingCodes) << "bounded";
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, kCodeWindowMs).result, CodeCheck::Accepted)
        << "the player's code was kept";
    codes.Expire(kCodeWindowMs + kCodeLifetimeMs);
    EXPECT_EQ(codes.Pending(), 0u) << "the queue let every expired code go";
}

TEST(OneTimeCodes, IssuedCodesSpanSixDigitsAndLocksCanBeRestored) {
    OneTimeCodes codes;
    bool below100000 = false, above9999 = false;
    for (int i = 0; i < 2000; ++i) {
        const IssueResult r = codes.Issue(Mobile(i), Source(i), 0);
        ASSERT_EQ(r.result, CodeIssue::Issued);
        EXPECT_GE(r.code, 0);
        EXPECT_LE(r.code, 999999);
        below100000 = below100000 || r.code < 100000;
        above9999 = above9999 || r.code > 9999;
    }
    EXPECT_TRUE(below100000) << "000000 .. 099999 are codes too";
    EXPECT_TRUE(above9999) << "six digits, not four";
    codes.RestoreLock(kThief, 5000, 3, 100);
    EXPECT_EQ(codes.Issue(Mobile(1), kThief, 200).waitMs, 4900u);
    EXPECT_TRUE(codes.TakeLockChanges().empty());
}

// ---- The defaults' arithmetic (docs/capacity.md) -----------------------------------------------
// An attacker guesses as fast as the server lets it, for a simulated day: one
// wrong code a second from each source, on numbers of its own with codes it keeps
// asking for. What counts is how many guesses the server compared.
int ComparedInADay(int sources) {
    OneTimeCodes codes;
    constexpr std::uint64_t kDay = 24ULL * 3600 * 1000;
    constexpr std::uint64_t kStep = 1000;
    int compared = 0;
    std::vector<int> next(static_cast<std::size_t>(sources), 0);
    for (std::uint64_t now = 0; now < kDay; now += kStep) {
        codes.Expire(now);
        for (int s = 0; s < sources; ++s) {
            const std::string number = Mobile(s * 1000 + next[static_cast<std::size_t>(s)] % 1000);
            const IssueResult issued = codes.IssueKnown(number, Source(s), kCode, now);
            if (issued.result != CodeIssue::Issued && issued.result != CodeIssue::Resent) continue;
            const CodeCheck c = codes.Check(number, kCode + 1, Source(s), now).result;
            compared += Compared(c);
            if (c != CodeCheck::Wrong) ++next[static_cast<std::size_t>(s)];
        }
    }
    return compared;
}

// Each source alone: about thirty the first day, and twenty sources twenty times
// that. A crowd of 1,000 such at one in a million a guess stays under the 0.048
// accounts a day of the former server-wide budget (docs/capacity.md).
TEST(OneTimeCodesArithmetic, EachSourceGetsAboutThirtyGuessesComparedInItsFirstDay) {
    const int one = ComparedInADay(1);
    EXPECT_LE(one, 40);
    EXPECT_GE(one, 20);
    const int crowd = ComparedInADay(20);
    EXPECT_EQ(crowd, 20 * one) << "no source gets more for the others";
    EXPECT_LE(1000.0 * one / kCodeSpan, 0.048) << "a crowd of 1,000 addresses, expected accounts a day";
    RecordProperty("compared_one_source_day", one);
    RecordProperty("compared_20_sources_day", crowd);
    std::printf("compared in a day: one source %d, 20 sources %d\n", one, crowd);
}

}  // namespace
}  // namespace server
