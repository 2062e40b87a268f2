// The sprite catalogue: which file, zoom and flags each ID gets, the load order's
// stop at the first missing file, and the whole catalogue from the generated res/.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "generated_res.h"
#include "gfx/catalogue.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "res_fixture.h"
#include "sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

// Per series, suits 1 to 4 with 13 ranks and suit 5 with 2 ranks give 4 × 13 + 2 = 54 files. Each
// file is registered under a table ID and a hand ID, so there are 108 card sprites.
constexpr int kCardSprites = 108;    // two series of 54
constexpr int kOtherSprites = 94;    // every other catalogue picture

// Every catalogue file written with a size of its own, in the test's own folder.
class CatalogueTest : public fixture::InTinyRes {
protected:

    // The loaded size a picture file gets at a zoom, from the size the fixture gave it.
    SDL_Point Expected(const std::string& file, float zoom) {
        // An unknown file is recorded as a non-fatal failure and gives {0, 0}. The caller's size
        // checks then fail too, and the loop goes on to the next entry.
        auto it = sizes.size.find(file);
        if (it == sizes.size.end()) {
            ADD_FAILURE() << file << " is not a catalogue file";
            return {0, 0};
        }
        // Each side is zoomed on its own with the fixture's rule. The expectation therefore uses
        // the same rounding as the pictures the fixture wrote.
        return {fixture::ZoomedSide(it->second.x, zoom), fixture::ZoomedSide(it->second.y, zoom)};
    }
};

// One expected sprite: the file it must come from, its zoom, and its flags. A parent of 0 means no
// parent, as the child count below treats it.
struct Entry {
    std::int32_t id;
    const char* file;     // the file the sprite must come from
    float zoom;           // its load-time zoom (GlobalScale is 1)
    bool hidden;
    std::int32_t parent;
};

// The entries that are easy to get wrong: card arithmetic, shared files, odd zooms,
// hidden pictures and children of the two panels.
const Entry kEntries[] = {
    {gfx::TableCardSpriteId(3, 12), "res/images/cards/3-12.png.res", 0.5f, false, 0},
    {gfx::HandCardSpriteId(3, 12), "res/images/cards/3-12.png.res", 0.5f, false, 0},
    {539, "res/images/cards/3-12.png.res", 0.5f, false, 0},
    {639, "res/images/cards/3-12.png.res", 0.5f, false, 0},
    {500, "res/images/cards/5-1.png.res", 0.5f, false, 0},
    {501, "res/images/cards/5-2.png.res", 0.5f, false, 0},
    {601, "res/images/cards/5-2.png.res", 0.5f, false, 0},
    {502, "res/images/cards/1-1.png.res", 0.5f, false, 0},
    {514, "res/images/cards/1-13.png.res", 0.5f, false, 0},
    {515, "res/images/cards/2-1.png.res", 0.5f, false, 0},
    {553, "res/images/cards/4-13.png.res", 0.5f, false, 0},
    {653, "res/images/cards/4-13.png.res", 0.5f, false, 0},
    {1, "res/images/card_table.png.res", 1.0f, false, 0},
    {2, "res/images/entity_0_left.png.res", 0.3f, false, 0},
    {4, "res/images/entity_2_left.png.res", 0.3f, false, 0},
    {5, "res/images/entity_0_right.png.res", 0.3f, false, 0},
    {7, "res/images/entity_2_right.png.res", 0.3f, false, 0},
    {51, "res/images/card_stock_red.jpg.res", 1.0f, false, 0},
    {52, "res/images/card_stock_blue.jpg.res", 1.0f, false, 0},
    {54, "res/images/card_stock_blue.jpg.res", 1.0f, false, 0},
    {57, "res/images/button_groupcards.png.res", 1.0f, true, 0},
    {58, "res/images/button_ungroupcards.png.res", 1.0f, true, 0},
    {59, "res/images/profile_plate_top.png.res", 1.0f, false, 0},
    {60, "res/images/profile_plate_top.png.res", 1.0f, false, 0},
    {62, "res/images/profile_plate_down_jewel.png.res", 1.0f, false, 0},
    {63, "res/images/fight.png.res", 0.8f, true, 0},
    {64, "res/images/crown.png.res", 1.0f, false, 0},
    {66, "res/images/input.png.res", 1.0f, true, 0},
    {67, "res/images/input.png.res", 1.0f, true, 0},
    {68, "res/images/input.png.res", 1.0f, true, 0},
    {69, "res/images/submit.png.res", 1.0f, false, 0},
    {79, "res/images/ecoins_mode1.png.res", 1.0f, false, 0},
    {83, "res/images/resetmode.png.res", 1.0f, false, 0},
    {117, "res/images/resetmode.png.res", 1.0f, false, 0},
    {127, "res/images/resetmode.png.res", 1.0f, false, 0},
    {138, "res/images/share.png.res", 0.5f, false, 0},
    {86, "res/images/random_users.png.res", 1.0f, false, 0},
    {87, "res/images/friend_users.png.res", 1.0f, false, 0},
    {88, "res/images/random_users.png.res", 1.0f, false, 0},
    {89, "res/images/friend_users.png.res", 1.0f, false, 0},
    {100, "res/images/emojis/0.png.res", 0.5f, true, 0},
    {105, "res/images/emojis/5.png.res", 0.5f, true, 0},
    {152, "res/images/emojis/0.png.res", 0.5f, true, 0},
    {157, "res/images/emojis/5.png.res", 0.5f, true, 0},
    {108, "res/images/emojis/small/0.png.res", 1.0f, false, 0},
    {113, "res/images/emojis/small/5.png.res", 1.0f, false, 0},
    {129, "res/images/cashout.png.res", 1.0f, false, 0},
    {130, "res/images/cashin.png.res", 1.0f, false, 0},
    {134, "res/images/profile.png.res", 1.0f, false, 0},
    {135, "res/images/profile_user.png.res", 0.75f, false, 134},
    {136, "res/images/profile_referral.png.res", 0.75f, false, 134},
    {137, "res/images/edit.png.res", 1.0f, false, 134},
    {142, "res/images/profile.png.res", 1.0f, false, 0},
    {143, "res/images/agent_cashin.png.res", 0.5f, false, 142},
    {144, "res/images/agent_load.png.res", 0.5f, false, 142},
    {141, "res/images/agent_profile.png.res", 0.75f, false, 0},
    {145, "res/images/korvane.png.res", 0.8f, false, 0},
    {147, "res/images/help.png.res", 0.9f, false, 0},
    {150, "res/images/free_spin.png.res", 1.0f, false, 0},
};

// Every catalogue file has its own size, so a sprite taken from the wrong file or zoom shows up as
// a wrong width or height. ASSERT_NE ends the whole test at the first missing ID.
TEST_F(CatalogueTest, EachIdComesFromItsFileWithItsZoomAndFlags) {
    ASSERT_TRUE(gfx::LoadCatalogue());
    for (const Entry& e : kEntries) {
        const gfx::Sprite* s = gfx::FindSprite(e.id);
        ASSERT_NE(s, nullptr) << "sprite " << e.id;
        EXPECT_NE(s->texture, nullptr) << "sprite " << e.id;
        const SDL_Point want = Expected(e.file, e.zoom);
        EXPECT_EQ(s->width, static_cast<float>(want.x)) << "sprite " << e.id << " from " << e.file;
        EXPECT_EQ(s->height, static_cast<float>(want.y)) << "sprite " << e.id << " from " << e.file;
        EXPECT_EQ(s->visible, !e.hidden) << "sprite " << e.id;
        EXPECT_EQ(s->parentId, e.parent) << "sprite " << e.id;
    }
}

// This size is fixed rather than the zoomed fixture size, and the generated-res test checks the
// same 1280 × 760.
TEST_F(CatalogueTest, TableBackgroundIsLoadedToTheWindowSize) {
    ASSERT_TRUE(gfx::LoadCatalogue());
    const gfx::Sprite* bg = gfx::FindSprite(gfx::kSpriteTableBackground);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->width, 1280.0f);
    EXPECT_EQ(bg->height, 760.0f);
}

// The sets must match exactly, so any extra flag fails. These are the 18 hidden IDs: 57, 58, 63,
// 66 to 68, and the two emoji rows 100 to 105 and 152 to 157. Only 134 (children 135 to 137) and
// 142 (children 143 and 144) are parents.
TEST_F(CatalogueTest, OnlyTheListedPicturesStartHiddenOrWithAParent) {
    ASSERT_TRUE(gfx::LoadCatalogue());
    std::set<int> hidden, children;
    for (const auto& [id, s] : gfx::Sprites().sprites) {
        if (!s->visible) hidden.insert(id);
        if (s->parentId != 0) children.insert(id);
    }
    EXPECT_EQ(hidden, (std::set<int>{57, 58, 63, 66, 67, 68, 100, 101, 102, 103, 104, 105, 152, 153, 154, 155, 156, 157}));
    EXPECT_EQ(children, (std::set<int>{135, 136, 137, 143, 144}));
}

// Each card file is checked under both of its IDs at zoom 0.5. Suit 5 has only ranks 1 and 2.
TEST_F(CatalogueTest, EveryCardOfBothSeriesIsItsOwnFile) {
    ASSERT_TRUE(gfx::LoadCatalogue());
    for (int suit = 1; suit <= 5; ++suit) {
        const int ranks = suit == 5 ? 2 : 13;
        for (int rank = 1; rank <= ranks; ++rank) {
            const std::string file = "res/images/cards/" + std::to_string(suit) + "-" + std::to_string(rank) + ".png.res";
            const SDL_Point want = Expected(file, 0.5f);
            for (int id : {gfx::TableCardSpriteId(suit, rank), gfx::HandCardSpriteId(suit, rank)}) {
                const gfx::Sprite* s = gfx::FindSprite(id);
                ASSERT_NE(s, nullptr) << "card " << suit << "-" << rank << " sprite " << id;
                EXPECT_EQ(s->width, static_cast<float>(want.x)) << "sprite " << id << " should show " << file;
                EXPECT_EQ(s->height, static_cast<float>(want.y)) << "sprite " << id << " should show " << file;
            }
        }
    }
}

// 202 sprites in all. The absent IDs are gaps in the numbering. 499, 554, 599 and 654 sit just
// outside the two card ranges, 500 to 553 and 600 to 653, so neither series spills over.
TEST_F(CatalogueTest, RegistersEveryPictureExceptTheSplashOnes) {
    ASSERT_TRUE(gfx::LoadCatalogue());
    EXPECT_EQ(gfx::Sprites().sprites.size(), static_cast<std::size_t>(kCardSprites + kOtherSprites));
    EXPECT_EQ(gfx::FindSprite(gfx::kSpriteBackground), nullptr);
    EXPECT_EQ(gfx::FindSprite(gfx::kSpriteConnecting), nullptr);
    // Each probed gap is reported with its own ID, so one wrong entry does not hide the others.
    for (int unused : {0, 8, 50, 53, 55, 56, 106, 107, 114, 115, 151, 499, 554, 599, 654}) {
        EXPECT_EQ(gfx::FindSprite(unused), nullptr) << "sprite " << unused;
    }
}

// With emoji 3 gone, the load stops at it. Emojis 0 to 2 (IDs 100 to 102) are already registered,
// and nothing from 103 on is registered. That includes the small emojis (108), 116 and the last
// picture, 150.
TEST_F(CatalogueTest, MissingEmojiStopsTheLoadWithTheEarlierIdsRegistered) {
    fs::remove("res/images/emojis/3.png.res");
    EXPECT_FALSE(gfx::LoadCatalogue());
    for (int id : {100, 101, 102}) EXPECT_NE(gfx::FindSprite(id), nullptr) << "sprite " << id;
    for (int id : {103, 104, 105, 108, 116, 150}) EXPECT_EQ(gfx::FindSprite(id), nullptr) << "sprite " << id;
    // Everything before the emojis in load order stays.
    for (int id : {500, 653, 1, 7, 82, 127, 138, 87}) EXPECT_NE(gfx::FindSprite(id), nullptr) << "sprite " << id;
}

// In the table series, card 2-5 has ID 502 + 13 + 4 = 519, and 2-4 is 518. So 518 loads and 519 is
// the failure. Neither the hand series (from 600) nor any other picture (1) is reached, which
// shows that the table cards load first.
TEST_F(CatalogueTest, FirstMissingCardStopsBeforeAnyOtherPicture) {
    fs::remove("res/images/cards/2-5.png.res");
    EXPECT_FALSE(gfx::LoadCatalogue());
    EXPECT_NE(gfx::FindSprite(518), nullptr);
    EXPECT_EQ(gfx::FindSprite(519), nullptr);
    EXPECT_EQ(gfx::FindSprite(600), nullptr);
    EXPECT_EQ(gfx::FindSprite(1), nullptr);
}

// The real pictures the build generates, read from the build folder.
using GeneratedCatalogue = fixture::InGeneratedRes;

// This runs against the build's real pictures rather than the tiny fixture. The count must still
// be 202, and every sprite must have a texture and a non-zero width.
TEST_F(GeneratedCatalogue, LoadsCompletelyFromTheBuildsRes) {
    EXPECT_TRUE(gfx::LoadCatalogue());
    EXPECT_EQ(gfx::Sprites().sprites.size(), static_cast<std::size_t>(kCardSprites + kOtherSprites));
    for (const auto& [id, s] : gfx::Sprites().sprites) {
        EXPECT_NE(s->texture, nullptr) << "sprite " << id;
        EXPECT_GT(s->width, 0.0f) << "sprite " << id;
    }
    const gfx::Sprite* bg = gfx::FindSprite(gfx::kSpriteTableBackground);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->width, 1280.0f);
    EXPECT_EQ(bg->height, 760.0f);
}

}  // namespace
