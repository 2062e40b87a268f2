// Screens that say what is wrong and hide nothing a player needs: a refused input
// says why beside its field and keeps the text, the profile panel is opaque and
// closes with Escape, a click beside it or its close control, the picker shows each
// type's entry and stake, and no notice or button covers the title, the controls or
// the logo of its screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame_builder.h"
#include "generated_res.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "account/account.h"
#include "platform/clock.h"
#include "screens/home.h"
#include "screens/notices.h"
#include "screens/panels.h"
#include "screens/screens.h"
#include "screens/text_field.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"
#include "wire/packets.h"

namespace screenstest {
namespace {

namespace names = net::rx::table_type_names;

// A rectangle in window pixels, edges as floats, so sprite and notice bounds compare directly.
struct Box {
    float left, top, right, bottom;
};

// Strict comparisons: boxes that only share an edge, such as a.right 100 and b.left 100, do not
// overlap.
bool Overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The sprite's drawn bounds around its centre. For example, width 200 at scaleX 0.5 with centerX
// 400 gives left 350 and right 450. An unknown sprite gives an all-zero box.
Box BoxOf(std::int32_t spriteId) {
    const gfx::Sprite* s = gfx::FindSprite(spriteId);
    if (s == nullptr) return {};
    const float w = s->width * s->scaleX, h = s->height * s->scaleY;
    return {s->centerX - w / 2, s->centerY - h / 2, s->centerX + w / 2, s->centerY + h / 2};
}

using testsupport::ReadRect;
using testsupport::CountPixels;

// The hint's warm orange, unlike the white field text, the green felt and the gold logo.
bool IsHint(SDL_Color c) { return c.r > 230 && c.g > 130 && c.g < 205 && c.b > 80 && c.b < 160; }
// Red and green high, blue low: the colour the price lines are checked by.
bool IsPriceGold(SDL_Color c) { return c.r > 200 && c.g > 160 && c.b < 90; }

// The live notices' backdrops, measured with the real font.
std::vector<Box> NoticeBoxes() {
    // The measuring callback draws each notice's text with its style's size and colour only to
    // learn the size, then frees the texture at once.
    const screens::NoticeLayout l =
        screens::LayOutNotices(platform::TicksMs(), [](std::size_t, const screens::Notice& n, const screens::NoticeStyle& s) {
            screens::TextSize size;
            SDL_DestroyTexture(gfx::RenderText(n.text.c_str(), s.fontSize, s.colour, size.w, size.h));
            return size;
        });
    std::vector<Box> out;
    // Only the top and centre rows are read; a row with no lines adds no box, so the result holds
    // zero, one or two boxes.
    for (const screens::NoticeBox* b : {&l.top, &l.centre}) {
        if (b->lines > 0) out.push_back({b->minX, b->minY, b->maxX, b->maxY});
    }
    return out;
}

// Loads the real assets and signs in before each test, because the checks read pixels of frames
// drawn with the real pictures and font.
class PlainScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        REQUIRE_GENERATED_RES(LoadRealAssets());
        SignInAsMara();
    }
    // The band right of a field's box, where its hint stands.
    static SDL_Rect BesideField(const screens::TextField& f) {
        // Starts 4 pixels right of the field's right edge and spans its height. For example,
        // centerX 400 and width 200 give x 504, with the band running 380 pixels further.
        return SDL_Rect{f.centerX + f.width / 2 + 4, f.centerY - f.height / 2, 380, f.height};
    }
};

// ---- Forms ------------------------------------------------------------------------------------

TEST_F(PlainScreensTest, ARefusedInputSaysWhyBesideItsFieldAndKeepsTheText) {
    // One refusal: the screen, the field that must refuse, the text typed into each field in focus
    // order, and the exact hint expected.
    struct Case {
        const char* name;
        std::int32_t screen;
        std::uint8_t focus;     // the field that refuses
        std::vector<std::string> typed;   // per field, focus 0 then 1
        const char* why;
    };
    const Case cases[] = {
        {"short mobile", core::kScreenMobile, 0, {"0917123"}, "A mobile number has 11 or 12 digits."},
        {"short code", core::kScreenOtp, 0, {"12"}, "The code has 4 to 6 digits."},
        {"short nickname", core::kScreenNickname, 0, {"Al"}, "A nickname has 3 to 8 letters a-z, digits, _ - or ."},
        {"short referral", core::kScreenReferral, 0, {"10"}, "A referral ID has 4 or 5 digits."},
        {"short friend code", core::kScreenFriendCode, 0, {"47"}, "A friend code has 4 to 6 digits."},
        {"no amount", core::kScreenCashIn, 1, {"10042", ""}, "Type an amount."},
        {"short e-wallet", core::kScreenCashOut, 0, {"0917", "75"}, "A mobile number has 11 or 12 digits."},
        {"too long", core::kScreenNickname, 0, {"Marathoner"}, "At most 8 characters."},
    };
    for (const Case& c : cases) {
        // Each case starts from home, so Enter makes a real change even when the previous case
        // ended on the same screen.
        core::Screen().CurrentState = core::kScreenHome;
        Enter(c.screen);
        const screens::TextField& refusing = Field(c.screen, c.focus);
        // Counted before any typing and expected to be zero, so the hint pixels found later come
        // from the refusal.
        const int before = CountPixels(BesideField(refusing), IsHint);
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            // Fields after the first are clicked at their centre to take focus before typing.
            if (i > 0) {
                const screens::TextField& next = Field(c.screen, static_cast<std::uint8_t>(i));
                Click(next.centerX, next.centerY);
            }
            TypeEach(c.typed[i]);
        }
        // The ten-character nickname is refused key by key, so Return is not pressed for it.
        const bool tooLong = std::string(c.name) == "too long";
        if (!tooLong) Key(SDLK_RETURN);   // typing past the limit is refused as it is typed
        DrawFrames();
        if (std::string(c.name) == "short nickname") testsupport::SaveScreenshot("form_short_nickname");
        // A refusal sends nothing to the server.
        EXPECT_TRUE(Sent().empty()) << c.name;
        EXPECT_EQ(refusing.hint, c.why) << c.name;
        EXPECT_EQ(before, 0) << c.name;
        // More than 100 hint-coloured pixels in the band counts as the reason being drawn.
        EXPECT_GT(CountPixels(BesideField(refusing), IsHint), 100) << c.name << ": the reason is drawn beside the field";
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            // The over-long case keeps its first 8 characters: "Marathoner" becomes "Marathon".
            const std::string kept = tooLong ? c.typed[i].substr(0, 8) : c.typed[i];
            EXPECT_EQ(Field(c.screen, static_cast<std::uint8_t>(i)).text, kept) << c.name << ": the text stays";
        }
        // The screen stays, so the player can mend the text.
        EXPECT_EQ(core::Screen().CurrentState, c.screen) << c.name;
    }
}

TEST_F(PlainScreensTest, ANicknameTheServerRefusesKeepsItsText) {
    Enter(core::kScreenNickname);
    TypeEach("Mara");
    Key(SDLK_RETURN);
    // The accepted nickname goes out as exactly one frame before the refusal is played in.
    ASSERT_EQ(Sent().size(), 1u);
    // The server's answer: a notice, and the nickname screen stays.
    const std::string taken = "That nickname is taken. Choose another.";
    // The frame's length is 10 plus the message length, with the message placed from offset 9.
    testsupport::FrameBuilder(0xF2, 0x00, 10 + taken.size()).U8(7, 0).U8(8, 8).Raw(9, taken).Dispatch();
    DrawFrames();
    testsupport::SaveScreenshot("form_nickname_refused");
    EXPECT_EQ(Field(core::kScreenNickname, 0).text, "Mara") << "to be mended, not typed again";
    const screens::TextField& f = Field(core::kScreenNickname, 0);
    // The field's box in the same float form as the notice boxes, built from its centre and size.
    const Box field{static_cast<float>(f.centerX - f.width / 2), static_cast<float>(f.centerY - f.height / 2),
                    static_cast<float>(f.centerX + f.width / 2), static_cast<float>(f.centerY + f.height / 2)};
    // When no notice is live the loop checks nothing.
    for (const Box& b : NoticeBoxes()) EXPECT_FALSE(Overlap(b, field)) << "the notice leaves the field clear";
}

// ---- The profile panel -------------------------------------------------------------------------

TEST_F(PlainScreensTest, TheProfilePanelIsOpaqueAndClosesWithEscapeAClickBesideItOrItsCloseControl) {
    Enter(core::kScreenHome);
    ClickSprite(gfx::kSpriteUserProfile);
    DrawFrames();
    ASSERT_TRUE(screens::Panels().ProfilePanelOpen);
    testsupport::SaveScreenshot("home_profile_opaque");
    // Where "Create Game" lies under the panel, the panel looks the same without it.
    const Box panel = BoxOf(gfx::kSpriteProfilePanel);
    const Box under = BoxOf(gfx::kSpriteCreateGame);
    // The intersection is shrunk by 4 pixels on every side, so edge pixels do not count. For
    // example, panel left 300 and button left 280 give x 304, and the width loses 8.
    const SDL_Rect shared{static_cast<int>(std::max(panel.left, under.left)) + 4,
                          static_cast<int>(std::max(panel.top, under.top)) + 4,
                          static_cast<int>(std::min(panel.right, under.right) - std::max(panel.left, under.left)) - 8,
                          static_cast<int>(std::min(panel.bottom, under.bottom) - std::max(panel.top, under.top)) - 8};
    // Too small an overlap would prove nothing, so the test stops there.
    ASSERT_GT(shared.w, 20);
    ASSERT_GT(shared.h, 20);
    const std::vector<SDL_Color> withButton = ReadRect(shared);
    // With the button hidden and the frame redrawn, the region must be the same byte for byte.
    gfx::FindSprite(gfx::kSpriteCreateGame)->visible = false;
    DrawFrames();
    EXPECT_EQ(std::memcmp(withButton.data(), ReadRect(shared).data(), withButton.size() * sizeof(SDL_Color)), 0)
        << "nothing shows through the panel";
    // Sprites are shared state, so the button is made visible again for the steps that follow.
    gfx::FindSprite(gfx::kSpriteCreateGame)->visible = true;

    Key(SDLK_ESCAPE);
    EXPECT_FALSE(screens::Panels().ProfilePanelOpen) << "Escape";
    // Escape only closed the panel; the screen did not change.
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "and nothing else";

    ClickSprite(gfx::kSpriteUserProfile);
    DrawFrames();
    ASSERT_TRUE(screens::Panels().ProfilePanelOpen);
    // A point 20 pixels in and 120 down from the panel's top-left corner, which lies on the panel.
    Click(static_cast<int>(panel.left + 20), static_cast<int>(panel.top + 120));
    EXPECT_TRUE(screens::Panels().ProfilePanelOpen) << "a click on the panel keeps it";
    // Beside it, over "Join Game": the panel closes and the join menu does not open.
    const Box join = BoxOf(gfx::kSpriteJoinGame);
    // Twenty pixels inside Join Game's left edge, at its vertical middle: outside the panel but on
    // a live button.
    Click(static_cast<int>(join.left + 20), static_cast<int>((join.top + join.bottom) / 2));
    EXPECT_FALSE(screens::Panels().ProfilePanelOpen) << "a click beside it";
    // The click only closed the panel; the button under it did not act.
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);

    ClickSprite(gfx::kSpriteUserProfile);
    DrawFrames();
    ASSERT_TRUE(screens::Panels().ProfilePanelOpen);
    const Box close = BoxOf(gfx::kSpriteCloseProfile);
    // The close control must lie inside the panel's horizontal extent.
    EXPECT_GE(close.left, panel.left);
    EXPECT_LE(close.right, panel.right);
    ClickSprite(gfx::kSpriteCloseProfile);
    EXPECT_FALSE(screens::Panels().ProfilePanelOpen) << "its close control";
}

// ---- The picker ------------------------------------------------------------------------------

TEST_F(PlainScreensTest, ThePickerShowsEachTypesEntryAndStake) {
    struct Type {
        std::uint8_t key;
        const char* name;
        std::uint32_t entry, stake;
    };
    // Three types with separate keys; the first two share a price, the third costs more.
    const Type types[] = {{0, "Club", 50, 5}, {5, "Open", 50, 5}, {7, "High", 2000, 200}};
    // Builds and dispatches one announcement: a count, 11 bytes per entry (the key, then the name
    // from the next byte), and, when asked, a price block after the entries with entry and stake
    // per type.
    const auto announce = [&](bool prices) {
        const std::size_t n = std::size(types);
        // Without prices the frame ends where the price block would begin.
        testsupport::FrameBuilder b(0xF1, 0x0A, names::PricesAt(n) + (prices ? n * names::kPriceSize : 0));
        b.U8(names::kCount, static_cast<std::uint8_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            b.U8(names::kEntries + 11 * i, types[i].key).Raw(names::kEntries + 11 * i + 1, types[i].name);
            if (!prices) continue;
            b.U32(names::PricesAt(n) + i * names::kPriceSize + names::kPriceEntry, types[i].entry);
            b.U32(names::PricesAt(n) + i * names::kPriceSize + names::kPriceStake, types[i].stake);
        }
        b.Dispatch();
    };
    // A 34-pixel strip starting 2 pixels below a slot sprite, as wide as the sprite: where its
    // price line is drawn.
    const auto below = [](std::int32_t slot) {
        const Box b = BoxOf(slot);
        return SDL_Rect{static_cast<int>(b.left), static_cast<int>(b.bottom) + 2, static_cast<int>(b.right - b.left),
                        34};
    };

    // Names alone (a server that tells no prices): nothing under the slots.
    announce(false);
    Enter(core::kScreenTablePicker);
    for (const screens::PickerEntry& e : screens::ShownTableTypes()) EXPECT_FALSE(e.price) << e.name;
    // Sprites 75 to 77 are the slots the test reads for the three types in order, as the loop
    // below indexes them.
    for (std::int32_t slot = 75; slot < 78; ++slot) EXPECT_EQ(CountPixels(below(slot), IsPriceGold), 0);

    // The second announcement, with prices, must replace the first in the open picker.
    announce(true);
    DrawFrames();
    testsupport::SaveScreenshot("picker_prices");
    const std::vector<screens::PickerEntry> shown = screens::ShownTableTypes();
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(shown[i].price);
        EXPECT_EQ(shown[i].price->entry, types[i].entry);
        EXPECT_EQ(shown[i].price->stake, types[i].stake);
        // More than 80 gold pixels under each slot counts as its price being drawn.
        EXPECT_GT(CountPixels(below(75 + static_cast<std::int32_t>(i)), IsPriceGold), 80) << shown[i].name;
    }
    EXPECT_EQ(screens::PriceLine({2000, 200}), "Entry 2000 \xC2\xB7 Stake 200");
}

// ---- Nothing over what the player needs ------------------------------------------------------

TEST_F(PlainScreensTest, ACentreNoticeLeavesTheWaitingTitleTheHomeButtonsAndTheStockClear) {
    const std::string friendCode = "Friend code 4711: give it to the friends you want at your table.";
    struct Case {
        std::int32_t screen;
        std::vector<std::int32_t> needed;
    };
    // For each screen, the sprites a centre notice must leave clear.
    const Case cases[] = {
        {core::kScreenWaiting, {gfx::kSpriteWaiting}},
        {core::kScreenHome, {gfx::kSpriteJoinGame, gfx::kSpriteCreateGame, gfx::kSpriteCashOut}},
        {core::kScreenTable, {gfx::kSpriteStockPile}},
    };
    for (const Case& c : cases) {
        // Emptied per case, so only this case's two notices are laid out.
        screens::ResetNotices();
        Enter(c.screen);
        // Both notices use the same placement arguments, so they must fall into one backdrop: the
        // check below expects a single box.
        screens::PushNotice(0, 2, friendCode);   // the friend code: large, in the centre row
        screens::PushNotice(0, 2, "The table is full. The game begins.");
        DrawFrames();
        testsupport::SaveScreenshot("centre_notice_on_screen_" + std::to_string(c.screen));
        const std::vector<Box> boxes = NoticeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        for (std::int32_t id : c.needed) {
            EXPECT_FALSE(Overlap(boxes[0], BoxOf(id))) << "screen " << c.screen << ", sprite " << id;
        }
        // The box's bottom edge must be above the window's bottom, so the notice has not been
        // pushed out of view.
        EXPECT_LT(boxes[0].bottom, gfx::kWindowHeight) << "still inside the window";
    }
}

TEST_F(PlainScreensTest, TheCodeNoticeGoesWhenSignInSucceeds) {
    Enter(core::kScreenMobile);
    // Pushed while on the number screen, before the code screen is entered.
    screens::PushNotice(0, 8, "A code was sent.");
    Enter(core::kScreenOtp);
    screens::PushNotice(0, 2, "Practice server: your one-time code is 4821.");
    // A wrong code keeps the notices; the way back to the number keeps them too.
    Enter(core::kScreenMobile);
    // Going back and forth between the number and code screens drops neither notice.
    EXPECT_EQ(screens::Notices().notices.size(), 2u);
    Enter(core::kScreenOtp);
    // Reaching home from the code screen clears every notice.
    Enter(core::kScreenHome);
    EXPECT_TRUE(screens::Notices().notices.empty()) << "signed in: the code has served";
    screens::PushNotice(0, 8, "Welcome back.");
    // A notice pushed after sign-in survives the next screen change.
    Enter(core::kScreenTablePicker);
    EXPECT_EQ(screens::Notices().notices.size(), 1u) << "later notices stay";
}

// The nickname screen's notices go once the nickname is set and home follows; without a
// nickname they stay.
TEST_F(PlainScreensTest, TheNicknameNoticeGoesOnceTheNicknameIsSet) {
    // The nickname is cleared first, so reaching home has no nickname to go by.
    net::Account().nickname.clear();
    Enter(core::kScreenNickname);
    screens::PushNotice(0, 8, "You need to set your nick name to play.");
    Enter(core::kScreenHome);
    EXPECT_EQ(screens::Notices().notices.size(), 1u) << "no nickname yet: the notice still says what to do";
    Enter(core::kScreenNickname);
    // Set between leaving the nickname screen and reaching home, as a server answer would set it.
    net::Account().nickname = "Mara";
    Enter(core::kScreenHome);
    EXPECT_TRUE(screens::Notices().notices.empty()) << "the nickname is set: its notice has served";
}

TEST_F(PlainScreensTest, TheReplaysButtonStandsClearOfTheLogo) {
    Enter(core::kScreenHome);
    // Button 2000 is the Replays button the test looks for on home.
    ASSERT_EQ(gfx::Buttons().count(2000), 1u) << "the Replays button is drawn on home";
    const gfx::Button& b = gfx::Buttons().at(2000);
    // The button's rectangle in whole pixels, from its centre and size.
    const SDL_Rect where{static_cast<int>(b.centerX - b.width / 2), static_cast<int>(b.centerY - b.height / 2),
                         static_cast<int>(b.width), static_cast<int>(b.height)};
    // The home picture without the button: no gold of the logo where the button stands.
    const screens::HomeExtensions extras = screens::HomeExtras();
    // Only the drawing hook is removed and the action hook is kept, so the frame shows home
    // without the button.
    screens::SetHomeExtras(nullptr, extras.action);
    DrawFrames();
    // The logo's pixels (its gold ellipse and letters, the dim grey "CARD ROOM") against
    // the dark green background: warm or grey, never green-dominant.
    const auto isLogo = [](SDL_Color c) { return c.r > 25 && c.r + 5 >= c.g; };
    EXPECT_EQ(CountPixels(where, isLogo), 0) << "the button covers no part of the logo";
    // Both hooks are put back so the button is drawn again on later frames.
    screens::SetHomeExtras(extras.draw, extras.action);
}

}  // namespace
}  // namespace screenstest
