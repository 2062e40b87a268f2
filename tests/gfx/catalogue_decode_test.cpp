// The catalogue decoded on worker threads and each shared file decoded once: every
// sprite must end exactly as loading picture after picture with LoadSprite made it
// (size, flags, texture format and every pixel), and a failing file must stop the
// load with the same log lines and the same sprites registered.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "generated_res.h"
#include "gfx/catalogue.h"
#include "gfx/decode_batch.h"
#include "gfx/loader.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "platform/log.h"
#include "res_fixture.h"
#include "sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

// The catalogue loaded the way it was before the batch: one LoadSprite after another,
// stopping at the first failure.
bool LoadCatalogueSerially() {
    bool ok = true;
    gfx::ForEachCataloguePicture([&ok](const gfx::CataloguePicture& p) {
        auto sprite = std::make_unique<gfx::Sprite>();
        if (!gfx::LoadSprite(*sprite, p.path.c_str(), p.a, p.b, p.mode)) {
            ok = false;
            return false;
        }
        sprite->visible = !p.hidden;
        sprite->parentId = p.parentId;
        gfx::RegisterSprite(p.id, std::move(sprite));
        return true;
    });
    return ok;
}

// Everything a loaded sprite's texture holds that drawing can see.
struct TextureContent {
    float width = 0.0f;
    float height = 0.0f;
    bool visible = false;
    std::int32_t parentId = 0;
    Uint32 format = 0;
    int access = 0;
    int w = 0;
    int h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    Uint8 alphaMod = 0;
    Uint8 colourMod[3] = {0, 0, 0};
    std::vector<Uint32> pixels;   // ARGB8888, read back by an unblended copy onto a target
};

TextureContent ReadSprite(const gfx::Sprite& sprite) {
    TextureContent c;
    c.width = sprite.width;
    c.height = sprite.height;
    c.visible = sprite.visible;
    c.parentId = sprite.parentId;
    SDL_Texture* t = sprite.texture;
    if (t == nullptr) return c;
    SDL_QueryTexture(t, &c.format, &c.access, &c.w, &c.h);
    SDL_GetTextureBlendMode(t, &c.blend);
    SDL_GetTextureAlphaMod(t, &c.alphaMod);
    SDL_GetTextureColorMod(t, &c.colourMod[0], &c.colourMod[1], &c.colourMod[2]);

    SDL_Renderer* r = gfx::Renderer();
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
    if (target == nullptr) {
        ADD_FAILURE() << "no read-back target: " << SDL_GetError();
        return c;
    }
    SDL_SetRenderTarget(r, target);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_SetTextureBlendMode(t, c.blend);
    c.pixels.resize(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h));
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, c.pixels.data(), c.w * 4);
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_DestroyTexture(target);
    return c;
}

std::map<std::int32_t, TextureContent> ReadAllSprites() {
    std::map<std::int32_t, TextureContent> out;
    for (const auto& [id, sprite] : gfx::Sprites().sprites) out[id] = ReadSprite(*sprite);
    return out;
}

void ExpectSameSprites(const std::map<std::int32_t, TextureContent>& want,
                       const std::map<std::int32_t, TextureContent>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [id, w] : want) {
        auto it = got.find(id);
        ASSERT_NE(it, got.end()) << "sprite " << id << " is missing";
        const TextureContent& g = it->second;
        EXPECT_EQ(g.width, w.width) << "sprite " << id;
        EXPECT_EQ(g.height, w.height) << "sprite " << id;
        EXPECT_EQ(g.visible, w.visible) << "sprite " << id;
        EXPECT_EQ(g.parentId, w.parentId) << "sprite " << id;
        EXPECT_EQ(g.format, w.format) << "sprite " << id;
        EXPECT_EQ(g.access, w.access) << "sprite " << id;
        EXPECT_EQ(g.w, w.w) << "sprite " << id;
        EXPECT_EQ(g.h, w.h) << "sprite " << id;
        EXPECT_EQ(g.blend, w.blend) << "sprite " << id;
        EXPECT_EQ(g.alphaMod, w.alphaMod) << "sprite " << id;
        EXPECT_EQ(std::vector<Uint8>(g.colourMod, g.colourMod + 3), std::vector<Uint8>(w.colourMod, w.colourMod + 3))
            << "sprite " << id;
        // One message per sprite, not one per pixel.
        EXPECT_TRUE(g.pixels == w.pixels) << "sprite " << id << " has other pixels";
    }
}

// The real pictures the build generates.
using GeneratedCatalogueDecode = fixture::InGeneratedRes;

TEST_F(GeneratedCatalogueDecode, EverySpriteMatchesTheSerialLoadPixelForPixel) {
    ASSERT_TRUE(LoadCatalogueSerially());
    const std::map<std::int32_t, TextureContent> serial = ReadAllSprites();
    // The read-back must see real pictures, or equal empty buffers would pass.
    const TextureContent& background = serial.at(gfx::kSpriteTableBackground);
    ASSERT_EQ(background.pixels.size(), 1280u * 760u);
    std::size_t lit = 0;
    for (Uint32 p : background.pixels) lit += (p & 0x00FFFFFFu) != 0;
    EXPECT_GT(lit, background.pixels.size() / 2);

    gfx::FreeSprites();
    ASSERT_TRUE(gfx::LoadCatalogue());
    ExpectSameSprites(serial, ReadAllSprites());
    EXPECT_EQ(gfx::DecodeWorkersRunning(), 0);

    // As the start-up does it: decoding starts early, the load takes it over.
    gfx::FreeSprites();
    gfx::PrefetchCatalogue();
    ASSERT_TRUE(gfx::LoadCatalogue());
    ExpectSameSprites(serial, ReadAllSprites());
    EXPECT_EQ(gfx::DecodeWorkersRunning(), 0);
}

// One file of the tiny res/ broken per case (or none).
struct BrokenFile {
    const char* name;
    const char* file;     // under the working directory; nullptr breaks nothing
    bool remove;          // removed, else overwritten with bytes that are no picture
    std::size_t size;     // size of the garbage written
};

void PrintTo(const BrokenFile& b, std::ostream* os) { *os << b.name; }

const BrokenFile kBrokenFiles[] = {
    {"NothingBroken", nullptr, false, 0},
    {"MissingEmoji", "res/images/emojis/3.png.res", true, 0},
    {"MissingCard", "res/images/cards/2-5.png.res", true, 0},
    {"GarbageSharedButton", "res/images/resetmode.png.res", false, 4000},
    {"TooShortForAHeader", "res/images/profile.png.res", false, 6},
    {"MissingLastPicture", "res/images/free_spin.png.res", true, 0},
};

// A tiny res/ whose pictures each have their own size, in the test's own folder.
class TinyResCatalogue : public fixture::InTinyRes {
protected:
    void TearDown() override {
        platform::SetLogHook(nullptr);
        InTinyRes::TearDown();
    }

    // Every line a load logs, with its level, and the IDs it leaves registered.
    struct Outcome {
        bool ok = true;
        std::vector<std::string> lines;
        std::vector<std::int32_t> ids;
        std::string sdlError;
    };
    Outcome Run(const std::function<bool()>& load) {
        Outcome o;
        gfx::FreeSprites();
        platform::SetLogHook(
            [&o](int level, const std::string& text) { o.lines.push_back(std::to_string(level) + " " + text); });
        o.ok = load();
        platform::SetLogHook(nullptr);
        o.sdlError = SDL_GetError();
        for (const auto& [id, sprite] : gfx::Sprites().sprites) o.ids.push_back(id);
        return o;
    }

};

class CatalogueOutcome : public TinyResCatalogue, public ::testing::WithParamInterface<BrokenFile> {
protected:
    void SetUp() override {
        TinyResCatalogue::SetUp();
        const BrokenFile& b = GetParam();
        if (b.file == nullptr) {
            // every picture loads
        } else if (b.remove) {
            fs::remove(b.file);
        } else {
            fixture::WriteFile(b.file, std::vector<std::uint8_t>(b.size, 0x5A));
        }
    }
};

TEST_P(CatalogueOutcome, LoadsOrStopsWithTheSameLogLinesAndSpritesAsTheSerialLoad) {
    const bool broken = GetParam().file != nullptr;
    const Outcome serial = Run(LoadCatalogueSerially);
    EXPECT_EQ(serial.ok, !broken);
    if (broken) {
        // The broken file's own lines end the log.
        ASSERT_GE(serial.lines.size(), 2u);
        EXPECT_NE(serial.lines[serial.lines.size() - 2].find(GetParam().file), std::string::npos);
    }
    const std::function<bool()> loads[] = {
        gfx::LoadCatalogue,
        [] {
            gfx::PrefetchCatalogue();
            return gfx::LoadCatalogue();
        },
    };
    for (const auto& load : loads) {
        const Outcome batch = Run(load);
        EXPECT_EQ(batch.ok, serial.ok);
        EXPECT_EQ(batch.lines, serial.lines);
        EXPECT_EQ(batch.ids, serial.ids);
        if (broken) {
            EXPECT_EQ(batch.sdlError, serial.sdlError);
        }
        EXPECT_EQ(gfx::DecodeWorkersRunning(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CatalogueOutcome, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

// A prefetch made before the scale changed holds pictures of the old size: the load
// decodes anew instead of using them.
TEST_F(TinyResCatalogue, APrefetchForAnotherScaleIsNotUsed) {
    gfx::Sprites().GlobalScale = 0.5f;
    const Outcome serial = Run(LoadCatalogueSerially);
    const std::map<std::int32_t, TextureContent> want = ReadAllSprites();
    gfx::FreeSprites();

    gfx::Sprites().GlobalScale = 1.0f;
    gfx::PrefetchCatalogue();
    EXPECT_GT(gfx::DecodeWorkersRunning(), 0);
    gfx::Sprites().GlobalScale = 0.5f;
    const Outcome batch = Run(gfx::LoadCatalogue);
    EXPECT_TRUE(batch.ok);
    EXPECT_EQ(batch.lines, serial.lines);
    ExpectSameSprites(want, ReadAllSprites());
    EXPECT_EQ(gfx::DecodeWorkersRunning(), 0);
}

TEST_F(TinyResCatalogue, StoppingAPrefetchLeavesNoThreadAndNoSprite) {
    gfx::PrefetchCatalogue();
    EXPECT_GT(gfx::DecodeWorkersRunning(), 0);
    gfx::PrefetchCatalogue();   // replaces the first
    EXPECT_GT(gfx::DecodeWorkersRunning(), 0);
    gfx::StopCataloguePrefetch();
    EXPECT_EQ(gfx::DecodeWorkersRunning(), 0);
    EXPECT_TRUE(gfx::Sprites().sprites.empty());
    // Nothing left over for the next load to take: it decodes on its own.
    const Outcome serial = Run(LoadCatalogueSerially);
    EXPECT_EQ(Run(gfx::LoadCatalogue).lines, serial.lines);
}

}  // namespace
