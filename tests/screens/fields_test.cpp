// The forms through the real event path with the real pictures: typing, Tab,
// Backspace, Return and clicks on the drawn boxes, and the exact frames each
// submit sends.
#include <gtest/gtest.h>

#include <limits>

#include "generated_res.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "screens/text_field.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"

namespace screenstest {
namespace {

class FieldsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        REQUIRE_GENERATED_RES(LoadRealAssets());
    }

    void Enter(std::int32_t state) {
        shell::ChangeScreen(state);
        DrawFrames();
    }
    static screens::TextField& Field(std::int32_t screen, std::uint8_t focus) {
        for (auto& f : screens::Fields().TextFields) {
            if (f->screen == screen && f->focusId == focus) return *f;
        }
        ADD_FAILURE() << "no field " << int(focus) << " on screen " << screen;
        return *screens::Fields().TextFields.front();
    }
    void ClickField(std::int32_t screen, std::uint8_t focus) {
        const screens::TextField& f = Field(screen, focus);
        Click(f.centerX, f.centerY);
    }
    // Types each character as its own event.
    void TypeEach(const std::string& text) {
        for (char c : text) Type(std::string(1, c).c_str());
    }
};

TEST_F(FieldsTest, SeventeenFieldsInListOrderWithTheirPlaces) {
    struct Row {
        std::int32_t screen;
        const char* label;
        std::uint8_t focus;
        std::int32_t maxLength;
        bool button;
    };
    const Row rows[] = {{3, "Mobile Number", 0, 12, false},       {3, "Submit", 1, 0, true},
                        {6, "OTP Code", 0, 4, false},             {6, "Submit", 1, 0, true},
                        {15, "Friend Code", 0, 4, false},         {15, "Join", 1, 0, true},
                        {7, "Referral ID", 0, 5, false},          {7, "Submit", 1, 0, true},
                        {23, "Agent User ID.", 0, 0, false},      {23, "Add eCoins", 1, 0, false},
                        {24, "E-Wallet Mobile No.", 0, 12, false}, {24, "Cashout eCoins", 1, 0, false},
                        {8, "User ID", 0, 5, false},              {8, "Cashin Amount", 1, 0, false},
                        {8, "Submit", 2, 0, true},                {4, "Nick Name", 0, 8, false},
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
    EXPECT_EQ(list[13]->centerY, static_cast<int>(static_cast<float>(list[12]->centerY + list[12]->height / 2 + hi / 1.5)));
    EXPECT_EQ(list[14]->centerY, static_cast<int>(static_cast<float>(list[13]->centerY + list[13]->height / 2 + hb / 1.5)));
}

TEST_F(FieldsTest, MobileNeedsElevenDigitsAndTakesAtMostTwelve) {
    Enter(core::kScreenMobile);
    TypeEach("0917123456");
    Key(SDLK_RETURN);
    EXPECT_TRUE(Sent().empty()) << "ten digits send nothing";
    TypeEach("789");
    EXPECT_EQ(Field(3, 0).text, "091712345678") << "the thirteenth character is not accepted";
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
    EXPECT_TRUE(Field(3, 0).text.empty());
}

TEST_F(FieldsTest, OneTimeCodeGoesOutAsItsLeadingNumber) {
    struct Case {
        const char* typed;
        bool sends;
        std::int32_t code;
    };
    const Case cases[] = {{"123", false, 0}, {"1234", true, 1234}, {"12ab", true, 12}, {"abcd", true, 0}};
    for (const Case& c : cases) {
        Enter(core::kScreenOtp);
        TypeEach(c.typed);
        Key(SDLK_RETURN);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.typed;
        if (!c.sends) continue;
        EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x06));
        EXPECT_EQ(sent[0].size(), 12u);
        EXPECT_EQ(I32At(sent[0], 8), c.code) << c.typed;
        EXPECT_TRUE(Field(6, 0).text.empty());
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
        {"referral", 7, {"10042"}, 0xF1, 0x07, 12, {{8, 10042}}, true},
        {"friend code", 15, {"4711"}, 0xF1, 0x03, 16, {{12, 4711}}, false},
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
        ClickField(8, 2);   // the Submit box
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
        Key(SDLK_TAB);   // screen 24 toggles between its two inputs
        TypeEach(c.amount);
        Key(SDLK_RETURN);
        EXPECT_EQ(Sent().size(), c.sends ? 1u : 0u) << c.number << "/" << c.amount;
        EXPECT_EQ(Field(24, 0).text.empty(), c.sends) << "emptied only when sent";
    }
}

TEST_F(FieldsTest, OneLongTextEventIsCutToTheFramesRoom) {
    // One event is appended whole even past the limit; the frame keeps its terminator.
    struct Case {
        std::int32_t screen;
        const char* first;    // typed one character at a time
        const char* burst;    // then one event
        std::size_t offset;   // text field in the frame
        std::size_t room;     // text bytes that fit before the terminator
    };
    const Case cases[] = {{core::kScreenMobile, "0917123456", "7890123456", 7, 12},
                          {core::kScreenNickname, "Mara", "bellaxyzxyz", 7, 8}};
    for (const Case& c : cases) {
        Enter(c.screen);
        TypeEach(c.first);
        Type(c.burst);
        const std::string typed = std::string(c.first) + c.burst;
        EXPECT_EQ(Field(c.screen, 0).text, typed);
        Key(SDLK_RETURN);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        const Frame& f = sent[0];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + c.offset), c.room), typed.substr(0, c.room));
        EXPECT_EQ(f[c.offset + c.room], 0) << "the terminator stays inside the frame";
    }
}

TEST_F(FieldsTest, NumbersPastThe32BitRangeAreClamped) {
    struct Case {
        const char* amount;
        std::int32_t sent;
    };
    const Case cases[] = {{"99999999999", std::numeric_limits<std::int32_t>::max()},
                          {"2147483648", std::numeric_limits<std::int32_t>::max()},
                          {"2147483647", std::numeric_limits<std::int32_t>::max()},
                          {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
                          {"-2147483648", std::numeric_limits<std::int32_t>::min()},
                          {"  +42x", 42}};
    for (const Case& c : cases) {
        Enter(core::kScreenCashIn);
        TypeEach("1234");
        ClickField(8, 1);
        Type(c.amount);
        Key(SDLK_RETURN);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << c.amount;
        EXPECT_EQ(I32At(sent[0], 12), c.sent) << c.amount;
    }
}

TEST_F(FieldsTest, AddECoinsAlwaysLeavesAndSwapsWithThePreviousScreen) {
    core::Screen().CurrentState = core::kScreenHome;
    Enter(core::kScreenAddECoins);
    Key(SDLK_RETURN);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_EQ(core::Screen().PreviousState, core::kScreenAddECoins);
    Key(SDLK_ESCAPE);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenAddECoins) << "Escape goes back to 23";
}

TEST_F(FieldsTest, TabTogglesOnlyOnTheTwoFieldScreens) {
    Enter(core::kScreenMobile);
    Key(SDLK_TAB);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 1);
    TypeEach("55");
    EXPECT_TRUE(Field(3, 0).text.empty()) << "typing with the focus on Submit changes nothing";
    Key(SDLK_TAB);
    TypeEach("5");
    EXPECT_EQ(Field(3, 0).text, "5");

    Enter(core::kScreenCashIn);
    ClickField(8, 1);
    ASSERT_EQ(screens::Fields().FocusedFieldId, 1);
    Key(SDLK_TAB);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 0);
    Key(SDLK_TAB);
    EXPECT_EQ(screens::Fields().FocusedFieldId, 0) << "screen 8 always puts the focus on User ID";
}

TEST_F(FieldsTest, BackspaceRemovesOneByte) {
    Enter(core::kScreenNickname);
    Key(SDLK_BACKSPACE);
    EXPECT_TRUE(Field(4, 0).text.empty());
    Type("a\xC3\xA9");   // 'a' and a two-byte character
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(Field(4, 0).text, "a\xC3");
    Key(SDLK_BACKSPACE);
    EXPECT_EQ(Field(4, 0).text, "a");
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
