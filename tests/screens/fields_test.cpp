// The forms through the real event path with the real pictures: typing, Tab,
// Backspace, Return and clicks on the drawn boxes, and the exact frames each
// submit sends.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "generated_res.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "account/account.h"
#include "screens/money_ask.h"
#include "screens/notices.h"
#include "screens/text_field.h"
#include "screens_fixture.h"
#include "shell/main_loop.h"
#include "shell/money_ask_box.h"
#include "shell/settings_panel.h"
#include "shell/screen_state.h"
#include "wire/nickname.h"

namespace screenstest {
namespace {

class FieldsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        REQUIRE_GENERATED_RES(LoadRealAssets());
    }

    void ClickField(std::int32_t screen, std::uint8_t focus) {
        const screens::TextField& f = Field(screen, focus);
        Click(f.centerX, f.centerY);
    }
    void ClickAt(const SDL_Rect& r) { Click(r.x + r.w / 2, r.y + r.h / 2); }
    // Says yes to a wallet form's question, when one is up.
    void SayYes() {
        if (screens::MoneyAskShown()) ClickAt(shell::MoneyAskButton(shell::MoneyAskControl::Confirm));
    }
    // Types text the way a window does: it sends text events only while text input
    // is on. False when the keys were lost that way.
    bool TypeAsTheWindowDoes(const char* text) {
        if (!SDL_IsTextInputActive()) return false;
        Type(text);
        return true;
    }
};

TEST_F(FieldsTest, EighteenFieldsInListOrderWithTheirPlaces) {
    struct Row {
        std::int32_t screen;
        const char* label;
        std::uint8_t focus;
        std::int32_t maxLength;
        bool button;
    };
    const Row rows[] = {{3, "Mobile Number", 0, 12, false},       {3, "Submit", 1, 0, true},
                        {6, "OTP Code", 0, 6, false},             {6, "Submit", 1, 0, true},
                        {15, "Friend Code", 0, 6, false},         {15, "Join", 1, 0, true},
                        {7, "Referral ID", 0, 5, false},          {7, "Submit", 1, 0, true},
                        {23, "Agent User ID.", 0, 16, false},     {23, "Add eCoins", 1, 16, false},
                        {24, "E-Wallet Mobile No.", 0, 12, false}, {24, "eCoins to cash out", 1, 16, false},
                        {24, "Cash Out", 2, 0, true},
                        {8, "User ID", 0, 5, false},              {8, "Cashin Amount", 1, 16, false},
                        {8, "Cash In", 2, 0, true},               {4, "Nick Name", 0, 8, false},
                        {4, "Submit", 1, 0, true}};
    const auto& list = screens::Fields().TextFields;
    ASSERT_EQ(list.size(), std::size(rows));
    const gfx::Sprite* input = gfx::FindSprite(gfx::kSpriteInputBox);
    const gfx::Sprite* button = gfx::FindSprite(gfx::kSpriteSubmitBox);
    const float hi = input->height * input->scaleY;
    const float hb = button->height * button->scaleY;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const screens::TextField& f = *list[i];
        EXPECT_EQ(f.screen, rows[i].screen) << i;
        EXPECT_EQ(f.label, rows[i].label) << i;
        EXPECT_EQ(f.focusId, rows[i].focus) << i;
        EXPECT_EQ(f.maxLength, rows[i].maxLength) << i;
        EXPECT_EQ(f.isButton, rows[i].button) << i;
        EXPECT_EQ(f.background, rows[i].button ? button : input) << i;
        EXPECT_EQ(f.centerX, 640) << i;
    }
    // First fields two box heights down; buttons below; second inputs 1.5 heights below.
    EXPECT_EQ(list[0]->centerY, static_cast<int>(2 * hi));
    EXPECT_EQ(list[1]->centerY, static_cast<int>(static_cast<float>(list[0]->centerY + list[0]->height / 2 + hb / 1.5)));
    EXPECT_EQ(list[9]->centerY, list[8]->centerY + list[8]->height + list[8]->height / 2);
    EXPECT_EQ(list[12]->centerY, static_cast<int>(static_cast<float>(list[11]->centerY + list[11]->height / 2 + hb / 1.5)));
    EXPECT_EQ(list[14]->centerY, static_cast<int>(static_cast<float>(list[13]->centerY + list[13]->height / 2 + hi / 1.5)));
    EXPECT_EQ(list[15]->centerY, static_cast<int>(static_cast<float>(list[14]->centerY + list[14]->height / 2 + hb / 1.5)));
}

TEST_F(FieldsTest, MobileNeedsElevenDigitsAndTakesAtMostTwelve) {
    Enter(core::kScreenMobile);
    TypeEach("0917123456");
    Key(SDLK_RETURN);
    EXPECT_TRUE(Sent().empty()) << "ten digits send nothing";
    EXPECT_EQ(Field(3, 0).hint, "A mobile number has 11 or 12 digits.") << "and the field says why";
    EXPECT_EQ(Field(3, 0).text, "0917123456");
    TypeEach("78");
    EXPECT_TRUE(Field(3, 0).hint.empty()) << "an accepted character takes the reason away";
    TypeEach("9");
    EXPECT_EQ(Field(3, 0).text, "091712345678") << "the thirteenth character is not accepted";
    EXPECT_EQ(Field(3, 0).hint, "At most 12 digits.");
    Key(SDLK_RETURN);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Frame want(20, 0);
    want[0] = 0xC1;
    want[2] = 20;
    want[4] = 0xF1;
    want[6] = 0x00;
    const std::string number = "091712345678";
    std::copy(number.begin(), number.end(), want.begin() + 7);
    EXPECT_EQ(sent[0], want);
    EXPECT_EQ(Field(3, 0).text, number) << "kept: a number the server refuses can be mended";
}

TEST_F(FieldsTest, OneTimeCodeGoesOutAsItsLeadingNumber) {
    struct Case {
        const char* typed;
        bool sends;
        std::int32_t code;
    };
    // Four digits (a server that sends four) to six (ours); a seventh is not taken.
    const Case cases[] = {{"123", false, 0},        {"1234", true, 1234},     {"12ab", true, 12},
                          {"abcd", true, 0},        {"123456", true, 123456}, {"012345", true, 12345}};
    for (const Case& c : cases) {
        Enter(core::kScreenOtp);
        TypeEach(c.typed);
        Key(SDLK_RETURN);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.typed;
        EXPECT_EQ(Field(6, 0).text, c.typed) << "the code stays, sent or not";
        if (!c.sends) {
            EXPECT_EQ(Field(6, 0).hint, "The code has 4 to 6 digits.");
            continue;
        }
        EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x06));
        EXPECT_EQ(sent[0].size(), 12u);
        EXPECT_EQ(I32At(sent[0], 8), c.code) << c.typed;
    }
}

TEST_F(FieldsTest, NicknameNeedsThreeCharacters) {
    Enter(core::kScreenNickname);
    TypeEach("ab");
    Key(SDLK_RETURN);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Field(4, 0).text, "ab") << "the text stays for correction";
    TypeEach("c");
    Key(SDLK_RETURN);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x08));
    ASSERT_EQ(sent[0].size(), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 7)), "abc");
    EXPECT_EQ(sent[0][10], 0);
}

// The client checks the server's own nickname rule and says it in the server's words,
// so what the form says it takes is what the server takes.
TEST_F(FieldsTest, NicknameFollowsTheOneRuleBothSidesCheck) {
    struct Case {
        const char* typed;
        bool sends;
    };
    const Case cases[] = {{"Zoe22", true},  {"a_b-c.d", true}, {"Zo\xc3\xab" "22", false},
                          {"ab", false},    {"A n", false},    {"ab!", false}};
    for (const Case& c : cases) {
        core::Screen().CurrentState = core::kScreenHome;
        Enter(core::kScreenNickname);
        Type(c.typed);
        Key(SDLK_RETURN);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.typed;
        EXPECT_EQ(Field(4, 0).text, c.typed) << "kept, sent or not";
        if (c.sends) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 7)), c.typed);
            EXPECT_EQ(Field(4, 0).hint, "");
        } else {
            EXPECT_EQ(Field(4, 0).hint, wire::kNicknameRule) << c.typed;
        }
    }
}

TEST_F(FieldsTest, EveryFormSendsItsExactBytes) {
    struct Case {
        const char* name;
        std::int32_t screen;
        std::vector<std::string> typed;   // per field, focus 0 then 1 (clicked into)
        std::uint8_t opcode, sub;
        std::size_t length;
        std::vector<std::pair<std::size_t, std::int32_t>> ints;   // offset -> value
        bool emptied;
    };
    const Case cases[] = {
        {"referral", 7, {"10042"}, 0xF1, 0x07, 12, {{8, 10042}}, false},
        {"friend code", 15, {"4711"}, 0xF1, 0x03, 16, {{12, 4711}}, false},
        {"five-digit friend code", 15, {"47115"}, 0xF1, 0x03, 16, {{12, 47115}}, false},
        {"friend code past six digits", 15, {"1234567"}, 0xF1, 0x03, 16, {{12, 123456}}, false},
        {"cash-in", 8, {"1234", "500"}, 0xF4, 0x04, 20, {{8, 1234}, {12, 500}, {16, 0}}, true},
        {"add eCoins", 23, {"9876", "250"}, 0xF4, 0x01, 20, {{8, 9876}, {12, 250}, {16, 0}}, true},
        {"cash-out", 24, {"09171234567", "300"}, 0xF4, 0x02, 36, {{28, 300}, {32, 0}}, true},
    };
    for (const Case& c : cases) {
        core::Screen().CurrentState = core::kScreenHome;
        Enter(c.screen);
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            if (i > 0) ClickField(c.screen, static_cast<std::uint8_t>(i));
            TypeEach(c.typed[i]);
        }
        Key(SDLK_RETURN);
        SayYes();   // the wallet forms ask first
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        const Frame& f = sent[0];
        EXPECT_TRUE(IsPacket(f, c.opcode, c.sub)) << c.name;
        EXPECT_EQ(f.size(), c.length) << c.name;
        for (const auto& [offset, value] : c.ints) EXPECT_EQ(I32At(f, offset), value) << c.name << " @" << offset;
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            EXPECT_EQ(Field(c.screen, static_cast<std::uint8_t>(i)).text.empty(), c.emptied) << c.name;
        }
        if (c.opcode == 0xF1 && c.sub == 0x03) {
            EXPECT_EQ(f[7], 0);
            EXPECT_EQ(f[8], 0);
            EXPECT_EQ(f[9], 1);
        }
        if (c.sub == 0x02 && c.opcode == 0xF4) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 5)), "09171234567");
            EXPECT_EQ(f[25], 0);
        }
        if (c.opcode == 0xF4 && c.sub != 0x02) {
            EXPECT_EQ(f[5], 0);
        }
    }
}

TEST_F(FieldsTest, CashInNeedsAFourByteUserAndAnAmount) {
    struct Case {
        const char* user;
        const char* amount;
        bool sends;
    };
    const Case cases[] = {{"123", "50", false}, {"1234", "", false}, {"1234", "50", true}};
    for (const Case& c : cases) {
        Enter(core::kScreenCashIn);
        Field(8, 1).text.clear();
        TypeEach(c.user);
        ClickField(8, 1);
        TypeEach(c.amount);
        ClickField(8, 2);   // the Cash In box
        EXPECT_TRUE(Sent().empty()) << "nothing before the player says yes";
        EXPECT_EQ(screens::MoneyAskShown(), c.sends) << c.user << "/" << c.amount;
        SayYes();
        EXPECT_EQ(Sent().size(), c.sends ? 1u : 0u) << c.user << "/" << c.amount;
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenCashIn);
    }
}

TEST_F(FieldsTest, CashOutNeedsElevenDigitsAndAnAmount) {
    struct Case {
        const char* number;
        const char* amount;
        bool sends;
    };
    const Case cases[] = {{"0917123456", "50", false}, {"09171234567", "", false}, {"09171234567", "50", true}};
    for (const Case& c : cases) {
        Enter(core::kScreenCashOut);
        Field(24, 1).text.clear();
        TypeEach(c.number);
        Key(SDLK_TAB);   // to the amount
        TypeEach(c.amount);
        Key(SDLK_RETURN);
        EXPECT_TRUE(Sent().empty()) << "nothing before the player says yes";
        SayYes();
        EXPECT_EQ(Sent().size(), c.sends ? 1u : 0u) << c.number << "/" << c.amount;
        EXPECT_EQ(Field(24, 0).text.empty(), c.sends) << "emptied only when sent";
    }
}

TEST_F(FieldsTest, TypingStopsAtTheLimitBetweenCharactersAndTheFrameCarriesItWhole) {
    // A field takes whole characters while they fit its limit, whatever one event
    // carries, so no request ever ends inside a character.
    struct Case {
        std::int32_t screen;
        const char* first;    // typed one byte at a time
        const char* burst;    // then one event
        const char* kept;     // what the field holds, and the frame carries
        std::size_t offset;   // text field in the frame
        std::size_t room;     // text bytes that fit before the terminator
        bool sends = true;    // false: a nickname the one rule refuses (letters a-z only), kept whole
    };
    const char* eAcute = "\xC3\xA9";
    const Case cases[] = {
        {core::kScreenMobile, "0917123456", "7890123456", "091712345678", 7, 12},
        {core::kScreenNickname, "Mara", "bellaxyzxyz", "Marabell", 7, 8},
        {core::kScreenNickname, "abcdefg", eAcute, "abcdefg", 7, 8},                              // 9 bytes
        {core::kScreenNickname, "Mara", "\xC3\xA9\xC3\xA9\xC3\xA9", "Mara\xC3\xA9\xC3\xA9", 7, 8, false},
        {core::kScreenNickname, "Mar", "\xE2\x82\xAC\xE2\x82\xAC", "Mar\xE2\x82\xAC", 7, 8, false},  // euro signs
        {core::kScreenNickname, "Mara", "\xF0\x9F\x83\x8F\x21", "Mara\xF0\x9F\x83\x8F", 7, 8, false},  // a card, '!'
    };
    for (const Case& c : cases) {
        Enter(c.screen);
        TypeEach(c.first);
        Type(c.burst);
        EXPECT_EQ(Field(c.screen, 0).text, c.kept) << c.first << " + " << c.burst;
        Key(SDLK_RETURN);
        const auto sent = Sent();
        if (!c.sends) {
            EXPECT_TRUE(sent.empty()) << c.kept;
            EXPECT_EQ(Field(c.screen, 0).hint, wire::kNicknameRule) << c.kept;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const Frame& f = sent[0];
        const std::string kept = c.kept;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + c.offset), kept.size()), kept);
        for (std::size_t i = kept.size(); i <= c.room; ++i) EXPECT_EQ(f[c.offset + i], 0) << "byte " << i;
    }

    // Typed a character at a time, the nickname takes four two-byte ones and no more.
    Enter(core::kScreenNickname);
    for (int i = 0; i < 6; ++i) Type(eAcute);
    EXPECT_EQ(Field(4, 0).text.size(), 8u);
}

TEST_F(FieldsTest, NumberFieldsTakeDigitsOnlyWithinRange) {
    // User IDs and amounts: anything but a number from 1 to 2^31 - 1 sends nothing,
    // says why beside the field that holds it and keeps the text for correction.
    constexpr int kSends = -1;
    struct Case {
        std::int32_t screen;
        const char* first;
        const char* second;
        int bad;   // the field that says why, or kSends
        std::size_t firstAt;
        std::size_t secondAt;
        std::int32_t firstValue;
        std::int32_t secondValue;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {core::kScreenCashIn, "10042", "250", kSends, 8, 12, 10042, 250},
        {core::kScreenCashIn, "10O42", "250", 0, 0, 0, 0, 0},   // a letter O, not a zero
        {core::kScreenCashIn, "10042", "25O", 1, 0, 0, 0, 0},
        {core::kScreenCashIn, "10042", "0", 1, 0, 0, 0, 0},
        {core::kScreenCashIn, "0000", "5", 0, 0, 0, 0, 0},
        {core::kScreenCashIn, "10042", "-5", 1, 0, 0, 0, 0},
        {core::kScreenCashIn, "10042", "+5", 1, 0, 0, 0, 0},
        {core::kScreenCashIn, "10042", " 42", 1, 0, 0, 0, 0},
        {core::kScreenCashIn, "10042", "2147483647", kSends, 8, 12, 10042, kMax},
        {core::kScreenCashIn, "10042", "2147483648", 1, 0, 0, 0, 0},
        {core::kScreenAddECoins, "10042", "500", kSends, 8, 12, 10042, 500},
        {core::kScreenAddECoins, "1004x", "500", 0, 0, 0, 0, 0},
        {core::kScreenAddECoins, "10042", "1e3", 1, 0, 0, 0, 0},
        {core::kScreenAddECoins, "99999999999", "5", 0, 0, 0, 0, 0},
        {core::kScreenAddECoins, "2147483647", "9999999999999999", 1, 0, 0, 0, 0},
        {core::kScreenCashOut, "09171234567", "75", kSends, 0, 28, 0, 75},
        {core::kScreenCashOut, "09171234567", "7.5", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.first) + " / " + c.second;
        core::Screen().CurrentState = core::kScreenHome;
        Enter(c.screen);
        screens::ResetNotices();
        TypeEach(c.first);
        ClickField(c.screen, 1);
        TypeEach(c.second);
        Key(SDLK_RETURN);
        SayYes();   // the wallet forms ask first
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.bad == kSends ? 1u : 0u) << label;
        EXPECT_TRUE(screens::Notices().notices.empty()) << label << ": nothing over the form";
        if (c.bad == kSends) {
            if (c.firstAt != 0) {
                EXPECT_EQ(I32At(sent[0], c.firstAt), c.firstValue) << label;
            }
            EXPECT_EQ(I32At(sent[0], c.secondAt), c.secondValue) << label;
            continue;
        }
        for (std::uint8_t f = 0; f < 2; ++f) {
            EXPECT_EQ(Field(c.screen, f).hint, f == c.bad ? "Digits only, from 1 to 2147483647." : "")
                << label << ", field " << int{f};
        }
        EXPECT_EQ(core::Screen().CurrentState, c.screen) << label << ": the form stays for correction";
        EXPECT_EQ(Field(c.screen, 0).text, c.first) << label;
        EXPECT_EQ(Field(c.screen, 1).text, c.second) << label;
    }
}

// Codes are digits: letters are refused as they are typed, with the reason beside the
// field, and a code that is not all digits sends nothing (it once went out as 0).
TEST_F(FieldsTest, CodesTakeDigitsOnlyAndAMalformedCodeSendsNothing) {
    constexpr std::int32_t kNone = -1;
    struct Case {
        const char* name;
        std::int32_t screen;
        const char* typed;     // typed a character at a time, or put straight in the field
        bool straightIn;
        const char* kept;      // the field's text after typing
        const char* hint;      // after typing
        std::int32_t sent;     // the code sent on Return, or kNone
        const char* refusal;   // the hint after Return when nothing was sent
    };
    const Case cases[] = {
        {"friend code of digits", core::kScreenFriendCode, "4711", false, "4711", "", 4711, ""},
        {"a letter after three digits", core::kScreenFriendCode, "471a", false, "471", "Digits only.", kNone,
         "A friend code has 4 to 6 digits."},
        {"only letters", core::kScreenFriendCode, "abcd", false, "", "Digits only.", kNone,
         "A friend code has 4 to 6 digits."},
        {"a letter O after the code", core::kScreenFriendCode, "4711O", false, "4711", "Digits only.", 4711, ""},
        {"a letter, then digits again", core::kScreenFriendCode, "47a11", false, "4711", "", 4711, ""},
        {"not digits, put in the field", core::kScreenFriendCode, "12ab", true, "12ab", "", kNone,
         "A friend code has 4 to 6 digits."},
        {"a space, put in the field", core::kScreenFriendCode, " 4711", true, " 4711", "", kNone,
         "A friend code has 4 to 6 digits."},
        {"referral of digits", core::kScreenReferral, "10042", false, "10042", "", 10042, ""},
        {"referral with a letter", core::kScreenReferral, "1004x", false, "1004", "Digits only.", 1004, ""},
        {"referral not digits, put in the field", core::kScreenReferral, "1oo42", true, "1oo42", "", kNone,
         "A referral ID has 4 or 5 digits."},
    };
    for (const Case& c : cases) {
        core::Screen().CurrentState = core::kScreenHome;
        Enter(c.screen);
        if (c.straightIn) {
            Field(c.screen, 0).text = c.typed;
        } else {
            TypeEach(c.typed);
        }
        EXPECT_EQ(Field(c.screen, 0).text, c.kept) << c.name;
        EXPECT_EQ(Field(c.screen, 0).hint, c.hint) << c.name;
        Key(SDLK_RETURN);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.sent == kNone ? 0u : 1u) << c.name;
        if (c.sent == kNone) {
            EXPECT_EQ(Field(c.screen, 0).hint, c.refusal) << c.name;
            EXPECT_EQ(Field(c.screen, 0).text, c.kept) << c.name << ": kept for correction";
            continue;
        }
        const std::size_t at = c.screen == core::kScreenFriendCode ? 12 : 8;
        EXPECT_EQ(I32At(sent[0], at), c.sent) << c.name;
    }
}

TEST_F(FieldsTest, TheFieldsThatHadNoLimitStopAtSixteenBytes) {
    struct Case {
        std::int32_t screen;
        std::uint8_t focus;
    };
    const Case cases[] = {{core::kScreenAddECoins, 0},
                          {core::kScreenAddECoins, 1},
                          {core::kScreenCashOut, 1},
                          {core::kScreenCashIn, 1}};
    for (const Case& c : cases) {
        Enter(c.screen);
        ClickField(c.screen, c.focus);
        for (int i = 0; i < 5000; ++i) Type("1234567890");   // 50,000 bytes
        EXPECT_EQ(Field(c.screen, c.focus).text, "1234567890123456") << Field(c.screen, c.focus).label;
    }
}

TEST_F(FieldsTest, AddECoinsAlwaysLeavesAndSwapsWithThePreviousScreen) {
    core::Screen().CurrentState = core::kScreenHome;
    Enter(core::kScreenAddECoins);
    Key(SDLK_RETURN);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenAddECoins);
    // Home is where Escape stops: it opens the settings, never a screen behind home.
    Key(SDLK_ESCAPE);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_TRUE(shell::SettingsPanel().open);
}

TEST_F(FieldsTest, TabMovesBetweenTheInputsOfEveryForm) {
    // The cash-in form's Tab used to go back to the user ID, so an amount typed after it
    // went into the user ID ("10015").
    struct Case {
        std::int32_t screen;
        bool twoInputs;
        std::vector<std::string> typed;   // two texts, Tab after each
    };
    const Case cases[] = {{core::kScreenCashIn, true, {"10042", "15"}},
                          {core::kScreenCashOut, true, {"09171234567", "300"}},
                          {core::kScreenAddECoins, true, {"10042", "500"}},
                          {core::kScreenMobile, false, {"0917", "1234"}},
                          {core::kScreenNickname, false, {"Ma", "ra"}}};
    for (const Case& c : cases) {
        core::Screen().CurrentState = core::kScreenHome;
        Enter(c.screen);
        for (const std::string& t : c.typed) {
            TypeEach(t);
            Key(SDLK_TAB);
        }
        if (c.twoInputs) {
            EXPECT_EQ(Field(c.screen, 0).text, c.typed[0]) << c.screen;
            EXPECT_EQ(Field(c.screen, 1).text, c.typed[1]) << c.screen;
            EXPECT_EQ(screens::Fields().FocusedFieldId, 0) << "round the end to the first input";
        } else {
            // A form with one input keeps the focus on it: both texts went there.
            EXPECT_EQ(Field(c.screen, 0).text, c.typed[0] + c.typed[1]) << c.screen;
        }
    }
    // Shift+Tab goes back.
    Enter(core::kScreenCashIn);
    SDL_Event back = testsupport::KeyEvent(SDLK_TAB);
    back.key.keysym.mod = KMOD_LSHIFT;
    shell::HandleEvent(back);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 1);
    shell::HandleEvent(back);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 0);
}

TEST_F(FieldsTest, MoneyAsksWithTheAmountAndTheTargetAndCancelSendsNothing) {
    struct Case {
        std::int32_t screen;
        const char* first;
        const char* amount;
        const char* title;
        const char* target;   // a line of the question names it
    };
    const Case cases[] = {
        {core::kScreenCashOut, "09181234567", "300", "Cash out 300 eCoins?", "09181234567"},
        {core::kScreenCashIn, "10042", "250", "Cash in 250 eCoins?", "10042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        core::Screen().CurrentState = core::kScreenHome;
        Enter(c.screen);
        TypeEach(c.first);
        Key(SDLK_TAB);
        TypeEach(c.amount);
        Key(SDLK_RETURN);
        ASSERT_TRUE(screens::MoneyAskShown());
        const screens::MoneyAsk& ask = screens::PendingMoneyAsk();
        EXPECT_EQ(ask.title, c.title);
        std::string lines;
        for (const std::string& l : ask.lines) lines += l + "\n";
        EXPECT_NE(lines.find(c.amount), std::string::npos) << lines;
        EXPECT_NE(lines.find(c.target), std::string::npos) << lines;

        // While it is up nothing else answers: a second Return, typing, a click beside it.
        Key(SDLK_RETURN);
        TypeEach("9");
        Click(10, 10);
        DrawFrames();
        EXPECT_TRUE(Sent().empty()) << "Return never says yes";
        EXPECT_EQ(Field(c.screen, 1).text, c.amount);

        // Cancel: nothing sent, the form keeps its text for another try.
        ClickAt(shell::MoneyAskButton(shell::MoneyAskControl::Cancel));
        EXPECT_FALSE(screens::MoneyAskShown());
        EXPECT_TRUE(Sent().empty()) << "cancelled money never leaves";
        EXPECT_EQ(Field(c.screen, 0).text, c.first);
        EXPECT_EQ(Field(c.screen, 1).text, c.amount);

        // Escape answers no as well, and leaves the form only at the next press.
        Key(SDLK_RETURN);
        ASSERT_TRUE(screens::MoneyAskShown());
        Key(SDLK_ESCAPE);
        EXPECT_FALSE(screens::MoneyAskShown());
        EXPECT_EQ(core::Screen().CurrentState, c.screen);
        EXPECT_TRUE(Sent().empty());

        // Yes: the one request, and the form is emptied.
        Key(SDLK_RETURN);
        DrawFrames();
        ClickAt(shell::MoneyAskButton(shell::MoneyAskControl::Confirm));
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(IsPacket(sent[0], 0xF4, c.screen == core::kScreenCashOut ? 0x02 : 0x04));
        EXPECT_TRUE(Field(c.screen, 0).text.empty());
        EXPECT_FALSE(screens::MoneyAskShown());
    }
}

TEST_F(FieldsTest, AQuestionLeftOpenGoesWithItsForm) {
    // The server sends the player elsewhere while the question is up: coming back to the
    // form later shows a blank form, not the old question.
    Enter(core::kScreenCashOut);
    TypeEach("09181234567");
    Key(SDLK_TAB);
    TypeEach("300");
    Key(SDLK_RETURN);
    ASSERT_TRUE(screens::MoneyAskShown());
    shell::ChangeScreen(core::kScreenHome);
    Enter(core::kScreenCashOut);
    EXPECT_FALSE(screens::MoneyAskShown());
    ClickAt(shell::MoneyAskButton(shell::MoneyAskControl::Confirm));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FieldsTest, BackspaceRemovesOneWholeCharacter) {
    Enter(core::kScreenAddECoins);
    Key(SDLK_BACKSPACE);
    EXPECT_TRUE(Field(23, 0).text.empty());
    // 'a', then characters of two, three and four bytes.
    Type("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x83\x8F");
    ASSERT_EQ(Field(23, 0).text.size(), 10u);
    const char* after[] = {"a\xC3\xA9\xE2\x82\xAC", "a\xC3\xA9", "a", ""};
    for (const char* want : after) {
        Key(SDLK_BACKSPACE);
        EXPECT_EQ(Field(23, 0).text, want);
    }
}

TEST_F(FieldsTest, TheFocusedFieldTakesTypingAfterASubmitClickThatSentNothing) {
    // A click on Submit used to stop text input; with too short a number nothing was
    // sent and the screen stayed, so the next keys were dropped without a sign.
    Enter(core::kScreenMobile);
    TypeEach("0917");
    ClickField(3, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(TypeAsTheWindowDoes("1234567"));
    EXPECT_EQ(Field(3, 0).text, "09171234567");
    ClickField(3, 1);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "the screen stays until the server answers";

    // A click beside the boxes does not end typing either.
    Click(5, 700);
    EXPECT_TRUE(SDL_IsTextInputActive());
}

TEST_F(FieldsTest, EscapeBackIntoAFormTakesTypingAgain) {
    // The code screen goes back to the number (mistyped), which keeps its text and takes typing.
    Enter(core::kScreenMobile);
    TypeEach("0917");
    Enter(core::kScreenOtp);
    SDL_StopTextInput();
    Key(SDLK_ESCAPE);
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenMobile);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_TRUE(TypeAsTheWindowDoes("5"));
    EXPECT_EQ(Field(core::kScreenMobile, 0).text, "09175") << "Escape keeps the texts and the focus";
}

TEST_F(FieldsTest, EnteringAFormEmptiesEveryField) {
    struct Case {
        std::int32_t screen;
        std::int32_t close;
    };
    const Case cases[] = {{core::kScreenCashIn, gfx::kSpriteCloseCashIn}, {core::kScreenCashOut, gfx::kSpriteCloseCashOut}};
    for (const Case& c : cases) {
        Enter(c.screen);
        TypeEach("1234");
        ClickField(c.screen, 1);
        TypeEach("5000");
        ClickSprite(c.close);
        ASSERT_EQ(core::Screen().CurrentState, core::kScreenHome);
        Enter(c.screen);
        EXPECT_TRUE(Field(c.screen, 0).text.empty());
        EXPECT_TRUE(Field(c.screen, 1).text.empty()) << "the second field is emptied too";
    }
}

TEST_F(FieldsTest, KeypadEnterSubmitsLikeReturn) {
    Enter(core::kScreenMobile);
    TypeEach("09171234567");
    Key(SDLK_KP_ENTER);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x00));
}

TEST_F(FieldsTest, F8OnTheAddECoinsScreenDoesNothing) {
    // A second F8 used to make 23 its own previous screen: no close button, and Escape
    // and Return both stayed there.
    net::Account().masterAgentFlag = true;
    shell::ChangeScreen(core::kScreenHome);
    Key(SDLK_F8);
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenAddECoins);
    Key(SDLK_F8);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenAddECoins);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenHome);
    Key(SDLK_ESCAPE);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);

    Key(SDLK_F8);
    Key(SDLK_F8);
    Key(SDLK_RETURN);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "Return with empty fields goes back";
}

TEST_F(FieldsTest, FieldTextIsDrawnAsUtf8) {
    // An e-acute takes the room of an e, not of the two glyphs its bytes would be one
    // at a time.
    Enter(core::kScreenNickname);
    screens::Fields().FocusedFieldId = 1;   // no caret in the box
    auto rightmostText = [&](const char* text) {
        Field(4, 0).text = text;
        DrawFrames();
        const screens::TextField& f = Field(4, 0);
        const int left = f.centerX - f.width / 2;
        for (int x = f.centerX + f.width / 2 - 4; x > left; --x) {
            for (int y = f.centerY - 8; y <= f.centerY + 8; ++y) {
                const SDL_Color c = testsupport::ReadPixel(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) return x;
            }
        }
        return left;
    };
    const int plain = rightmostText("Rene");
    const int accented = rightmostText("Ren\xC3\xA9");
    EXPECT_NEAR(accented, plain, 2);
}

TEST_F(FieldsTest, ClicksFocusInputsAndSubmitOnTheReleaseOnly) {
    Enter(core::kScreenCashOut);
    ClickField(24, 1);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 1);
    TypeEach("77");
    EXPECT_EQ(Field(24, 1).text, "77");
    EXPECT_TRUE(Field(24, 0).text.empty());

    Enter(core::kScreenMobile);
    TypeEach("09171234567");
    const screens::TextField& submit = Field(3, 1);
    Press(submit.centerX, submit.centerY);
    EXPECT_TRUE(Sent().empty()) << "never on the press";
    Release(submit.centerX, submit.centerY);
    EXPECT_EQ(Sent().size(), 1u);

    // The box of a field of another screen is dead here.
    Enter(core::kScreenNickname);
    const screens::TextField& other = Field(24, 1);
    Click(other.centerX, other.centerY);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 0);
}

TEST_F(FieldsTest, TheCashOutQuestionAsDrawn) {
    Enter(core::kScreenCashOut);
    TypeEach("09181234567");
    Key(SDLK_TAB);
    TypeEach("300");
    DrawFrames();
    testsupport::SaveScreenshot("cash_out_form");
    const screens::TextField& button = Field(24, 2);
    const SDL_Color buttonPixel = testsupport::ReadPixel(button.centerX - button.width / 2 + 6, button.centerY);
    Key(SDLK_RETURN);
    DrawFrames();
    testsupport::SaveScreenshot("cash_out_confirmation");
    // The yes button is drawn where it takes its click, and the form under it is dimmed.
    const SDL_Rect yes = shell::MoneyAskButton(shell::MoneyAskControl::Confirm);
    const SDL_Color inside = testsupport::ReadPixel(yes.x + 6, yes.y + yes.h / 2);
    EXPECT_GT(inside.g, inside.r) << "the green yes button";
    const SDL_Color dimmed = testsupport::ReadPixel(button.centerX - button.width / 2 + 6, button.centerY);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, buttonPixel.r + buttonPixel.g + buttonPixel.b);
}

TEST_F(FieldsTest, FormScreensAsDrawn) {
    struct Shot {
        std::int32_t screen;
        const char* name;
        const char* typed;
    };
    const Shot shots[] = {{core::kScreenMobile, "mobile_entry", "0917123"},
                          {core::kScreenOtp, "code_entry", ""},
                          {core::kScreenNickname, "nickname", "Mara"},
                          {core::kScreenCashOut, "cash_out", "09171234567"}};
    for (const Shot& s : shots) {
        Enter(s.screen);
        TypeEach(s.typed);
        DrawFrames();
        testsupport::SaveScreenshot(s.name);
        // The input box is drawn over the dimmed background at its place.
        const screens::TextField& f = Field(s.screen, 0);
        const SDL_Color background = testsupport::ReadPixel(5, 5);
        const SDL_Color box = testsupport::ReadPixel(f.centerX + f.width / 2 - 4, f.centerY);
        EXPECT_NE(box.r + box.g + box.b, background.r + background.g + background.b) << s.name;
    }
}

}  // namespace
}  // namespace screenstest
