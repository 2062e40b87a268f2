// A replay file is a stranger's: crafted files holding the frames that change the
// token, the sign-in, the account, the wallet, the merchant data, the screens or the
// picker are played with the live client's wiring installed (the worst case: a replay
// inside a client with a connection) and change none of the user's files or state,
// and nothing is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "account/account.h"
#include "account/sign_in.h"
#include "core/screen.h"
#include "files/paths.h"
#include "frame_builder.h"
#include "net/connection.h"
#include "replay/format.h"
#include "replay/player.h"
#include "replay_fixture.h"
#include "screens/home.h"
#include "send_capture.h"
#include "shell/replay_run.h"
#include "shell/settings.h"
#include "wire/packets.h"

namespace {

namespace fs = std::filesystem;
namespace rx = net::rx;
namespace op = net::op;
using testsupport::FrameBuilder;

// The token file and the in-memory session token both hold this text before the loop, and every
// case checks both still equal it, so a frame that set the other token or cleared it shows up as a
// mismatch.
constexpr char kUserToken[] = "USERtokenUSERtokenUSERtokenUSER1";       // 32 characters
// A different 32-character text, so if the token-set frame reached the live token, the checks
// after each case would find this text instead of kUserToken.
constexpr char kAttackerToken[] = "EVILtokenEVILtokenEVILtokenEVIL2";   // 32 characters
// Written verbatim to the settings file, then read back after each case and compared as a whole
// string, so any rewrite of the file fails, even one that keeps the same values.
constexpr char kSettingsText[] = "volume = 30\nmute = 1\nfullscreen = 0\n";

// One case: what labels its failures through SCOPED_TRACE, and frame holds the complete frame
// bytes that FileOf places twice in a replay file.
struct Crafted {
    const char* what;
    std::vector<std::uint8_t> frame;
};

// Each entry builds one frame from an opcode, a sub-code and a length taken from the packet's
// rule. Where a packet has variable parts, extra room is added to the fixed size (28 bytes for
// history, 11 for table-type names). Fields are then written at named offsets, or at bare offsets
// where no name is used.
std::vector<Crafted> CraftedFrames() {
    using B = FrameBuilder;
    // The loop takes every entry in this list, so a frame kind added here goes through all the
    // same checks with no other change.
    return {
        {"token set", B(op::kSignal, rx::token_assignment::kSub, rx::token_assignment::kRule.fixed)
                          .U8(rx::token_assignment::kMode, 1)
                          .Raw(rx::token_assignment::kToken, kAttackerToken)
                          .Bytes()},
        {"token cleared", B(op::kSignal, rx::token_assignment::kSub, rx::token_assignment::kRule.fixed)
                              .U8(rx::token_assignment::kMode, rx::token_assignment::kModeClear)
                              .Bytes()},
        {"login result home", B(op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed)
                                  .U8(rx::login_result::kResult, rx::login_result::kHome)
                                  .F32(rx::login_result::kECoins, 99999.0f)
                                  .Bytes()},
        {"login result drop", B(op::kSignal, rx::login_result::kSub, rx::login_result::kRule.fixed)
                                  .U8(rx::login_result::kResult, rx::login_result::kDrop)
                                  .Bytes()},
        {"code prompt", B(op::kLobby, rx::code_prompt::kSub, rx::code_prompt::kRule.fixed)
                            .U8(rx::code_prompt::kShow, rx::code_prompt::kShowValue)
                            .Bytes()},
        {"go home", B(op::kLobby, rx::go_home::kSub, rx::go_home::kRule.fixed)
                        .U8(rx::go_home::kShow, rx::go_home::kShowValue)
                        .Bytes()},
        {"account profile", B(op::kSignal, rx::account_profile::kSub, rx::account_profile::kRule.fixed)
                                .Raw(rx::account_profile::kNickname, "Mallory")
                                .I32(rx::account_profile::kUserId, 666)
                                .F32(rx::account_profile::kECoins, 1e6f)
                                .U8(rx::account_profile::kMasterAgent, rx::account_profile::kFlagSet)
                                .Bytes()},
        {"referrer", B(op::kLobby, rx::referrer::kSub, rx::referrer::kRule.fixed).U32(rx::referrer::kUserId, 666).Bytes()},
        {"server counters", B(op::kLobby, rx::server_counters::kSub, rx::server_counters::kRule.fixed).U8(8, 99).Bytes()},
        {"history", B(op::kLobby, rx::history::kSub, rx::history::kRule.fixed + 28).U8(rx::history::kCount, 1).Bytes()},
        {"add-eCoins reply", B(op::kWallet, rx::add_ecoins_reply::kSub, rx::add_ecoins_reply::kRule.fixed)
                                 .I32(rx::add_ecoins_reply::kAmount, 500)
                                 .F32(rx::add_ecoins_reply::kAgentBalance, 1e6f)
                                 .U8(rx::add_ecoins_reply::kResult, rx::add_ecoins_reply::kDone)
                                 .Bytes()},
        {"cash-out reply", B(op::kWallet, rx::cash_out_reply::kSub, rx::cash_out_reply::kRule.fixed)
                               .F32(rx::cash_out_reply::kBalance, 1e6f)
                               .U8(rx::cash_out_reply::kResult, rx::cash_out_reply::kDone)
                               .Bytes()},
        {"spin result", B(op::kSignal, rx::spin_result::kSub, rx::spin_result::kRule.fixed).U8(7, 1).Bytes()},
        {"nickname screen", B(op::kSignal, rx::sound_and_screen::kSub, rx::sound_and_screen::kRule.fixed)
                                .U8(rx::sound_and_screen::kMode, rx::sound_and_screen::kWinThenNickname)
                                .Bytes()},
        {"table-type names", B(op::kLobby, rx::table_type_names::kSub, rx::table_type_names::kRule.fixed + 11)
                                 .U8(rx::table_type_names::kCount, 1)
                                 .U8(rx::table_type_names::kEntries, 0)
                                 .Raw(rx::table_type_names::kEntries + 1, "Evil")
                                 .Bytes()},
        {"waiting progress", B(op::kSignal, rx::waiting_progress::kSub, 8).U8(rx::waiting_progress::kCount, 3).Bytes()},
    };
}

// A replay file: the file start, a header, and the frame twice (at the start and later).
std::vector<std::uint8_t> FileOf(const std::vector<std::uint8_t>& frame) {
    // Only clientVersion is set and the other header fields keep their defaults; the test still
    // asserts that ReadReplayFile accepts the file with no problem.
    replay::SessionHeader h;
    h.clientVersion = replay::kClientVersion;
    std::vector<std::uint8_t> out = replay::EncodeFileStart();
    auto add = [&](const std::vector<std::uint8_t>& r) { out.insert(out.end(), r.begin(), r.end()); };
    add(replay::EncodeHeader(h));
    // The frame goes in twice, at 0 and 500 ms, both before the end record at 1000 ms.
    // Advance(2000.0) in the test therefore passes both copies, and the test asserts that exactly
    // these 2 frames are parsed.
    add(replay::EncodeFrame(0, frame.data(), frame.size()));
    add(replay::EncodeFrame(500, frame.data(), frame.size()));
    add(replay::EncodeEnd(1000));
    return out;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, which
// then differs from the expected contents.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UntrustedFileTest : public replaytest::ClientPicturesTest {};

// The user's state is set once, before the loop, and checked after every case. A change made by
// one case fails that case, and if the change lasts it also fails every case after it.
TEST_F(UntrustedFileTest, NoCraftedFrameChangesTheUsersFilesOrStateOrSendsAnything) {
    // The user's own: the token (file and memory), the settings file, the account, the
    // merchant data, the picker's table types, the sign-in's deadline.
    const std::string tokenPath = files::DataPath(net::kTokenFileName);
    std::ofstream(tokenPath, std::ios::binary) << kUserToken;
    std::strcpy(net::SignIn().SessionToken, kUserToken);
    const std::string settingsPath = files::ConfigPath(shell::kSettingsFileName);
    std::ofstream(settingsPath, std::ios::binary) << kSettingsText;
    net::Account().nickname = "Alma";
    net::Account().userId = 42;
    net::Account().eCoins = 1000.0f;
    // Copies are taken only after the fields are set, so the later == comparisons cover nickname,
    // userId and eCoins as well as everything else.
    const net::AccountProfile account = net::Account();
    const net::MerchantData merchant = net::Merchant();
    screens::Picker().TableTypeNames[0] = "Club";
    const auto tableTypes = screens::Picker().TableTypeNames;
    net::Net().LoginDeadline = 123456;
    // The capture stays connected for the whole loop. After each case it must still be connected,
    // and Take() must return nothing.
    testsupport::SendCapture capture;   // a connection that catches every frame sent

    for (const Crafted& c : CraftedFrames()) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = FileOf(c.frame);
        // The name carries the file's size. Cases of equal size write to the same path, which
        // holds up because each file is read before the next one is written.
        const std::string path = std::string("crafted-") + std::to_string(bytes.size()) + ".kvr";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadReplayFile opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        replay::ReplayFile file = replay::ReadReplayFile(path);
        ASSERT_EQ(file.problem, replay::ReadProblem::None) << file.message;
        ASSERT_EQ(file.frames.size(), 2u);
        // The file is moved into playback. Advancing past both frames, then seeking back to 0,
        // drives the crafted frame through playback both forward and by seeking, with a draw after
        // each.
        replay::BeginPlayback(std::move(file));
        replay::Advance(2000.0);
        shell::DrawReplayFrame("", true);
        replay::SeekTo(0);
        shell::DrawReplayFrame("", true);
        // Playback ends before the checks run, so they see the state the replay leaves behind once
        // it is closed.
        replay::EndPlayback();

        EXPECT_EQ(Slurp(tokenPath), kUserToken);
        EXPECT_STREQ(net::SignIn().SessionToken, kUserToken);
        EXPECT_EQ(Slurp(settingsPath), kSettingsText);
        EXPECT_TRUE(net::Account() == account);
        EXPECT_TRUE(net::Merchant() == merchant);
        EXPECT_TRUE(screens::Picker().TableTypeNames == tableTypes);
        EXPECT_EQ(net::Net().LoginDeadline.load(), 123456u);
        // Even after frames such as go home, code prompt or the nickname screen, the screen must
        // still be the table.
        EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable) << "a replay shows the table and nothing else";
        EXPECT_TRUE(capture.Connected()) << "the connection was dropped";
        EXPECT_TRUE(capture.Take().empty()) << "something was sent";
    }
}

}  // namespace
