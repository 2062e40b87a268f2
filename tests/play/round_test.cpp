// A full round end to end: the client's real network thread and packet handlers
// against the real korvane-server process on an ephemeral loopback port with a
// database of its own. The test signs in from nothing, creates a table, lets the
// bots take the other seats, plays its turns with the client's own request
// builders, loses its connection at the start of one of its turns and comes back
// by the stored token to the same seat, and plays on until the round's result is
// in the client's model. The eCoins it sees must be what the result says, and
// the store must still add up when the server has stopped.
//
// Every wait is bounded; the bots' think delays make a round take tens of seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "account_store.h"
#include "core/screen.h"
#include "game/rules.h"
#include "game_host.h"
#include "account/account.h"
#include "net/connection.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "net/receive.h"
#include "account/sign_in.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "screens/notices.h"
#include "server_process.h"
#include "shell/reset.h"
#include "table/model.h"
#include "play_wait.h"
#include "table_watch.h"

namespace playtest {
namespace {

namespace rx = net::rx;
using namespace std::chrono_literals;

constexpr char kMobile[] = "09170001234";
constexpr char kNickname[] = "Tess";
constexpr char kBotWaitMs[] = "300";             // bots sit down soon after the player
constexpr auto kTickEvery = 250ms;               // the test drives the client's network timer
constexpr auto kAwayFor = 4000ms;                // the server's two plays for an absent player, 1.5 s apart
constexpr auto kStepWait = 15s;                  // one exchange with the server
constexpr auto kRoundWait = 240s;                // a whole round with two bots and the idle timers
constexpr auto kPlayWait = 20s;                  // the answer to one play (polled)
constexpr auto kPumpPause = 2ms;                 // between looks of a wait

class RoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ResetClientState();
        // The session is recorded as the client records it (checked at the end).
        replay::SetRecordingEnabled(true);
        dbPath = TestDatabasePath();
        StartServerAndClient(server, {"--bot-wait-ms", kBotWaitMs, "--log-level", "4", "--show-codes"}, kStepWait, [this] { Pump(); },
                             kPumpPause);
    }

    void TearDown() override {
        StopServerAndClient(server, HasFailure());
        shell::ResetClientState();
    }

    // Ticks the client's timer every kTickEvery (keepalives, reconnection), except
    // between the lost connection and the end of the time away.
    void Pump() {
        const auto now = std::chrono::steady_clock::now();
        const bool away = !awayServed && Locked([] { return Watch().dropped; });
        if (!away && now - lastTick >= kTickEvery) {
            lastTick = now;
            net::RunTickNow();
        }
    }

    bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
        return playtest::WaitUntil(pred, timeout, [this] { Pump(); }, kPumpPause);
    }

    std::int32_t Screen() { return CurrentScreen(); }

    // Signs in from nothing: mobile number, the code from the notice, a nickname.
    void SignIn() {
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenMobile; }, kStepWait))
            << "no mobile-number screen; screen " << Screen();
        net::SendPacket(net::BuildMobileSignIn(kMobile));
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenOtp && CodeFromNotices() >= 0; }, kStepWait));
        net::SendPacket(net::BuildOneTimeCode(CodeFromNotices()));
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenNickname; }, kStepWait))
            << "a new account is asked for its nickname; screen " << Screen();
        EXPECT_TRUE(Locked([] { return net::HasUsableToken(); }));
        net::SendPacket(net::BuildSetNickname(kNickname));
        ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenHome; }, kStepWait));
        EXPECT_EQ(Locked([] { return net::Account().nickname; }), kNickname);
    }

    // The session's replay file: what the table showed and nothing of the account, and
    // played to its end it lays out the same table as the live client's.
    void CheckRecording(int seat, int code) {
        replay::StopRecording();
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(replay::ReplaysFolder())) files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u) << "one table session, one file";
        std::ifstream in(files[0], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ifstream tokenFile(net::kTokenFileName, std::ios::binary);
        const std::string token((std::istreambuf_iterator<char>(tokenFile)), std::istreambuf_iterator<char>());
        ASSERT_EQ(token.size(), 32u);
        EXPECT_EQ(bytes.find(token), std::string::npos) << "the token is in the replay";
        ASSERT_GE(code, 0);
        EXPECT_EQ(bytes.find(std::to_string(code)), std::string::npos) << "the one-time code is in the replay";
        replay::ReplayFile f = replay::ReadReplayFile(files[0].string());
        EXPECT_EQ(f.problem, replay::ReadProblem::None) << f.message;
        EXPECT_EQ(f.header.localSeat, seat);
        EXPECT_EQ(f.header.names[static_cast<std::size_t>(seat)], kNickname);
        EXPECT_EQ(f.header.tableType, "Club");

        const table::TableModel live = table::Model();
        replay::BeginPlayback(std::move(f));
        for (const replay::Mark& m : replay::Play().marks) {
            replay::SeekTo(m.atMs);
            EXPECT_TRUE(table::Model().dealQueue.empty());
        }
        replay::SeekTo(replay::Play().file.endMs);
        const table::TableModel& played = table::Model();
        EXPECT_EQ(played.localSeat, live.localSeat);
        for (int s = 0; s < game::kSeats; ++s) {
            EXPECT_EQ(played.seatInfo[s].name, live.seatInfo[s].name);
            EXPECT_EQ(played.seatResults[s], live.seatResults[s]);
            EXPECT_EQ(played.seats[s].revealedCards, live.seats[s].revealedCards);
            EXPECT_EQ(played.seats[s].revealedGroups, live.seats[s].revealedGroups);
            // Card by card (the live client drew no frames, so nothing of it came to rest).
            auto cards = [](const table::Seat& seat) {
                std::vector<core::Card> out;
                for (const auto& d : seat.discards) out.push_back(d.card);
                for (const auto& meld : seat.melds)
                    for (const auto& c : meld) out.push_back(c.card);
                return out;
            };
            EXPECT_EQ(cards(played.seats[s]), cards(live.seats[s])) << "seat " << s;
        }
        EXPECT_EQ(played.winnerSeat, live.winnerSeat);
        EXPECT_EQ(played.revealActive, live.revealActive);
        replay::EndPlayback();
    }

    // One own turn: draw from the stock, then discard the last card of the hand (the
    // one drawn). A draw refused because the card was drawn already (the server
    // drew for the player while it was away) still leads to the discard.
    void PlayOwnTurn() {
        const auto [before, turn, notices] = Locked([] {
            const TableWatch& w = Watch();
            return std::make_tuple(w.hand.size(), w.turns, w.notices.size());
        });
        net::SendPacket(net::BuildDraw());
        WaitUntil(
            [&] {
                return Locked([&] {
                    const TableWatch& w = Watch();
                    return w.hand.size() > before || w.turns != turn || w.notices.size() > notices;
                });
            },
            kPlayWait);
        const auto [stillOurs, card] = Locked([&] {
            const TableWatch& w = Watch();
            return std::make_pair(w.turns == turn && !w.hand.empty(), w.hand.empty() ? core::Card{} : w.hand.back());
        });
        if (stillOurs) net::SendPacket(net::BuildDiscard(card));
        WaitUntil([&] { return Locked([&] { return Watch().turns != turn || Watch().results > 0; }); }, kPlayWait);
        ++ownTurns;
    }

    // Plays every own turn until stop holds; false when the round wait ran out.
    bool PlayUntil(const std::function<bool()>& stop) {
        return WaitUntil(
            [&] {
                if (stop()) return true;
                const auto [ours, turn, dealt, deal] = Locked([] {
                    const TableWatch& w = Watch();
                    return std::make_tuple(w.ownSeat >= 0 && w.turnSeat == w.ownSeat && w.turnMs > 0, w.turns,
                                           w.hand.size(), w.deals);
                });
                if (deal != dealReported && dealt >= static_cast<std::size_t>(game::kDealPerSeat)) {
                    dealReported = deal;   // what the deal's animation reports once the cards have landed
                    net::SendPacket(net::BuildDealDone());
                }
                if (ours && turn != playedTurn) {
                    playedTurn = turn;
                    PlayOwnTurn();
                }
                return stop();
            },
            kRoundWait);
    }

    ServerProcess server;
    std::string dbPath;
    bool awayServed = false;       // the time away after the lost connection has passed
    std::uint64_t dealReported = 0;   // the deal whose landing was reported
    int ownTurns = 0;              // own turns played by the test
    std::uint64_t playedTurn = 0;  // the F1/02 count at the last own turn the test took (or lost)
    std::chrono::steady_clock::time_point lastTick{};
};

// What a round's result says the seat's eCoins changed by: a loser pays its
// categories, the winner collects them less the house's cut.
std::int64_t DeltaFromResult(const std::vector<std::uint8_t>& f, int seat) {
    using namespace rx::round_result;
    auto u16 = [&](std::size_t at) { return static_cast<std::int64_t>(f[at] | (f[at + 1] << 8)); };
    auto paid = [&](int s) {
        const std::size_t at = kSeatResults + static_cast<std::size_t>(s) * kSeatResultSize;
        std::int64_t sum = 0;
        for (std::size_t c : {kResBase, kResQuadra, kResRoyal, kResAce, kResKing, kResJoker, kResFight, kResBurned})
            sum += u16(at + c);
        return sum;
    };
    const int winner = f[kWinner];
    if (seat != winner) return -paid(seat);
    std::int64_t collected = 0;
    for (int s = 0; s < game::kSeats; ++s)
        if (s != winner) collected += paid(s);
    return collected - collected * game::kHouseCutPercent / 100;
}

TEST_F(RoundTest, SignsInPlaysARoundAgainstBotsDropsAndComesBackToTheSameSeat) {
    SignIn();
    if (HasFatalFailure()) return;
    const float eCoinsBefore = Locked([] { return net::Account().eCoins; });

    // Create a table: the waiting screen, then the bots, the deal and the table.
    net::SendPacket(net::BuildTableRequest(kCreate, kClubKey, kChosen, 0));
    ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenTable; }, kStepWait)) << "screen " << Screen();
    const int seat = Locked([] { return Watch().ownSeat; });
    ASSERT_GE(seat, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Locked([] {
                const table::TableModel& m = table::Model();
                int bots = 0;
                for (const auto& info : m.seatInfo) bots += info.name.rfind("Bot ", 0) == 0;
                return m.localSeat >= 0 && m.seatInfo[m.localSeat].name == kNickname && bots == 2;
            });
        },
        kStepWait))
        << "the plates name the player and two bots";

    // Play one own turn; at the start of the next one the connection is lost.
    ASSERT_TRUE(PlayUntil([&] { return ownTurns > 0; })) << "no own turn came";
    Locked([] {
        Watch().dropAtOwnTurn = true;
        return 0;
    });
    ASSERT_TRUE(PlayUntil([&] { return Locked([] { return Watch().dropped; }); })) << "no own turn came";
    playedTurn = Locked([] { return Watch().turns; });   // the turn the player is away for
    EXPECT_EQ(Locked([] { return Watch().droppedInTurnOf; }), seat);
    EXPECT_EQ(Screen(), core::kScreenConnecting);

    // Stay away long enough to be played for, then let the client reconnect.
    std::this_thread::sleep_for(kAwayFor);
    awayServed = true;
    Locked([] {
        net::ConfiguredServer().port = Watch().serverPort;
        return 0;
    });
    net::RequestAttempt();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Locked([] {
                const TableWatch& w = Watch();
                for (const SeenFrame& f : w.frames) {
                    if (f.connection == 1 && f.opcode == net::op::kSignal && f.subCode == rx::table_set_up::kSub &&
                        f.bytes[rx::table_set_up::kResume] != 0)
                        return true;
                }
                return false;
            });
        },
        kStepWait))
        << "no table replay with the resume flag after the token login";
    ASSERT_TRUE(WaitUntil([] { return Locked([] { return Watch().Count(net::op::kLobby, rx::turn::kSub, 1) > 0; }); },
                          kStepWait))
        << "the replay names whose turn it is";
    ASSERT_TRUE(WaitUntil([&] { return Screen() == core::kScreenTable; }, kStepWait)) << "screen " << Screen();
    Locked([&] {
        const TableWatch& w = Watch();
        EXPECT_EQ(w.Count(net::op::kSignal, rx::login_result::kSub, 1), 1u);
        EXPECT_EQ(w.ownSeat, seat) << "the same seat";
        EXPECT_EQ(table::Model().localSeat, seat);
        EXPECT_EQ(table::Model().seatInfo[seat].name, kNickname);
        EXPECT_FALSE(w.hand.empty());
        // The replayed hand is the client model's hand (the first 13 cards).
        const std::size_t shown = std::min<std::size_t>(w.hand.size(), rx::own_hand::kMaxCards);
        EXPECT_EQ(std::vector<core::Card>(w.hand.begin(), w.hand.begin() + shown), table::Model().hand);
        // The server played the turn the player was away for: it drew from the stock.
        EXPECT_LT(w.stock, w.stockAtDrop) << "nobody drew while the player was away";
        // The client's table holds the replayed piles and stock count.
        std::size_t discards = 0;
        for (const table::Seat& s : table::Model().seats) discards += s.discards.size();
        EXPECT_GT(discards, 0u);
        EXPECT_EQ(table::Model().stockCount, w.stock);
        EXPECT_NE(w.turnSeat, -1);
        return 0;
    });

    // Play on to the round's result.
    const int resultsBefore = Locked([] { return Watch().results; });
    ASSERT_TRUE(PlayUntil([&] { return Locked([&] { return Watch().results > resultsBefore; }); }))
        << "no round result";
    const std::vector<std::vector<std::uint8_t>> results = Locked([] {
        std::vector<std::vector<std::uint8_t>> all;
        for (const SeenFrame& f : Watch().frames)
            if (f.opcode == net::op::kSignal && f.subCode == rx::round_result::kSub) all.push_back(f.bytes);
        return all;
    });
    Locked([&] {
        const table::TableModel& m = table::Model();
        EXPECT_NE(m.resultsUntil, 0u) << "the result panel is up";
        EXPECT_EQ(m.winnerSeat, results.back()[rx::round_result::kWinner]);
        EXPECT_LT(m.winnerSeat, game::kSeats);
        EXPECT_EQ(m.seatResults[m.winnerSeat].base, 0) << "the winner pays nothing";
        // The opponents' hands are revealed, exactly the cards the result says they held.
        EXPECT_TRUE(m.revealActive);
        for (int s = 0; s < game::kSeats; ++s) {
            if (s == m.localSeat) continue;
            std::size_t shown = m.seats[s].revealedCards.size();
            for (const auto& g : m.seats[s].revealedGroups) shown += g.size();
            EXPECT_EQ(shown, m.seatResults[s].cards) << "seat " << s;
        }
        return 0;
    });

    // The eCoins the profile shows moved by what the results say.
    std::int64_t expected = 0;
    for (const auto& r : results) expected += DeltaFromResult(r, seat);
    std::fprintf(stderr, "seat %d played %d turns; %zu round(s); last winner seat %d; eCoins change %lld\n", seat,
                 ownTurns, results.size(), results.back()[rx::round_result::kWinner], static_cast<long long>(expected));
    for (const std::string& text : Locked([] { return Watch().notices; })) std::fprintf(stderr, "notice: %s\n", text.c_str());
    const auto wanted = static_cast<float>(static_cast<std::int64_t>(eCoinsBefore) + expected);
    EXPECT_TRUE(WaitUntil([&] { return Locked([] { return net::Account().eCoins; }) == wanted; }, kStepWait))
        << "eCoins " << Locked([] { return net::Account().eCoins; }) << ", expected " << wanted;

    // Stop the server; the store it leaves adds up and holds the same balance.
    ASSERT_EQ(net::StopAndJoinNetworkThread(), 0);
    CheckRecording(seat, CodeFromNotices());
    ASSERT_EQ(server.Stop(), 0);
    server::AccountStore store;
    ASSERT_TRUE(store.Open(dbPath));
    EXPECT_EQ(store.TotalBalance(), server::kHouseStart);
    const std::optional<server::Account> a = store.ByMobile(kMobile);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(static_cast<float>(a->eCoins), wanted);
}

}  // namespace
}  // namespace playtest
