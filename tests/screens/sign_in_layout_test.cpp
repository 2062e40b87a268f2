// What a newcomer sees first: the sign-in forms (mobile number, one-time code,
// nickname) with the logo and the notices, none of them over another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_builder.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "platform/clock.h"
#include "screens/notices.h"
#include "screens/text_field.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"

namespace screenstest {
namespace {

constexpr int kW = 1280;
constexpr int kH = 760;

struct Rect {
    float left, top, right, bottom;
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class SignInLayoutTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (!LoadRealAssets()) GTEST_SKIP() << "the build made no assets";
    }
    static std::vector<Rect> FieldRects(std::int32_t screen) {
        std::vector<Rect> out;
        for (const auto& f : screens::Fields().TextFields) {
            if (f->screen != screen) continue;
            out.push_back({static_cast<float>(f->centerX - f->width / 2), static_cast<float>(f->centerY - f->height / 2),
                           static_cast<float>(f->centerX + f->width / 2), static_cast<float>(f->centerY + f->height / 2)});
        }
        return out;
    }
    // The notices' backdrops as DrawNotices lays them out, measured with the real font.
    static std::vector<Rect> NoticeBoxes() {
        const screens::NoticeLayout l = screens::LayOutNotices(
            platform::TicksMs(), [](std::size_t, const screens::Notice& n, const screens::NoticeStyle& s) {
                screens::TextSize size;
                SDL_DestroyTexture(gfx::RenderText(n.text.c_str(), s.fontSize, s.colour, size.w, size.h));
                return size;
            });
        std::vector<Rect> out;
        for (const screens::NoticeBox* b : {&l.top, &l.centre}) {
            if (b->lines > 0) out.push_back({b->minX, b->minY, b->maxX, b->maxY});
        }
        return out;
    }
    // The pixels of the whole frame, 0xAARRGGBB.
    static std::vector<Uint32> ReadFrame() {
        std::vector<Uint32> px(static_cast<std::size_t>(kW) * kH);
        SDL_RenderReadPixels(gfx::Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
        return px;
    }
    // The logo's gold: warm and bright, unlike the green felt, the pale rays and the
    // white and red cards.
    static bool IsGold(Uint32 p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > 140 && g > 100 && b < 90 && r - b > 90 && g < r;
    }
    static int GoldIn(const std::vector<Uint32>& px, const Rect& rect) {
        int n = 0;
        for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom); ++y) {
            for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x) {
                if (IsGold(px[static_cast<std::size_t>(y) * kW + x])) ++n;
            }
        }
        return n;
    }
};

TEST_F(SignInLayoutTest, TheFormsStandClearOfTheLogo) {
    // The background undimmed, so its logo is easy to find.
    gfx::Sprite* background = gfx::FindSprite(gfx::kSpriteBackground);
    ASSERT_NE(background, nullptr);
    SDL_SetTextureAlphaMod(background->texture, 255);
    SDL_SetRenderDrawColor(gfx::Renderer(), 0, 0, 0, 255);
    SDL_RenderClear(gfx::Renderer());
    SDL_RenderCopy(gfx::Renderer(), background->texture, nullptr, nullptr);
    const std::vector<Uint32> px = ReadFrame();
    ASSERT_GT(GoldIn(px, {0, 0, kW, kH}), 1000) << "the logo is in the picture";
    for (std::int32_t screen : {core::kScreenMobile, core::kScreenOtp, core::kScreenNickname}) {
        for (const Rect& r : FieldRects(screen)) {
            // The box with a margin of 10 pixels round it.
            EXPECT_EQ(GoldIn(px, {r.left - 10, r.top - 10, r.right + 10, r.bottom + 10}), 0) << "screen " << screen;
        }
    }
}

TEST_F(SignInLayoutTest, TheNoticesStandClearOfTheForms) {
    // What a newcomer meets: the practice server's code notice (centre row, still
    // shown after the code went in), then the nickname reminder (top row).
    testsupport::FrameBuilder(0xF2, 0x00, 64).U8(7, 0).U8(8, 1).Raw(9, "Practice server: your one-time code is 4821.")
        .Dispatch();
    shell::ChangeScreen(core::kScreenOtp);
    ASSERT_EQ(NoticeBoxes().size(), 1u);
    for (const Rect& n : NoticeBoxes()) {
        for (const Rect& f : FieldRects(core::kScreenOtp)) EXPECT_FALSE(Overlap(n, f)) << "code screen";
    }
    testsupport::FrameBuilder(0xF2, 0x0A, 160).Raw(37, "09171234567").Dispatch();   // no nickname yet
    ASSERT_EQ(core::Screen().CurrentState, core::kScreenNickname);
    const std::vector<Rect> boxes = NoticeBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "one backdrop per row";
    for (const Rect& n : boxes) {
        for (const Rect& f : FieldRects(core::kScreenNickname)) EXPECT_FALSE(Overlap(n, f)) << "nickname screen";
    }
}

TEST_F(SignInLayoutTest, TheNoticesLeaveTheNicknameFormAsItWasDrawn) {
    // The pixels of the nickname form, drawn alone and then under the two notices a
    // newcomer meets there: the boxes must not change.
    shell::ChangeScreen(core::kScreenNickname);
    for (char c : std::string("Mara")) Type(std::string(1, c).c_str());
    DrawFrames();
    const std::vector<Uint32> alone = ReadFrame();
    testsupport::FrameBuilder(0xF2, 0x00, 64).U8(7, 0).U8(8, 1).Raw(9, "Practice server: your one-time code is 4821.")
        .Dispatch();
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, "You need to set your nick name to play.");
    DrawFrames();
    const std::vector<Uint32> withNotices = ReadFrame();
    for (const Rect& r : FieldRects(core::kScreenNickname)) {
        int changed = 0;
        for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
            for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * kW + x;
                if (alone[at] != withNotices[at]) ++changed;
            }
        }
        EXPECT_EQ(changed, 0) << "pixels of the box at y " << r.top;
    }
}

TEST_F(SignInLayoutTest, SignInScreensAsDrawn) {
    struct Shot {
        std::int32_t screen;
        const char* name;
        const char* typed;
    };
    const Shot shots[] = {{core::kScreenMobile, "sign_in_mobile", "0917123"},
                          {core::kScreenOtp, "sign_in_code", "48"},
                          {core::kScreenNickname, "sign_in_nickname", "Mara"}};
    for (const Shot& s : shots) {
        // The practice server's code notice follows the mobile number.
        if (s.screen == core::kScreenOtp) {
            testsupport::FrameBuilder(0xF2, 0x00, 64).U8(7, 0).U8(8, 1)
                .Raw(9, "Practice server: your one-time code is 4821.").Dispatch();
        }
        if (s.screen == core::kScreenNickname) {
            testsupport::FrameBuilder(0xF2, 0x0A, 160).Raw(37, "09171234567").Dispatch();
            ASSERT_EQ(core::Screen().CurrentState, core::kScreenNickname);
        } else {
            shell::ChangeScreen(s.screen);
        }
        for (char c : std::string(s.typed)) Type(std::string(1, c).c_str());
        DrawFrames();
        testsupport::SaveScreenshot(s.name);
    }
}

}  // namespace
}  // namespace screenstest
