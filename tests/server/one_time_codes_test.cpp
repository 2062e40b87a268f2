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
                  {40, kCode, CodeCheck::NoCode}}},
        CodeCase{"TwoWrongTriesLeaveTheLastOne",
                 {{10, 1, CodeCheck::Wrong}, {20, 2, CodeCheck::Wrong}, {30, kCode, CodeCheck::Accepted}}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST(OneTimeCodes, ANewCodeReplacesTheOldAndRestoresTheTries) {
    OneTimeCodes codes;
    codes.IssueKnown(kMobile, kCode, 0);
    EXPECT_EQ(codes.Check(kMobile, 1, 10), CodeCheck::Wrong);
    EXPECT_EQ(codes.Check(kMobile, 2, 10), CodeCheck::Wrong);
    codes.IssueKnown(kMobile, 5555, 100);
    EXPECT_EQ(codes.Check(kMobile, kCode, 110), CodeCheck::Wrong) << "the old code is gone";
    EXPECT_EQ(codes.Check(kMobile, 1, 110), CodeCheck::Wrong) << "three fresh tries";
    EXPECT_EQ(codes.Check(kMobile, 5555, 110), CodeCheck::Accepted);
    EXPECT_EQ(codes.Check("09170000002", 5555, 110), CodeCheck::NoCode);
}

TEST(OneTimeCodes, IssuedCodesHaveFourDigitsAndExpireFromTheTable) {
    OneTimeCodes codes;
    for (int i = 0; i < 200; ++i) {
        const std::int32_t c = codes.Issue("0917000" + std::to_string(1000 + i), 0);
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
