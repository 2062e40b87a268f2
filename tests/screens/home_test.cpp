// The home screen, the picker, the panels and every close button, drawn from the
// real pictures and clicked through the real event path.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "generated_res.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "account/account.h"
#include "frame_builder.h"
#include "screens/actions.h"
#include "screens/home.h"
#include "screens/panels.h"
#include "screens/wheel.h"
#include "screens_fixture.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"

namespace screenstest {
namespace {

// Fixture for the home-screen tests: every test begins signed in as Mara on the home screen with
// known balances and the real pictures loaded.
class HomeTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Button sizes and places come from the real sprites (the picker test reads a slot
        // sprite's width and scaleX), so the assets must load before anything is drawn.
        REQUIRE_GENERATED_RES(LoadRealAssets());
        net::AccountProfile& a = SignInAsMara();
        // The balances are chosen so the profile rows can be checked as text: 12.5 shows as
        // "12.500", 3.25 as "3.250" and 3.0 as "3.000 eCoins".
        a.eCoins = 12.5f;
        a.promoECoins = 3.25f;
        a.earned = 3.0f;
        // Starting on the home screen lets each test draw frames at once and find the home
        // buttons.
        shell::ChangeScreen(core::kScreenHome);
    }

    static bool HasButton(std::int32_t id) { return gfx::Buttons().count(id) != 0; }
    // Callers assert HasButton first, so a missing button fails the test plainly rather than
    // inside at().
    static std::uint8_t ActionOf(std::int32_t id) { return gfx::Buttons().at(id).action; }

    // Table types as the server announces them (F1/0A).
    static void Announce(const std::vector<std::pair<std::uint8_t, std::string>>& types) {
        // Each type takes an 11-byte record after the count byte at offset 7: the key at 8 + 11·i,
        // the name from 9 + 11·i. Two types make a 30-byte frame whose second key sits at 19.
        testsupport::FrameBuilder b(0xF1, 0x0A, 8 + 11 * types.size());
        b.U8(7, static_cast<std::uint8_t>(types.size()));
        for (std::size_t i = 0; i < types.size(); ++i) {
            b.U8(8 + 11 * i, types[i].first);
            b.Raw(9 + 11 * i, types[i].second);
        }
        // Dispatch sends the frame through the real event path, as if the server had sent it.
        b.Dispatch();
    }
};

// An ordinary account gets join, create and cash-out. The designated mobile number loses cash-out
// and has the remaining pair re-centred.
TEST_F(HomeTest, ThreeGameButtonsForEveryAccountButTheDesignatedOne) {
    DrawFrames();
    EXPECT_TRUE(HasButton(gfx::kSpriteJoinGame));
    EXPECT_TRUE(HasButton(gfx::kSpriteCreateGame));
    ASSERT_TRUE(HasButton(gfx::kSpriteCashOut));
    EXPECT_EQ(ActionOf(gfx::kSpriteJoinGame), 'K');
    EXPECT_EQ(ActionOf(gfx::kSpriteCreateGame), 'J');
    EXPECT_EQ(ActionOf(gfx::kSpriteCashOut), 'f');
    // Join, create, cash-out from left to right, all at half height.
    const auto& b = gfx::Buttons();
    EXPECT_LT(b.at(gfx::kSpriteJoinGame).centerX, b.at(gfx::kSpriteCreateGame).centerX);
    EXPECT_LT(b.at(gfx::kSpriteCreateGame).centerX, b.at(gfx::kSpriteCashOut).centerX);
    EXPECT_FLOAT_EQ(b.at(gfx::kSpriteJoinGame).centerY, 380.0f);
    EXPECT_FALSE(HasButton(gfx::kSpriteAgentProfile)) << "no merchant icon without an agent flag";

    // Clearing the button map first means cash-out can only appear if this draw registers it
    // again, so its absence proves the draw skipped it.
    gfx::Buttons().clear();
    net::Account().mobile = screens::kDesignatedMobile;
    DrawFrames();
    EXPECT_TRUE(HasButton(gfx::kSpriteJoinGame));
    EXPECT_TRUE(HasButton(gfx::kSpriteCreateGame));
    EXPECT_FALSE(HasButton(gfx::kSpriteCashOut));
    // The pair is centred on the window.
    const float left = b.at(gfx::kSpriteJoinGame).centerX - b.at(gfx::kSpriteJoinGame).width * 0.6f;
    const float right = b.at(gfx::kSpriteCreateGame).centerX + b.at(gfx::kSpriteCreateGame).width * 0.6f;
    EXPECT_NEAR((left + right) / 2, 640.0f, 1.0f);
}

TEST_F(HomeTest, TheMerchantIconNeedsAnAgentFlag) {
    // Pass 1 sets only the agent flag and pass 2 only the master flag, so each flag by itself must
    // bring up the merchant icon, placed left of the user-profile icon.
    for (int flags = 1; flags <= 2; ++flags) {
        gfx::Buttons().clear();
        net::Account().agentFlag = flags == 1;
        net::Account().masterAgentFlag = flags == 2;
        DrawFrames();
        ASSERT_TRUE(HasButton(gfx::kSpriteAgentProfile)) << flags;
        EXPECT_EQ(ActionOf(gfx::kSpriteAgentProfile), 'j');
        EXPECT_LT(gfx::Buttons().at(gfx::kSpriteAgentProfile).centerX,
                  gfx::Buttons().at(gfx::kSpriteUserProfile).centerX);
    }
}

TEST_F(HomeTest, EveryCloseButtonClickedWhereItIsDrawnReturnsHome) {
    // A real nickname is needed here, since the nickname screen draws its close button only when
    // one is set (see the next test).
    net::Account().nickname = "Mara";
    const std::pair<std::int32_t, std::int32_t> closes[] = {
        {core::kScreenNickname, gfx::kSpriteCloseNickname}, {core::kScreenReferral, gfx::kSpriteCloseReferral},
        {core::kScreenCashIn, gfx::kSpriteCloseCashIn},     {core::kScreenSpinWheel, gfx::kSpriteCloseSpinWheel},
        {core::kScreenJoinMenu, gfx::kSpriteCloseJoinMenu}, {core::kScreenTablePicker, gfx::kSpriteClosePicker},
        {core::kScreenFriendCode, gfx::kSpriteCloseFriendCode}, {core::kScreenCashOut, gfx::kSpriteCloseCashOut}};
    for (const auto& [screen, close] : closes) {
        // Going back home before each screen means every close is tested from the same starting
        // point, not from the previous screen in the list.
        shell::ChangeScreen(core::kScreenHome);
        shell::ChangeScreen(screen);
        DrawFrames();
        ASSERT_TRUE(HasButton(close)) << "screen " << screen;
        EXPECT_EQ(ActionOf(close), 'Z');
        // The click is made at the point where the button was drawn, so both its place and its 'Z'
        // action must be right to land back home.
        ClickSprite(close);
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome) << "screen " << screen;
    }
}

TEST_F(HomeTest, TheNicknameScreenHasNoCloseButtonWithoutANickname) {
    // A two-letter nickname counts as no nickname here: the close button is withheld.
    net::Account().nickname = "ab";
    shell::ChangeScreen(core::kScreenNickname);
    DrawFrames();
    EXPECT_FALSE(HasButton(gfx::kSpriteCloseNickname));
}

TEST_F(HomeTest, AnOpenPanelSwallowsClicksOnTheButtonsUnderIt) {
    DrawFrames();
    // The create button's centre is taken before the panel opens, so the later click hits where
    // the button still lies under the panel.
    const Point create = ButtonCentre(gfx::kSpriteCreateGame);
    ClickSprite(gfx::kSpriteUserProfile);
    ASSERT_TRUE(screens::Panels().ProfilePanelOpen);
    DrawFrames();
    // This check makes the test meaningful: the click point really is inside the panel's area, so
    // the panel is what stops it.
    ASSERT_TRUE(gfx::Contains(gfx::Buttons().at(gfx::kSpriteProfilePanel), create.x, create.y));
    Click(create.x, create.y);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    // Closed again, the button answers.
    ClickSprite(gfx::kSpriteUserProfile);
    DrawFrames();
    Click(create.x, create.y);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTablePicker);
}

TEST_F(HomeTest, ProfileRowsAndTheirFormats) {
    // The profile is copied, so the edits below leave the signed-in account unchanged for later
    // tests.
    net::AccountProfile a = net::Account();
    using screens::PanelRow;
    std::vector<PanelRow> rows = screens::ProfileRows(a);
    const std::vector<PanelRow> want = {{"Mobile No.:", "09171234567"}, {"Nickname:", "Mara"}, {"eCoins:", "12.500"},
                                        {"Promo eCoins:", "3.250"},      {"User ID:", "10042"},  {"Referred By:", ""},
                                        {"Wheel winnings:", "3.000 eCoins"}};
    // With referrerId unset the "Referred By:" row holds an empty string; once set to 777, row 5
    // shows it as plain digits.
    EXPECT_EQ(rows, want);
    a.referrerId = 777;
    EXPECT_EQ(screens::ProfileRows(a)[5], (PanelRow{"Referred By:", "777"}));

    a.mobile = screens::kDesignatedMobile;
    a.jewels = 4.0f;
    const std::vector<PanelRow> designated = {
        {"Mobile No.:", screens::kDesignatedMobile}, {"Nickname:", "Mara"}, {"Tolm:", "12.500"}, {"Jewels:", "4.000"}};
    // The designated number gets four rows only: its eCoins appear under "Tolm:", followed by
    // jewels, and the promo, ID, referrer and wheel rows are gone.
    EXPECT_EQ(screens::ProfileRows(a), designated);
}

TEST_F(HomeTest, MerchantRowsAndHistoryLines) {
    net::AccountProfile a;
    a.agentECoins = 99.5f;
    net::MerchantData m;
    m.counters = net::ServerCounters{12, 3, 6, 2, 40, 41};
    using screens::PanelRow;
    // Without the master flag only the agent balance is listed, with three decimals.
    EXPECT_EQ(screens::MerchantRows(a, m), (std::vector<PanelRow>{{"Agent eCoins:", "99.500"}}));
    a.masterAgentFlag = true;
    // The master rows draw on the counters in two groups: Server Info uses the first, third and
    // fourth values (12, 6, 2), and Bts Info the second, fifth and sixth (3, 40, 41).
    EXPECT_EQ(screens::MerchantRows(a, m),
              (std::vector<PanelRow>{{"Agent eCoins:", "99.500"},
                                     {"Server Info:", "Online:12 P:6 W:2"},
                                     {"Bts Info:", "Online:3 W:40 L:41"}}));
    // Both numbers are zero-padded to five digits and joined to the text by three spaces each: 7
    // becomes "00007", 42 becomes "00042".
    EXPECT_EQ(screens::HistoryLine(net::HistoryEntry{7, 42, "abc"}), "00007   00042   abc");
}

TEST_F(HomeTest, TheProfilePanelOffersTheReferralEditOnlyWithoutAReferrer) {
    DrawFrames();
    ClickSprite(gfx::kSpriteUserProfile);
    ASSERT_TRUE(screens::Panels().ProfilePanelOpen);
    DrawFrames();
    testsupport::SaveScreenshot("home_profile_panel");
    ASSERT_TRUE(HasButton(gfx::kSpriteProfileEdit));
    EXPECT_EQ(ActionOf(gfx::kSpriteProfileEdit), 'h');
    // Clicking edit both moves to the referral screen and closes the panel, so the panel is not
    // still open on return.
    ClickSprite(gfx::kSpriteProfileEdit);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenReferral);
    EXPECT_FALSE(screens::Panels().ProfilePanelOpen);

    // With a referrer the button is not drawn (its sprite moves no more).
    shell::ChangeScreen(core::kScreenHome);
    net::Account().referrerId = 555;
    screens::OpenProfilePanel();
    // The button left over from the earlier draw is removed, so it can only come back if the draw
    // registers it again.
    gfx::Buttons().erase(gfx::kSpriteProfileEdit);
    DrawFrames();
    EXPECT_FALSE(HasButton(gfx::kSpriteProfileEdit));
}

TEST_F(HomeTest, TheMerchantPanelOfAMasterAgent) {
    net::AccountProfile& a = net::Account();
    a.agentFlag = true;
    a.masterAgentFlag = true;
    a.agentECoins = 1500.0f;
    net::Merchant().counters = net::ServerCounters{12, 3, 6, 2, 40, 41};
    net::Merchant().history = {{7, 42, "abc"}, {10042, 250, "load"}, {10043, 75, "cash-in"}};
    DrawFrames();
    ClickSprite(gfx::kSpriteAgentProfile);
    ASSERT_TRUE(screens::Panels().AgentPanelOpen);
    DrawFrames();
    testsupport::SaveScreenshot("home_merchant_panel");
    ASSERT_TRUE(HasButton(gfx::kSpriteAgentCashIn));
    ASSERT_TRUE(HasButton(gfx::kSpriteAgentLoad));
    // Cash-in is drawn above load. Load, shown only for a master agent, leads to the add-eCoins
    // screen.
    EXPECT_LT(gfx::Buttons().at(gfx::kSpriteAgentCashIn).centerY, gfx::Buttons().at(gfx::kSpriteAgentLoad).centerY);
    ClickSprite(gfx::kSpriteAgentLoad);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenAddECoins);

    // An agent without the master flag: no load button drawn.
    shell::ChangeScreen(core::kScreenHome);
    a.masterAgentFlag = false;
    gfx::Buttons().clear();
    screens::OpenAgentPanel();
    DrawFrames();
    EXPECT_TRUE(HasButton(gfx::kSpriteAgentCashIn));
    EXPECT_FALSE(HasButton(gfx::kSpriteAgentLoad));
    ClickSprite(gfx::kSpriteAgentCashIn);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenCashIn);

    // Neither flag: an open panel flag draws nothing.
    shell::ChangeScreen(core::kScreenHome);
    a.agentFlag = false;
    gfx::Buttons().clear();
    // Opening the panel with neither flag set leaves it undrawn: even its backing sprite is not
    // registered as a button.
    screens::OpenAgentPanel();
    DrawFrames();
    EXPECT_FALSE(HasButton(gfx::kSpriteAgentPanel));
}

TEST_F(HomeTest, PickerSlotsFollowTheKeysInOrder) {
    // Announcements merge by key: the second one renames key 2 to Gold and adds key 6, and Bronze
    // from the first stays. The list is kept in key order 0, 2, 6.
    Announce({{2, "Silver"}, {0, "Bronze"}});
    Announce({{2, "Gold"}, {6, "Jewel"}});
    const auto shown = screens::ShownTableTypes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].name, "Bronze");
    EXPECT_EQ(shown[1].name, "Gold") << "a later F1/0A renames the key";
    EXPECT_EQ(shown[2].key, 6);

    shell::ChangeScreen(core::kScreenTablePicker);
    DrawFrames();
    testsupport::SaveScreenshot("picker_three_types");
    // Each slot's action is 'P' plus its key: key 0 gives 'P', 2 gives 'R' and 6 gives 'V'.
    const std::uint8_t want[] = {'P', 'R', 'V'};
    const gfx::Sprite* slot = gfx::FindSprite(gfx::kSpriteECoinSlots);
    const float sw = slot->width * slot->scaleX;
    // Three slots at a pitch of 1.2·sw make a row 3.6·sw wide around 640, and the first centre
    // sits half a slot in from its left edge. With sw = 100 the centres fall at 510, 630 and 750.
    const float x0 = 640.0f - 3 * (1.2f * sw) / 2 + sw / 2;
    for (int i = 0; i < 3; ++i) {
        // Picker slot buttons are numbered from kSpriteECoinSlots + 5 upward, one per shown type.
        ASSERT_TRUE(HasButton(gfx::kSpriteECoinSlots + 5 + i));
        const gfx::Button& b = gfx::Buttons().at(gfx::kSpriteECoinSlots + 5 + i);
        EXPECT_EQ(b.action, want[i]);
        EXPECT_FLOAT_EQ(b.centerX, x0 + i * sw * 1.2f) << "slot " << i;
        EXPECT_FLOAT_EQ(b.centerY, 380.0f);
    }
    EXPECT_FALSE(HasButton(gfx::kSpriteECoinSlots + 8));

    // Clicking the third slot asks for key 6: the second mode's second slot.
    ClickSprite(gfx::kSpriteECoinSlots + 7);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x03));
    // Key 6 is sent as 0 at byte 7 and 1 at byte 8, its place within the second group of five (6 −
    // 5).
    EXPECT_EQ(sent[0][7], 0);
    EXPECT_EQ(sent[0][8], 1);
}

TEST_F(HomeTest, PickerShowsAtMostFiveTypesAndNoKeyAboveNine) {
    // Key 12 is dropped as above nine. Of the remaining six in key order, only the first five (0,
    // 1, 3, 4, 7) are shown and key 9 falls off.
    Announce({{12, "Twelve"}, {0, "A"}, {1, "B"}, {3, "C"}, {4, "D"}, {7, "E"}, {9, "F"}});
    const auto shown = screens::ShownTableTypes();
    ASSERT_EQ(shown.size(), 5u);
    const std::uint8_t keys[] = {0, 1, 3, 4, 7};
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].key, keys[i]);
    shell::ChangeScreen(core::kScreenTablePicker);
    DrawFrames();
    // The fifth slot uses id kSpriteECoinSlots + 9.
    EXPECT_TRUE(HasButton(gfx::kSpriteECoinSlots + 9));
    EXPECT_FALSE(HasButton(gfx::kSpriteJewelSlot)) << "no sixth slot on sprite 80";
}

TEST_F(HomeTest, ALongHistoryKeepsTheMerchantButtonsWhereFiveLinesPutThem) {
    // However many entries the server sends, the panel draws the first five lines, so
    // the cash-in and load buttons stay where five put them, inside the window.
    net::AccountProfile& a = net::Account();
    a.agentFlag = true;
    a.masterAgentFlag = true;
    // The panel is opened directly, so the lambda below only swaps the history and redraws.
    screens::OpenAgentPanel();
    struct Place {
        float cashInY;
        float loadY;
    };
    auto placesWith = [&](std::size_t entries) {
        // Every entry is the same, so only the count can change where the buttons land.
        net::Merchant().history.assign(entries, net::HistoryEntry{10042, 250, "load"});
        DrawFrames();
        return Place{gfx::Buttons().at(gfx::kSpriteAgentCashIn).centerY,
                     gfx::Buttons().at(gfx::kSpriteAgentLoad).centerY};
    };
    const Place five = placesWith(5);
    // 255 is the largest count the test tries. Each longer history must leave both buttons exactly
    // where five entries put them.
    for (std::size_t entries : {std::size_t{6}, std::size_t{25}, std::size_t{255}}) {
        const Place p = placesWith(entries);
        EXPECT_FLOAT_EQ(p.cashInY, five.cashInY) << entries << " entries";
        EXPECT_FLOAT_EQ(p.loadY, five.loadY) << entries << " entries";
        const gfx::Button& load = gfx::Buttons().at(gfx::kSpriteAgentLoad);
        EXPECT_LE(load.centerY + load.height / 2, 760.0f) << "the load button stays in the window";
    }
    testsupport::SaveScreenshot("home_merchant_255_entries");
    ClickSprite(gfx::kSpriteAgentLoad);
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenAddECoins);
}

// Join Game offers the public tables beside a friend's: its picker shows the public
// types only (keys 5..9), and a slot joins one; Create Game still shows every type.
TEST_F(HomeTest, JoinGameOffersThePublicTables) {
    // Keys 0 and 1 are private types, and keys 5, 6 and 7 fall in the public range that Join Game
    // shows.
    Announce({{0, "Club"}, {1, "Salon"}, {5, "Open"}, {6, "Stakes"}, {7, "High"}});
    shell::ChangeScreen(core::kScreenHome);
    DrawFrames();
    ClickSprite(gfx::kSpriteJoinGame);
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenJoinMenu);
    DrawFrames();
    testsupport::SaveScreenshot("join_menu");
    ASSERT_TRUE(HasButton(gfx::kSpriteJoinRandom));
    ASSERT_TRUE(HasButton(gfx::kSpriteJoinFriend));
    const gfx::Button& publicTile = gfx::Buttons().at(gfx::kSpriteJoinRandom);
    const gfx::Button& friendTile = gfx::Buttons().at(gfx::kSpriteJoinFriend);
    EXPECT_LT(publicTile.centerX + publicTile.width / 2, friendTile.centerX - friendTile.width / 2)
        << "the two tiles stand apart";
    // The two tiles must have no overlap and sit as a pair around the window centre at 640.
    EXPECT_FLOAT_EQ((publicTile.centerX + friendTile.centerX) / 2, 640.0f) << "centred as a pair";

    ClickSprite(gfx::kSpriteJoinRandom);
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenTablePicker);
    std::vector<std::string> names;
    for (const screens::PickerEntry& e : screens::ShownTableTypes()) names.push_back(e.name);
    // The public picker keeps key order and hides keys 0 and 1, leaving three slots.
    EXPECT_EQ(names, (std::vector<std::string>{"Open", "Stakes", "High"}));
    DrawFrames();
    testsupport::SaveScreenshot("picker_public_tables");
    EXPECT_FALSE(HasButton(gfx::kSpriteECoinSlots + 8)) << "three slots";
    // The second slot joins a public Stakes table: mode 0, key 1 of the second five, flag 0.
    ClickSprite(gfx::kSpriteECoinSlots + 6);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x03));
    EXPECT_EQ(sent[0][7], 0);
    EXPECT_EQ(sent[0][8], 1);
    EXPECT_EQ(sent[0][9], 0);

    // Create Game: every type again.
    shell::ChangeScreen(core::kScreenHome);
    DrawFrames();
    ClickSprite(gfx::kSpriteCreateGame);
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenTablePicker);
    // Reached through Create Game, the picker lists all five announced types again, private ones
    // included.
    EXPECT_EQ(screens::ShownTableTypes().size(), 5u);
}

TEST_F(HomeTest, PickerSlotsRequestTheTypeTheyNowShowAfterTheListChanged) {
    // The picker is drawn with one type, then a type with a lower key arrives: the
    // first slot now names key 0 and must ask for it, the second names key 2.
    Announce({{2, "Gold"}});
    shell::ChangeScreen(core::kScreenTablePicker);
    DrawFrames();
    ASSERT_EQ(ActionOf(gfx::kSpriteECoinSlots + 5), 'R');
    Announce({{0, "Bronze"}});
    DrawFrames();
    // Slot actions are worked out again on every draw, so after key 0 arrives the first slot turns
    // from 'R' to 'P' and key 2 moves to the second slot.
    EXPECT_EQ(ActionOf(gfx::kSpriteECoinSlots + 5), 'P');
    EXPECT_EQ(ActionOf(gfx::kSpriteECoinSlots + 6), 'R');

    struct Case {
        std::int32_t slot;
        std::uint8_t key;
    };
    // Each pass expects exactly one packet, the one from its own click, and checks that byte 8
    // holds the key that slot now shows.
    for (const Case c : {Case{gfx::kSpriteECoinSlots + 5, 0}, Case{gfx::kSpriteECoinSlots + 6, 2}}) {
        ClickSprite(c.slot);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(IsPacket(sent[0], 0xF1, 0x03));
        EXPECT_EQ(sent[0][8], c.key) << "slot " << c.slot;
    }
}

}  // namespace
}  // namespace screenstest
