// The sign-in codes as a state machine: the right code in time signs in once; wrong
// codes use up tries; time runs out; a number without a code has nothing to check.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "one_time_codes.h"

namespace server {
namespace {

constexpr std::int32_t kCode = 4711;
constexpr char kMobile[] = "09170000001";

struct Try {
    std::uint64_t atMs;         // time of the try, after an issue at 0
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
    codes.IssueKnown(kMobile, kCode, 0);
    for (std::size_t i = 0; i < GetParam().tries.size(); ++i) {
        const Try& t = GetParam().tries[i];
        const CodeCheck got = codes.Check(kMobile, t.code, t.atMs);
        EXPECT_EQ(got, t.expected) << "try " << i << ": got " << CodeCheckName(got);
    }
}

constexpr std::uint64_t kLate = kCodeLifetimeMs;
constexpr std::uint64_t kJustInTime = kCodeLifetimeMs - 1;

INSTANTIATE_TEST_SUITE_P(
    Cases, OneTimeCodeTest,
    ::testing::Values(
        CodeCase{"RightCodeSignsInOnce", {{10, kCode, CodeCheck::Accepted}, {20, kCode, CodeCheck::NoCode}}},
        CodeCase{"RightCodeJustInTime", {{kJustInTime, kCode, CodeCheck::Accepted}}},
        CodeCase{"WrongThenRight", {{10, 1234, CodeCheck::Wrong}, {20, kCode, CodeCheck::Accepted}}},
        CodeCase{"ExpiredCode", {{kLate, kCode, CodeCheck::Expired}, {kLate + 1, kCode, CodeCheck::NoCode}}},
        CodeCase{"TooManyTries",
                 {{10, 1, CodeCheck::Wrong}, {20, 2, CodeCheck::Wrong}, {30, 3, CodeCheck::TooManyTries},
                  {40, kCode, CodeCheck::Locked}}},
        CodeCase{"TwoWrongTriesLeaveTheLastOne",
                 {{10, 1, CodeCheck::Wrong}, {20, 2, CodeCheck::Wrong}, {30, kCode, CodeCheck::Accepted}}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST(OneTimeCodes, ANewCodeReplacesTheOldButNotTheTries) {
    OneTimeCodes codes;
    codes.IssueKnown(kMobile, kCode, 0);
    EXPECT_EQ(codes.Check(kMobile, 1, 10), CodeCheck::Wrong);
    EXPECT_EQ(codes.Check(kMobile, 2, 10), CodeCheck::Wrong);
    ASSERT_EQ(codes.IssueKnown(kMobile, 5555, 100), CodeIssue::Issued);
    EXPECT_EQ(codes.Check(kMobile, kCode, 110), CodeCheck::TooManyTries) << "the old code is gone, the tries count on";
    EXPECT_EQ(codes.Check(kMobile, 5555, 110), CodeCheck::Locked) << "even the right code waits out the lock-out";
    EXPECT_EQ(codes.Check("09170000002", 5555, 110), CodeCheck::NoCode);
}

// Wrong tries spread over reissued codes lock the number, each lock-out twice as long
// as the one before; the right code in time resets the count.
TEST(OneTimeCodes, WrongTriesOverReissuesLockTheNumberForLongerEachTime) {
    constexpr std::uint64_t kLockout = 1000;
    constexpr std::uint64_t kWindow = 10;   // a short request window: reissues are not what is tested here
    OneTimeCodes codes(kLockout, kWindow);
    std::uint64_t now = 0;
    std::uint64_t expected = kLockout;
    for (int round = 0; round < 4; ++round) {
        for (int t = 0; t < kCodeTries; ++t) {
            now += kWindow;
            ASSERT_EQ(codes.IssueKnown(kMobile, kCode, now), CodeIssue::Issued) << "round " << round << " try " << t;
            const CodeCheck c = codes.Check(kMobile, kCode + 1, now);
            EXPECT_EQ(c, t + 1 < kCodeTries ? CodeCheck::Wrong : CodeCheck::TooManyTries) << CodeCheckName(c);
        }
        EXPECT_EQ(codes.LockedForMs(kMobile, now), expected);
        std::int32_t code = 0;
        EXPECT_EQ(codes.Issue(kMobile, now + expected - 1, code), CodeIssue::Locked);
        now += expected;
        expected *= 2;
    }
    ASSERT_EQ(codes.IssueKnown(kMobile, kCode, now), CodeIssue::Issued);
    EXPECT_EQ(codes.Check(kMobile, kCode, now), CodeCheck::Accepted);
    // After a success the count starts over: two wrong tries do not lock.
    codes.IssueKnown(kMobile, kCode, now + kWindow);
    EXPECT_EQ(codes.Check(kMobile, 1, now + kWindow), CodeCheck::Wrong);
    EXPECT_EQ(codes.Check(kMobile, 2, now + kWindow), CodeCheck::Wrong);
}

TEST(OneTimeCodes, RequestsPerNumberAreLimitedPerWindowAndPendingCodesAreCapped) {
    OneTimeCodes codes;
    for (int i = 0; i < kCodeRequestsPerNumber; ++i) EXPECT_EQ(codes.IssueKnown(kMobile, kCode, i), CodeIssue::Issued);
    EXPECT_EQ(codes.IssueKnown(kMobile, kCode, 100), CodeIssue::TooMany);
    EXPECT_EQ(codes.IssueKnown(kMobile, kCode, kCodeWindowMs), CodeIssue::Issued) << "a new window";

    OneTimeCodes many;
    std::int32_t code = 0;
    for (std::size_t i = 0; i < kMaxPendingCodes; ++i)
        ASSERT_EQ(many.Issue("09" + std::to_string(100000000 + i), 0, code), CodeIssue::Issued);
    EXPECT_EQ(many.Issue("09999999999", 0, code), CodeIssue::Full);
    many.Expire(kCodeLifetimeMs);
    EXPECT_EQ(many.Issue("09999999999", kCodeLifetimeMs, code), CodeIssue::Issued) << "expired codes make room";
}

TEST(OneTimeCodes, IssuedCodesHaveFourDigitsAndExpireFromTheTable) {
    OneTimeCodes codes;
    for (int i = 0; i < 200; ++i) {
        std::int32_t c = 0;
        ASSERT_EQ(codes.Issue("0917000" + std::to_string(1000 + i), 0, c), CodeIssue::Issued);
        EXPECT_GE(c, 1000);
        EXPECT_LE(c, 9999);
    }
    EXPECT_EQ(codes.Pending(), 200u);
    codes.Expire(kCodeLifetimeMs - 1);
    EXPECT_EQ(codes.Pending(), 200u);
    codes.Expire(kCodeLifetimeMs);
    EXPECT_EQ(codes.Pending(), 0u);
}

}  // namespace
}  // namespace server
