// The client as the replay suites need it: a headless window with the build's
// pictures, fonts and text fields loaded, and an empty replays folder. A replay's
// window (ReplayWindow) is as tall as the replay program's: the table's picture and
// the bar's strip below it, on a canvas of that size.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "generated_res.h"
#include "gfx/canvas.h"
#include "gfx/catalogue.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "replay/bar.h"
#include "replay/recorder.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "shell/startup.h"
#include "window_size.h"

namespace replaytest {

class ClientPicturesTest : public testsupport::HeadlessSdl {
protected:
    explicit ClientPicturesTest(int canvasHeight = gfx::kWindowHeight) : canvasHeight_(canvasHeight) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        HeadlessSdl::SetUp();
        const fs::path res = fs::path(KORVANE_BUILD_DIR) / "res";
        REQUIRE_GENERATED_RES(fs::exists(res / "images"));
        if (canvasHeight_ != gfx::kWindowHeight) {
            testsupport::UseWindowOfSize(gfx::kWindowWidth, canvasHeight_);
            ASSERT_TRUE(gfx::CreateCanvas(canvasHeight_));
        }
        if (!fs::exists("res")) fs::create_directory_symlink(res, "res");
        ASSERT_TRUE(shell::StartSplash() && gfx::OpenFonts() && gfx::LoadCatalogue());
        screens::CreateTextFields();
        fs::remove_all(replay::ReplaysFolder());
    }

private:
    int canvasHeight_;
};

// The replay program's window: 1280 wide, the table's 760 and the bar's strip.
class ReplayWindowTest : public ClientPicturesTest {
protected:
    ReplayWindowTest() : ClientPicturesTest(replay::kReplayCanvasHeight) {}
};

}  // namespace replaytest
