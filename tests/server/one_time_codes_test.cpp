// The sign-in codes and the guard on guessing them, as a state machine on a clock
// the test steps: the right code in time signs in once; wrong codes lock the
// source that sent them, not the number; a crowd of sources is held by the
// server-wide budget and the number-wide lock; every table a crowd could fill
// keeps a share per source; and the defaults' arithmetic of docs/capacity.md.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "one_time_codes.h"

namespace server {
namespace {

constexpr std::int32_t kCode = 4711;
constexpr char kMobile[] = "09170000001";
constexpr char kHome[] = "127.0.0.1";     // where the number's owner signs in
constexpr char kThief[] = "127.0.0.2";

std::string Source(int i) { return "10.0.0." + std::to_string(i); }
std::string Mobile(int i) { return "0917" + std::to_string(1000000 + i); }

bool Compared(CodeCheck c) {
    return c == CodeCheck::Accepted || c == CodeCheck::Wrong || c == CodeCheck::SourceLockedNow ||
           c == CodeCheck::NumberLockedNow;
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
        CodeCase{"ThreeWrongCodesLockTheSourceEvenAgainstTheRightOne",
                 {{10, kThief, 1, CodeCheck::Wrong}, {20, kThief, 2, CodeCheck::Wrong},
                  {30, kThief, 3, CodeCheck::SourceLockedNow}, {40, kThief, kCode, CodeCheck::SourceLocked}}},
        CodeCase{"ALockedThiefDoesNotLockTheOwnerOut",
                 {{10, kThief, 1, CodeCheck::Wrong}, {20, kThief, 2, CodeCheck::Wrong},
                  {30, kThief, 3, CodeCheck::SourceLockedNow}, {40, kHome, kCode, CodeCheck::Accepted}}},
        CodeCase{"TwoWrongCodesLeaveTheLastTry",
                 {{10, kHome, 1, CodeCheck::Wrong}, {20, kHome, 2, CodeCheck::Wrong},
                  {30, kHome, kCode, CodeCheck::Accepted}}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST(OneTimeCodes, ANewRequestShowsTheCodeAlreadySentInsteadOfCancellingIt) {
    OneTimeCodes codes;
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 0).result, CodeIssue::Issued);
    const IssueResult again = codes.Issue(kMobile, kThief, 100);
    EXPECT_EQ(again.result, CodeIssue::Resent);
    EXPECT_EQ(again.code, kCode);
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, 200).result, CodeCheck::Accepted) << "the owner's code still works";
    // Used up, the next request makes a new one.
    EXPECT_EQ(codes.IssueKnown(kMobile, kHome, 1234, 300).result, CodeIssue::Issued);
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
        EXPECT_FALSE(changes[0].number);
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
    EXPECT_EQ(codes.Remembered(), 0u);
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

TEST(OneTimeCodes, OnlyACrowdLocksANumberAndTheOperatorCanUnlockIt) {
    OneTimeCodes codes(kFirstLockoutMs, kCodeWindowMs, 1000000);
    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 0).result, CodeIssue::Issued);
    // Two sources, three wrong codes each: both are locked, the number is not.
    for (int s = 1; s <= 2; ++s)
        for (int t = 0; t < kCodeTries; ++t) codes.Check(kMobile, t, Source(s), 10);
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, 20).result, CodeCheck::Accepted);

    ASSERT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 100).result, CodeIssue::Issued);
    CodeCheck last = CodeCheck::NoCode;
    for (int t = 0; t < kNumberTries; ++t) last = codes.Check(kMobile, t, Source(10 + t % kNumberLockSources), 110).result;
    EXPECT_EQ(last, CodeCheck::NumberLockedNow) << "six wrong codes from three sources";
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, 120).result, CodeCheck::NumberLocked) << "even the right code";
    const IssueResult locked = codes.Issue(kMobile, kHome, 130);
    EXPECT_EQ(locked.result, CodeIssue::NumberLocked);
    EXPECT_EQ(locked.waitMs, kFirstLockoutMs - 20);
    codes.TakeLockChanges();
    codes.Unlock(kMobile, 140);
    const std::vector<LockChange> lifted = codes.TakeLockChanges();
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(lifted[0].untilMs, 0u);
    EXPECT_EQ(codes.IssueKnown(kMobile, kHome, kCode, 150).result, CodeIssue::Issued);
}

// Wrong codes compared in an hour, all sources together, and each source's quarter.
TEST(OneTimeCodes, TheServerWideBudgetHoldsACrowdAndOneSourceUsesAQuarterOfIt) {
    constexpr std::uint32_t kPerHour = 8;   // a share of 2
    OneTimeCodes codes(kFirstLockoutMs, kCodeWindowMs, kPerHour);
    int compared = 0;
    std::uint64_t now = 0;
    for (int s = 0; s < 10; ++s) {
        for (int t = 0; t < kCodeTries; ++t) {
            const std::string number = Mobile(s * 10 + t);
            codes.IssueKnown(number, Source(s), kCode, now);
            const CheckResult c = codes.Check(number, kCode + 1, Source(s), now);
            compared += Compared(c.result);
            if (t == kPerHour / kBudgetShares) {
                EXPECT_EQ(c.result, CodeCheck::Paused) << "the source's share is used";
            }
        }
        now += 10;
    }
    EXPECT_EQ(compared, static_cast<int>(kPerHour));
    // Paused for everyone (even a right code is not compared) until the hour is over.
    codes.IssueKnown(kMobile, kHome, kCode, now);
    const CheckResult paused = codes.Check(kMobile, kCode, kHome, now);
    EXPECT_EQ(paused.result, CodeCheck::Paused);
    EXPECT_EQ(paused.waitMs, kBudgetWindowMs - now);
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, kBudgetWindowMs).result, CodeCheck::Expired);
    codes.IssueKnown(kMobile, kHome, kCode, kBudgetWindowMs);
    EXPECT_EQ(codes.Check(kMobile, kCode, kHome, kBudgetWindowMs).result, CodeCheck::Accepted);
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
    // Numbers remembered: kNumbersPerSource, however long the source keeps asking.
    for (int w = 1; w < 10; ++w)
        for (int i = 0; i < kCodeRequestsPerSource; ++i) codes.Issue(Mobile(w * 100 + i), kThief, w * kCodeWindowMs);
    const IssueResult full = codes.Issue(Mobile(9999), kThief, 10 * kCodeWindowMs);
    EXPECT_EQ(full.result, CodeIssue::SourceFull);
    EXPECT_GT(full.waitMs, 0u) << "the true wait: until its first code expires";
    EXPECT_LE(full.waitMs, kCodeLifetimeMs + 1000);
    EXPECT_LE(codes.Remembered(), static_cast<std::size_t>(kNumbersPerSource));
    EXPECT_EQ(codes.Issue(kMobile, kHome, 10 * kCodeWindowMs).result, CodeIssue::Issued) << "another source is served";
    // Asking for the same number again and again from one source fills nothing
    // the owner needs: the owner asks from home and gets the code.
    for (int i = 0; i < kCodeRequestsPerSource; ++i) codes.Issue(Mobile(77), Source(5), 11 * kCodeWindowMs);
    EXPECT_EQ(codes.Issue(Mobile(77), kHome, 11 * kCodeWindowMs).result, CodeIssue::Resent);
}

TEST(OneTimeCodes, ACrowdFillsTheTableOnlyWithAllItsSharesAndWhatExpiresMakesRoom) {
    OneTimeCodes codes;
    const int sources = static_cast<int>(kMaxPendingCodes) / kNumbersPerSource;
    for (int s = 0; s < sources; ++s)
        for (int i = 0; i < kNumbersPerSource; ++i) {
            const std::uint64_t at = static_cast<std::uint64_t>(i / kCodeRequestsPerSource) * kCodeWindowMs;
            ASSERT_EQ(codes.Issue(Mobile(s * 100 + i), Source(s), at).result, CodeIssue::Issued) << s << " " << i;
        }
    EXPECT_EQ(codes.Issue(kMobile, kHome, kCodeWindowMs).result, CodeIssue::Full);
    codes.Expire(kCodeWindowMs + kCodeLifetimeMs);
    EXPECT_EQ(codes.Pending(), 0u);
    EXPECT_EQ(codes.Issue(kMobile, kHome, kCodeWindowMs + kCodeLifetimeMs).result, CodeIssue::Issued);
}

TEST(OneTimeCodes, IssuedCodesSpanFourDigitsAndLocksCanBeRestored) {
    OneTimeCodes codes;
    bool below1000 = false;
    for (int i = 0; i < 2000; ++i) {
        const IssueResult r = codes.Issue(Mobile(i), Source(i), 0);
        ASSERT_EQ(r.result, CodeIssue::Issued);
        EXPECT_GE(r.code, 0);
        EXPECT_LE(r.code, 9999);
        below1000 = below1000 || r.code < 1000;
    }
    EXPECT_TRUE(below1000) << "0000 .. 0999 are codes too";
    codes.RestoreLock(false, kThief, 5000, 3, 100);
    codes.RestoreLock(true, kMobile, 7000, 1, 100);
    EXPECT_EQ(codes.Issue(Mobile(1), kThief, 200).waitMs, 4900u);
    EXPECT_EQ(codes.Issue(kMobile, kHome, 200).result, CodeIssue::NumberLocked);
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
            if (c == CodeCheck::SourceLockedNow || c == CodeCheck::Paused) ++next[static_cast<std::size_t>(s)];
        }
    }
    return compared;
}

TEST(OneTimeCodesArithmetic, OneSourceGetsAboutThirtyGuessesComparedInADayAndACrowdTheHourlyBudget) {
    const int one = ComparedInADay(1);
    EXPECT_LE(one, 40);
    EXPECT_GE(one, 20);
    const int crowd = ComparedInADay(20);
    EXPECT_LE(crowd, static_cast<int>(kDefaultWrongPerHour) * 24);
    RecordProperty("compared_one_source_day", one);
    RecordProperty("compared_20_sources_day", crowd);
    std::printf("compared in a day: one source %d, 20 sources %d\n", one, crowd);
}

}  // namespace
}  // namespace server
