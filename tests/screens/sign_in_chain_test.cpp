// Signing in through server-driven screen changes: the real network thread against
// a loopback fake server, keys and text through the real event path, the frames the
// server receives. Also the lock-out of an unanswered token login whose token the
// server then clears.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "generated_res.h"
#include "fake_server.h"
#include "frame_builder.h"
#include "main_thread.h"
#include "net/connection.h"
#include "account/sign_in.h"
#include "screens/text_field.h"
#include "screens_fixture.h"
#include "shell/screen_state.h"

namespace screenstest {
namespace {

using testsupport::FakeServer;
using testsupport::FrameBuilder;
using testsupport::IsPacket;

constexpr std::uint32_t kManualTicks = 3600u * 1000u;   // the timer never fires by itself
constexpr char kToken[] = "K0rvaneTestToken0123456789abcdef";

template <typename F>
auto Locked(F f) {
    return testsupport::Drained(f);
}

bool WaitFor(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kDefaultWait;
    while (!Locked(pred)) {
        if (std::chrono::steady_clock::now() > deadline) return pred();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class SignInChainTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        capture.reset();   // the real connection this time
        REQUIRE_GENERATED_RES(LoadRealAssets());
        server = std::make_unique<FakeServer>();
        net::ConfiguredServer() = net::ServerAddress{"127.0.0.1", server->Port()};
        net::SetTickPeriodMs(kManualTicks);
    }
    void TearDown() override {
        EXPECT_EQ(net::StopAndJoinNetworkThread(), 0);
        server.reset();
        net::ConfiguredServer() = net::ServerAddress{};
        net::SetTickPeriodMs(net::kTickPeriodMs);
        ScreensTest::TearDown();
    }

    void Tick() {
        const std::uint64_t before = net::CompletedTicks();
        net::RunTickNow();
        ASSERT_TRUE(WaitFor([&] { return net::CompletedTicks() > before; }));
    }
    void Connect() {
        ASSERT_TRUE(net::StartNetworkThreadJoinable());
        ASSERT_TRUE(WaitFor([] { return net::NetworkThreadPhase() == net::ThreadPhase::Running; }));
        Tick();
        ASSERT_TRUE(server->WaitForConnection());
    }
    void WaitForScreen(std::int32_t state) {
        ASSERT_TRUE(WaitFor([&] { return Locked([] { return core::Screen().CurrentState; }) == state; }))
            << "screen " << Locked([] { return core::Screen().CurrentState; }) << ", wanted " << state;
        DrawFrames();
    }
    void TypeEach(const std::string& text) {
        for (char c : text) Type(std::string(1, c).c_str());
    }
    // The last frame of a packet the server received.
    testsupport::RecordedFrame Received(std::uint8_t op, std::uint8_t sub, std::size_t count) {
        EXPECT_TRUE(server->WaitForFrames(IsPacket(op, sub), count));
        testsupport::RecordedFrame last;
        for (const auto& f : server->Frames()) {
            if (f.Is(op, sub)) last = f;
        }
        return last;
    }
    static std::string FieldText(std::int32_t screen) {
        return Locked([&] { return screens::FirstFieldOf(screen)->text; });
    }

    std::unique_ptr<FakeServer> server;
};

TEST_F(SignInChainTest, MobileCodeAndNicknameThroughTheServersScreens) {
    Connect();
    WaitForScreen(core::kScreenMobile);   // no token kept
    TypeEach("09171234567");
    Key(SDLK_RETURN);
    const auto mobile = Received(0xF1, 0x00, 1);
    ASSERT_EQ(mobile.bytes.size(), 20u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mobile.bytes.data() + 7)), "09171234567");

    // The code prompt arrives on the network thread; typing reaches the code field
    // without a click.
    ASSERT_TRUE(server->Send(FrameBuilder(0xF1, 0x09, 8).U8(7, 1).Bytes()));
    WaitForScreen(core::kScreenOtp);
    TypeEach("1234");
    Key(SDLK_RETURN);
    EXPECT_EQ(I32At(Received(0xF1, 0x06, 1).bytes, 8), 1234);

    // The prompt again empties the field: a text left in it first makes the wait below
    // mean "the prompt has arrived", however late the network thread runs.
    TypeEach("9");
    ASSERT_FALSE(FieldText(core::kScreenOtp).empty());
    ASSERT_TRUE(server->Send(FrameBuilder(0xF1, 0x09, 8).U8(7, 1).Bytes()));
    ASSERT_TRUE(WaitFor([&] { return FieldText(core::kScreenOtp).empty(); }));
    WaitForScreen(core::kScreenOtp);
    TypeEach("12ab");
    Key(SDLK_RETURN);
    EXPECT_EQ(I32At(Received(0xF1, 0x06, 2).bytes, 8), 12);

    // A profile without a nickname asks for one.
    ASSERT_TRUE(server->Send(FrameBuilder(0xF2, 0x0A, 157).Raw(37, "09171234567").Bytes()));
    WaitForScreen(core::kScreenNickname);
    TypeEach("Ma");
    Key(SDLK_RETURN);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server->CountFrames(IsPacket(0xF1, 0x08)), 0u) << "two characters are not a nickname";
    TypeEach("r");
    Key(SDLK_RETURN);
    const auto nick = Received(0xF1, 0x08, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(nick.bytes.data() + 7)), "Mar");

    // The profile with the nickname brings the player home.
    ASSERT_TRUE(server->Send(FrameBuilder(0xF2, 0x0A, 157).Raw(37, "09171234567").Raw(110, "Mar").Bytes()));
    WaitForScreen(core::kScreenHome);
}

TEST_F(SignInChainTest, AClearedTokenDoesNotThrowThePlayerBackEverySecond) {
    Locked([] {
        std::memcpy(net::SignIn().SessionToken, kToken, sizeof kToken);
        return 0;
    });
    Connect();
    Received(0xF1, 0x01, 1);   // the token login, unanswered: its deadline is armed
    ASSERT_NE(Locked([] { return net::Net().LoginDeadline.load(); }), 0u);

    // The server does not know the token: it clears it, and no login result follows.
    ASSERT_TRUE(server->Send(FrameBuilder(0xF2, 0x07, 41).U8(7, 0).Bytes()));
    WaitForScreen(core::kScreenMobile);
    TypeEach("09171234567");
    Key(SDLK_RETURN);
    Received(0xF1, 0x00, 1);
    ASSERT_TRUE(server->Send(FrameBuilder(0xF1, 0x09, 8).U8(7, 1).Bytes()));
    WaitForScreen(core::kScreenOtp);
    TypeEach("12");

    // Well past the old deadline, tick after tick.
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(net::kLoginResendMs + 1000);
        Tick();
    }
    EXPECT_EQ(Locked([] { return core::Screen().CurrentState; }), core::kScreenOtp);
    EXPECT_EQ(FieldText(core::kScreenOtp), "12") << "the half-typed code survives";
    EXPECT_EQ(Locked([] { return net::Net().LoginDeadline.load(); }), 0u);
    TypeEach("34");
    Key(SDLK_RETURN);
    EXPECT_EQ(I32At(Received(0xF1, 0x06, 1).bytes, 8), 1234);
    EXPECT_EQ(server->CountFrames(IsPacket(0xF1, 0x01)), 1u);
}

}  // namespace
}  // namespace screenstest
