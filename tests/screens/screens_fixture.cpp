/*
 * Gives the screens tests one shared set-up and way of driving input: a headless SDL window with a
 * fixed clock, sends caught by a SendCapture, and a URL opener that only records. Every input
 * helper builds a synthetic SDL event and hands it to shell::HandleEvent, so clicks and keys take
 * the same path as at run time. A pointer click needs a frame drawn first, because ButtonCentre
 * reads gfx::Buttons, which drawing fills. Field, I32At and IsPacket let assertions read form
 * state and captured frames.
 */
#include "screens_fixture.h"

#include <filesystem>

#include "gfx/button.h"
#include "gfx/catalogue.h"
#include "gfx/text.h"
#include "screens/actions.h"
#include "screens/text_field.h"
#include "shell/frame.h"
#include "shell/main_loop.h"
#include "shell/screen_state.h"
#include "shell/startup.h"
#include "wire/frame.h"

namespace screenstest {
namespace {

namespace fs = std::filesystem;

// Installed as the URL opener in SetUp; it always reports success so the help action goes on as if
// the URL had opened.
bool RecordUrl(const char* url) {
    OpenedUrls().push_back(url);
    return true;
}

}  // namespace

// A function-local static, so the list outlives each test; SetUp clears it.
std::vector<std::string>& OpenedUrls() {
    static std::vector<std::string> urls;
    return urls;
}

void ScreensTest::SetUp() {
    HeadlessSdl::SetUp();
    if (HasFatalFailure()) return;   // no video: the test body is skipped, so is the rest
    // The fixture's clock is set to the same value before every test, so times derived from it
    // repeat from run to run.
    clock.SetMs(1000000);
    capture = std::make_unique<testsupport::SendCapture>();
    OpenedUrls().clear();
    screens::SetUrlOpener(RecordUrl);
}

// Teardown runs in reverse order: the capture is dropped before the base fixture shuts SDL down.
void ScreensTest::TearDown() {
    capture.reset();
    HeadlessSdl::TearDown();
}

// Writes into the global account, so the values stay for the rest of the test unless changed.
net::AccountProfile& ScreensTest::SignInAsMara() {
    net::AccountProfile& a = net::Account();
    a.mobile = "09171234567";
    a.nickname = "Mara";
    a.userId = 10042;
    return a;
}

// The res link is made only when the working directory has no res yet, so a link or folder from an
// earlier test is reused.
bool ScreensTest::LoadRealAssets() {
    const fs::path res = fs::path(KORVANE_BUILD_DIR) / "res";
    if (!fs::exists(res / "images")) return false;
    if (!fs::exists("res")) fs::create_directory_symlink(res, "res");
    // The splash pictures (the background among them) come first, as at start-up.
    if (!shell::StartSplash() || !gfx::OpenFonts() || !gfx::LoadCatalogue()) return false;
    // Text fields are created only after the catalogue and fonts have loaded, and are never
    // created when any load fails.
    screens::CreateTextFields();
    return true;
}

void ScreensTest::DrawFrames(int count) {
    for (int i = 0; i < count; ++i) shell::DrawFrame();
}

void ScreensTest::Press(int x, int y) { shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONDOWN, x, y)); }
void ScreensTest::Release(int x, int y) { shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEBUTTONUP, x, y)); }
void ScreensTest::Click(int x, int y) {
    Press(x, y);
    Release(x, y);
}
void ScreensTest::Motion(int x, int y) { shell::HandleEvent(testsupport::MouseEvent(SDL_MOUSEMOTION, x, y)); }
void ScreensTest::Type(const char* text) { shell::HandleEvent(testsupport::TextEvent(text)); }
void ScreensTest::Key(int sym) { shell::HandleEvent(testsupport::KeyEvent(sym)); }

// When the sprite has no Button, ButtonCentre records a failure and returns (0, 0), so the click
// lands at the window's corner.
void ScreensTest::ClickSprite(std::int32_t spriteId) {
    const Point p = ButtonCentre(spriteId);
    Click(p.x, p.y);
}

void ScreensTest::Enter(std::int32_t state) {
    shell::ChangeScreen(state);
    DrawFrames();
}

// The first field whose screen and focus number both match wins.
screens::TextField& ScreensTest::Field(std::int32_t screen, std::uint8_t focus) {
    for (auto& f : screens::Fields().TextFields) {
        if (f->screen == screen && f->focusId == focus) return *f;
    }
    ADD_FAILURE() << "no field " << int(focus) << " on screen " << screen;
    return *screens::Fields().TextFields.front();
}

void ScreensTest::TypeEach(const std::string& text) {
    for (char c : text) Type(std::string(1, c).c_str());
}

Point ButtonCentre(std::int32_t spriteId) {
    auto it = gfx::Buttons().find(spriteId);
    EXPECT_NE(it, gfx::Buttons().end()) << "sprite " << spriteId << " has no Button";
    if (it == gfx::Buttons().end()) return {};
    return {static_cast<int>(it->second.centerX), static_cast<int>(it->second.centerY)};
}

// Short frames carry opcode and sub-code at 4 and 6, long frames at 3 and 4; anything shorter than
// the short header matches nothing.
bool IsPacket(const Frame& f, std::uint8_t opcode, std::uint8_t subCode) {
    if (f.size() < wire::kShortHeaderSize) return false;
    if (f[0] == wire::kShortMarker) return f[4] == opcode && f[6] == subCode;
    return f[0] == wire::kLongMarker && f[3] == opcode && f[4] == subCode;
}

// Little-endian: the bytes D2 04 00 00 give 1234. Returns -1 when fewer than four bytes remain
// from the offset.
std::int32_t I32At(const Frame& f, std::size_t offset) {
    if (f.size() < offset + 4) return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(f[offset]) | (static_cast<std::uint32_t>(f[offset + 1]) << 8) |
                                     (static_cast<std::uint32_t>(f[offset + 2]) << 16) |
                                     (static_cast<std::uint32_t>(f[offset + 3]) << 24));
}

}  // namespace screenstest
