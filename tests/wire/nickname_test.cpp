// The one nickname rule both sides check, against what its text promises.
#include <gtest/gtest.h>

#include <string>

#include "wire/nickname.h"

namespace {

TEST(NicknameRule, TakesWhatItsTextSaysAndNothingElse) {
    struct Case {
        const char* nickname;
        bool valid;
    };
    const Case cases[] = {
        {"Ann", true},         {"Annabell", true},   {"Zoe22", true},     {"a_b-c.d", true},
        {"...", true},         {"An", false},        {"Annabelle", false}, {"", false},
        {"A n", false},        {"Zo\xc3\xab" "22", false},   // a letter with an accent (UTF-8)
        {"ab!", false},        {"ab\t1", false},     {"ab/c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wire::IsValidNickname(c.nickname), c.valid) << '"' << c.nickname << '"';
    // Every character the text names: letters a-z either case, digits, _ - and .
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(wire::IsNicknameCharacter(c)) << c;
    for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(wire::IsNicknameCharacter(c)) << c;
    for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(wire::IsNicknameCharacter(c)) << c;
    int others = 0;
    for (int b = 0; b < 256; ++b) others += wire::IsNicknameCharacter(static_cast<char>(b)) ? 1 : 0;
    EXPECT_EQ(others, 26 + 26 + 10 + 3) << "_ - . and no other";
    EXPECT_EQ(std::string(wire::kNicknameRule), "A nickname has 3 to 8 letters a-z, digits, _ - or .");
}

}  // namespace
