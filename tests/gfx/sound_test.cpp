// Sound effects: the fourteen slots, their volume, playing, and silence without a
// device.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "generated_res.h"
#include "gfx/sound.h"
#include "platform/log.h"
#include "res_fixture.h"
#include "sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

// The slot count comes from the enum's Count sentinel, so every loop below covers each slot once.
constexpr int kSlots = static_cast<int>(gfx::SoundSlot::Count);

gfx::SoundSlot Slot(int i) { return static_cast<gfx::SoundSlot>(i); }

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
    // Remembers the variable's earlier value, if any, before overwriting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // When no earlier value was recorded, the variable is removed instead of being restored.
        if (old_.empty()) {
            unsetenv(name_);
        } else {
            setenv(name_, old_.c_str(), 1);
        }
    }

private:
    const char* name_;
    std::string old_;
};

// Builds on the tiny res/ folder and records every error-level log line, so a test can check
// exactly what start-up reported.
class SoundTest : public fixture::InTinyRes {
protected:
    void SetUp() override {
        InTinyRes::SetUp();
        // The hook captures this, so TearDown removes it before the fixture goes away.
        platform::SetLogHook([this](int level, const std::string& text) {
            if (level == platform::kLogError) errors.push_back(text);
        });
    }
    void TearDown() override {
        platform::SetLogHook(nullptr);
        // Sounds are freed before the base TearDown, while SDL is still up and the scratch working
        // folder is still current.
        gfx::FreeSounds();
        InTinyRes::TearDown();
    }

    std::vector<std::string> errors;
};

TEST_F(SoundTest, SlotsReadTheirFilesInOrder) {
    // Slots 6 and 7 both read win.wav, and the last slot is the only MP3.
    const char* files[kSlots] = {
        "res/sounds/error.wav", "res/sounds/move.wav",  "res/sounds/chow.wav", "res/sounds/fight.wav",
        "res/sounds/fight2.wav", "res/sounds/group.wav", "res/sounds/win.wav",  "res/sounds/win.wav",
        "res/sounds/lost.wav",  "res/sounds/draw.wav",  "res/sounds/down.wav", "res/sounds/block.wav",
        "res/sounds/turn.wav",  "res/sounds/tak.mp3",
    };
    // Guards the array above: a changed slot count fails here instead of reading past the list.
    ASSERT_EQ(kSlots, 14);
    for (int i = 0; i < kSlots; ++i) EXPECT_STREQ(gfx::SoundFile(Slot(i)), files[i]) << "slot " << i;
}

TEST_F(SoundTest, EveryWavSlotLoadsAtHalfVolumeEachWithItsOwnChunk) {
    gfx::LoadSounds();
    // The streamed message is evaluated only when the check fails, so errors.front() is never
    // called on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::set<Mix_Chunk*> chunks;
    for (int i = 0; i < kSlots; ++i) {
        if (Slot(i) == gfx::SoundSlot::Tak) continue;   // the fixture has no MP3
        Mix_Chunk* c = gfx::SoundChunk(Slot(i));
        ASSERT_NE(c, nullptr) << gfx::SoundFile(Slot(i));
        // A volume of -1 only queries the chunk's volume; 64 is half of SDL_mixer's maximum of
        // 128.
        EXPECT_EQ(Mix_VolumeChunk(c, -1), 64) << gfx::SoundFile(Slot(i));
        chunks.insert(c);
    }
    // win.wav fills two slots with two chunks.
    EXPECT_EQ(chunks.size(), 13u);
    // The two win.wav slots are loaded separately, which is why 13 WAV slots give 13 distinct
    // chunks.
    EXPECT_NE(gfx::SoundChunk(gfx::SoundSlot::Win), gfx::SoundChunk(gfx::SoundSlot::Win2));
}

TEST_F(SoundTest, AFileThatWillNotLoadLeavesOnlyItsSlotSilent) {
    // One file is missing and one is not a WAV; the other slots must still load.
    fs::remove("res/sounds/fight2.wav");
    fixture::WriteFile("res/sounds/group.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
    gfx::LoadSounds();
    EXPECT_EQ(gfx::SoundChunk(gfx::SoundSlot::Fight2), nullptr);
    EXPECT_EQ(gfx::SoundChunk(gfx::SoundSlot::Group), nullptr);
    EXPECT_NE(gfx::SoundChunk(gfx::SoundSlot::Fight), nullptr);
    EXPECT_NE(gfx::SoundChunk(gfx::SoundSlot::Turn), nullptr);
    gfx::PlaySound(gfx::SoundSlot::Fight2);
    gfx::PlaySound(gfx::SoundSlot::Group);
    // Mix_Playing(-1) counts busy channels across all of them, so zero means neither empty slot
    // started anything.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SoundTest, PlayingUsesAFreeChannelAndOverlapsItself) {
    gfx::LoadSounds();
    ASSERT_NE(gfx::SoundChunk(gfx::SoundSlot::Fight), nullptr);
    EXPECT_EQ(Mix_Playing(-1), 0);
    gfx::PlaySound(gfx::SoundSlot::Fight);
    EXPECT_EQ(Mix_Playing(-1), 1);
    gfx::PlaySound(gfx::SoundSlot::Fight);
    // The second play takes another channel rather than restarting the first.
    EXPECT_EQ(Mix_Playing(-1), 2) << "a sound already playing is not stopped";
}

TEST_F(SoundTest, WithoutAnAudioDeviceEverythingIsSilentAndNothingFails) {
    // An unknown driver name makes SDL's audio start fail even on a machine that has sound.
    ScopedEnv noDevice("SDL_AUDIODRIVER", "no-such-audio-driver");
    gfx::LoadSounds();
    // The line names the library that failed: here SDL's audio start, never the font library.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 returning 0 is a prefix test.
    EXPECT_EQ(errors[0].rfind("SDL_InitSubSystem(SDL_INIT_AUDIO) failed! SDL Error: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("no-such-audio-driver"), std::string::npos) << "SDL's own reason: " << errors[0];
    EXPECT_EQ(errors[0].find("SDL_ttf"), std::string::npos) << errors[0];
    EXPECT_FALSE(gfx::HasAudioDevice()) << "the settings can tell that nothing is heard";
    for (int i = 0; i < kSlots; ++i) {
        EXPECT_EQ(gfx::SoundChunk(Slot(i)), nullptr) << "slot " << i;
        gfx::PlaySound(Slot(i));
    }
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    // Freeing twice must be harmless after a start-up that never opened a device.
    gfx::FreeSounds();
    gfx::FreeSounds();
}

TEST_F(SoundTest, FreeingEmptiesEverySlotAndClosesTheDevice) {
    gfx::LoadSounds();
    gfx::PlaySound(gfx::SoundSlot::Turn);
    EXPECT_TRUE(gfx::HasAudioDevice());
    gfx::FreeSounds();
    EXPECT_FALSE(gfx::HasAudioDevice());
    for (int i = 0; i < kSlots; ++i) EXPECT_EQ(gfx::SoundChunk(Slot(i)), nullptr) << "slot " << i;
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    // Playing after freeing must do nothing, since every slot is empty.
    gfx::PlaySound(gfx::SoundSlot::Turn);
    // A second start-up opens the device again.
    gfx::LoadSounds();
    EXPECT_NE(gfx::SoundChunk(gfx::SoundSlot::Turn), nullptr);
}

// The generated sounds, the MP3 tick included.
TEST(GeneratedSounds, AllFourteenSlotsLoad) {
    const fs::path res = fixture::GeneratedRes();
    REQUIRE_GENERATED_RES(!res.empty());
    fixture::WorkingDir cwd(res.parent_path());
    // Plain TEST has no headless fixture, so SDL is started and quit here around the sounds.
    ASSERT_EQ(SDL_Init(0), 0);
    gfx::LoadSounds();
    for (int i = 0; i < kSlots; ++i) EXPECT_NE(gfx::SoundChunk(Slot(i)), nullptr) << gfx::SoundFile(Slot(i));
    gfx::FreeSounds();
    SDL_Quit();
}

}  // namespace
