// The client as the replay suites need it: a headless window with the build's
// pictures, fonts and text fields loaded, and an empty replays folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "generated_res.h"
#include "gfx/catalogue.h"
#include "gfx/text.h"
#include "replay/recorder.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "shell/startup.h"

namespace replaytest {

class ClientPicturesTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        HeadlessSdl::SetUp();
        const fs::path res = fs::path(KORVANE_BUILD_DIR) / "res";
        REQUIRE_GENERATED_RES(fs::exists(res / "images"));
        if (!fs::exists("res")) fs::create_directory_symlink(res, "res");
        ASSERT_TRUE(shell::StartSplash() && gfx::OpenFonts() && gfx::LoadCatalogue());
        screens::CreateTextFields();
        fs::remove_all(replay::ReplaysFolder());
    }
};

}  // namespace replaytest
