// The screens tests' common ground: a headless client whose sends are caught, the
// real pictures and font of the build when a test wants them, and input driven
// through the main loop's own event path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "account/account.h"
#include "screens/text_field.h"
#include "sdl_fixture.h"
#include "send_capture.h"

namespace screenstest {

using Frame = std::vector<std::uint8_t>;

class ScreensTest : public testsupport::HeadlessSdl {
protected:
    void SetUp() override;
    void TearDown() override;

    // Links the build's generated res/ into the working directory and loads the
    // catalogue, the fonts and the text fields as the start-up does. False (and the
    // test should skip) when the build made no assets.
    bool LoadRealAssets();
    // The account of a signed-in player with a nickname (Mara, 09171234567, user 10042).
    static net::AccountProfile& SignInAsMara();

    // One frame as the main loop draws it once start-up is done.
    void DrawFrames(int count = 1);

    // Enters a screen through the screen change, then draws a frame.
    void Enter(std::int32_t state);
    // A form's field by its screen and focus number (a failure, and the first field, when none).
    static screens::TextField& Field(std::int32_t screen, std::uint8_t focus);
    // Types each character of text as its own event.
    void TypeEach(const std::string& text);

    // Synthetic input through shell::HandleEvent.
    void Press(int x, int y);
    void Release(int x, int y);
    void Click(int x, int y);                 // press, then release
    void Motion(int x, int y);
    void Type(const char* text);              // one SDL_TEXTINPUT event
    void Key(int sym);                        // one key press
    // Clicks the centre of a sprite's Button (it must exist: draw a frame first).
    void ClickSprite(std::int32_t spriteId);

    // Every frame sent since the last call.
    std::vector<Frame> Sent() { return capture->Take(); }

    std::unique_ptr<testsupport::SendCapture> capture;
};

// The centre of a sprite's Button, for clicks.
struct Point {
    int x = 0;
    int y = 0;
};
Point ButtonCentre(std::int32_t spriteId);

// Whether a sent frame (short or long) is the packet opcode/sub-code.
bool IsPacket(const Frame& f, std::uint8_t opcode, std::uint8_t subCode);

// Little-endian reads of a sent frame.
std::int32_t I32At(const Frame& f, std::size_t offset);

// Every URL the help action tried to open.
std::vector<std::string>& OpenedUrls();

}  // namespace screenstest
