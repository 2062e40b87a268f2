// What the server can make the screens hold: notices are cut and their queue is
// bounded, whatever the packets say.
#include <gtest/gtest.h>

#include <string>

#include "frame_builder.h"
#include "screens/notices.h"
#include "sdl_fixture.h"

namespace {

class BoundsTest : public testsupport::HeadlessSdl {};

TEST_F(BoundsTest, ANoticeTextIsCutAtItsBound) {
    // A text running to the end of a long frame, with no terminator.
    const std::string text(2000, 'x');
    testsupport::FrameBuilder(0xF2, 0x00, 9 + text.size()).U8(7, 1).U8(8, 0).Raw(9, text).Dispatch();
    const auto& list = screens::Notices().notices;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, std::string(screens::kNoticeTextMax, 'x'));

    // A short one is kept whole; the client's own long texts are cut the same way.
    testsupport::FrameBuilder(0xF2, 0x00, 16).U8(7, 1).U8(8, 0).Raw(9, "hello").Dispatch();
    EXPECT_EQ(list.back().text, "hello");
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, std::string(300, 'y'));
    EXPECT_EQ(list.back().text.size(), screens::kNoticeTextMax);

    // The cut falls between characters: a two-byte one that would straddle it goes.
    const std::string before(screens::kNoticeTextMax - 1, 'z');
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, before + "\xC3\xA9");
    EXPECT_EQ(list.back().text, before);
}

TEST_F(BoundsTest, AFullQueueDropsItsOldestNotices) {
    // Style 9 has no lifetime: without a bound these would stay for ever.
    const std::size_t pushed = screens::kNoticeQueueMax * 3;
    for (std::size_t i = 0; i < pushed; ++i) {
        const std::string text = "n" + std::to_string(i);
        testsupport::FrameBuilder(0xF2, 0x00, 9 + text.size() + 1).U8(7, 1).U8(8, 9).Raw(9, text).Dispatch();
    }
    const auto& list = screens::Notices().notices;
    ASSERT_EQ(list.size(), screens::kNoticeQueueMax);
    EXPECT_EQ(list.front().text, "n" + std::to_string(pushed - screens::kNoticeQueueMax));
    EXPECT_EQ(list.back().text, "n" + std::to_string(pushed - 1));
}

}  // namespace
