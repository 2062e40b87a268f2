// The seam the card game will use: a TableHost installed through the lobby's
// factory hears every seat, the full table, the players' table frames and their
// disconnects, and acts only through its TableContext (frames to seats, and
// settlements through the account store in one transaction). The Service runs in
// process here, with an outbox that keeps every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "account_store.h"
#include "core/card.h"
#include "lobby.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "proto_client.h"
#include "server_fixture.h"
#include "service.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kDb[] = "seam_test.db";

using servertest::RecordingOutbox;

// A host that records what it hears; a draw request (F3/00) makes the drawing seat
// win 10 from each of the others.
struct RecordingHost : TableHost {
    std::vector<int> seated, disconnected, frameSeats;
    int fullCalls = 0;
    bool playing = false;
    bool lastSettle = false;

    void OnSeated(TableContext&, int seat) override { seated.push_back(seat); }
    void OnFull(TableContext& ctx) override {
        ++fullCalls;
        ctx.SendToAll(BuildNotice(kStyleShort, "dealing"));
    }
    void OnPlayerFrame(TableContext& ctx, int seat, const wire::FrameReader& f) override {
        frameSeats.push_back(seat);
        std::uint8_t opcode = 0, sub = 0;
        if (f.Opcode(opcode) && f.SubCode(sub) && opcode == op::kPlay && sub == net::tx::draw::kSub) {
            std::array<std::int64_t, kSeats> deltas{-10, -10, -10};
            deltas[seat] = 20;
            lastSettle = false;
            ctx.Settle(deltas, "round");
        }
    }
    void OnDisconnect(TableContext&, int seat) override { disconnected.push_back(seat); }
    // The store's answer (in line here: the Service writes without a worker).
    void OnSettled(TableContext&, bool applied) override { lastSettle = applied; }
    bool IsPlaying() const override { return playing; }
};

class TableHostSeam : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(std::string(kDb) + suffix);
        ASSERT_TRUE(store.Open(kDb));
        service.Tables().SetHostFactory([this](const TableType&) {
            auto h = std::make_unique<RecordingHost>();
            host = h.get();
            return h;
        });
    }

    void Feed(ConnId conn, const std::vector<std::uint8_t>& frame) {
        ASSERT_TRUE(service.OnFrame(conn, wire::FrameReader(frame.data(), frame.size())));
    }
    std::vector<Frame> Take(ConnId conn) { return std::exchange(out.frames[conn], {}); }
    static const Frame* Find(const std::vector<Frame>& frames, std::uint8_t opcode, std::uint8_t sub) {
        for (const Frame& f : frames)
            if (loadtest::IsPacket(f, opcode, sub)) return &f;
        return nullptr;
    }

    // Signs a player in on the connection and returns the user ID.
    std::int64_t SignIn(ConnId conn, const std::string& mobile, const std::string& nick) {
        service.OnOpen(conn);
        Feed(conn, net::BuildMobileSignIn(mobile));
        std::optional<std::int32_t> code;
        for (const Frame& f : Take(conn))
            if (!code) code = loadtest::CodeInNotice(loadtest::NoticeText(f));
        EXPECT_TRUE(code.has_value());
        Feed(conn, net::BuildOneTimeCode(code.value_or(0)));
        Feed(conn, net::BuildSetNickname(nick));
        const std::vector<Frame> got = Take(conn);
        const Frame* token = Find(got, op::kSignal, rx::token_assignment::kSub);
        EXPECT_NE(token, nullptr);
        if (token) tokens[conn] = loadtest::TokenOf(*token);
        return store.ByMobile(mobile)->userId;
    }

    AccountStore store;
    RecordingOutbox out;
    Service service{store, out, ServiceOptions{.showCodes = true}};
    RecordingHost* host = nullptr;
    std::map<ConnId, std::string> tokens;
};

TEST_F(TableHostSeam, TheHostHearsTheTableAndSettlesThroughTheStoreInOneTransaction) {
    const std::int64_t users[] = {SignIn(1, "09170000001", "Ann"), SignIn(2, "09170000002", "Ben"),
                                  SignIn(3, "09170000003", "Cyd")};
    for (ConnId c = 1; c <= 3; ++c) Feed(c, net::BuildTableRequest(0, 0, 0, 0));   // the first public type
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->seated, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(host->fullCalls, 1);
    for (ConnId c = 1; c <= 3; ++c) EXPECT_EQ(loadtest::NoticeText(Take(c).back()), "dealing") << "conn " << c;

    // Table frames reach the host with the sender's seat; lobby frames do not.
    Feed(2, net::BuildDraw());
    Feed(2, net::BuildReport());
    Feed(3, net::BuildDiscard(core::Card{1, 5}));
    EXPECT_EQ(host->frameSeats, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(host->lastSettle);
    EXPECT_EQ(store.ById(users[1])->eCoins, kWelcomeECoins + 20);
    EXPECT_EQ(store.ById(users[0])->eCoins, kWelcomeECoins - 10);
    EXPECT_EQ(store.ById(users[2])->eCoins, kWelcomeECoins - 10);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
    // Every seat got its new balance in a profile.
    for (ConnId c = 1; c <= 3; ++c) EXPECT_NE(Find(Take(c), op::kSignal, rx::account_profile::kSub), nullptr);

    // A balance lowered between the deal and the settlement (the store's own cash-out
    // here) still settles: the loser's loss stops at what is left, the house pays the
    // rest of the win, and the winner gets what the table showed.
    ASSERT_EQ(store.CashOut(users[0], kWelcomeECoins - 15, "09181234567", 0), Transfer::Done);
    Feed(2, net::BuildDraw());
    EXPECT_TRUE(host->lastSettle);
    EXPECT_EQ(store.ById(users[1])->eCoins, kWelcomeECoins + 40);
    EXPECT_EQ(store.ById(users[0])->eCoins, 0);
    EXPECT_EQ(store.ById(users[2])->eCoins, kWelcomeECoins - 20);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
}

// The house that cannot pay a table's winnings: the settlement is refused whole, the
// players are told, and the round is on record as void.
TEST_F(TableHostSeam, ASettlementTheStoreRefusesIsToldToThePlayersAndRecordedAsVoid) {
    for (ConnId c = 1; c <= 3; ++c) SignIn(c, "0917000000" + std::to_string(c), "P" + std::to_string(c) + "x");
    for (ConnId c = 1; c <= 3; ++c) Feed(c, net::BuildTableRequest(0, 0, 0, 0));
    ASSERT_NE(host, nullptr);
    const std::int64_t winner = store.ByMobile("09170000002")->userId;
    // Empty the house: everything it holds goes to one player.
    std::vector<std::pair<std::int64_t, std::int64_t>> drain{{winner, store.Pocket("house")}};
    ASSERT_EQ(store.Settle(drain, "drain"), Transfer::Done);
    ASSERT_EQ(store.Pocket("house"), 0);
    const std::int64_t before = store.ById(winner)->eCoins;
    for (ConnId c = 1; c <= 3; ++c) Take(c);
    // The others have nothing left to lose: the win would come from the house.
    for (const char* m : {"09170000001", "09170000003"}) {
        const std::int64_t id = store.ByMobile(m)->userId;
        ASSERT_EQ(store.CashOut(id, store.ById(id)->eCoins, "09181234567", 0), Transfer::Done);
    }
    Feed(2, net::BuildDraw());
    EXPECT_FALSE(host->lastSettle);
    EXPECT_EQ(store.ById(winner)->eCoins, before);
    for (ConnId c = 1; c <= 3; ++c) {
        bool told = false;
        for (const Frame& f : Take(c))
            told = told || loadtest::NoticeText(f).find("counts as void") != std::string::npos;
        EXPECT_TRUE(told) << "conn " << c;
    }
    const std::vector<TransferLine> h = store.History(0, 1);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0].kind, "void round");
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
}

// Friend codes have four digits while any is free, then five; every code taken,
// one more private table is refused with a notice rather than hanging the loop, and
// a code a closed table gave back is handed out again.
TEST_F(TableHostSeam, FriendCodesGrowAFifthDigitAndAFullSetIsRefusedNotHung) {
    const std::int64_t ann = SignIn(1, "09170000001", "Ann");
    const TableType* type = FindTableType(0);
    ASSERT_NE(type, nullptr);
    std::set<std::int32_t> codes;
    std::uint32_t fourDigitTable = 0;
    for (int i = 0; i < kFourDigitCodes; ++i) {
        const Table& t = service.Tables().Open(*type, true);
        ASSERT_GE(t.friendCode, 1000) << i;
        ASSERT_LE(t.friendCode, 9999) << i;
        codes.insert(t.friendCode);
        fourDigitTable = t.id;
    }
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kFourDigitCodes)) << "two tables share a code";
    for (int i = kFourDigitCodes; i < kFriendCodeSpan; ++i) {
        const Table& t = service.Tables().Open(*type, true);
        ASSERT_GE(t.friendCode, 10000) << i;
        ASSERT_LE(t.friendCode, 99999) << i;
        codes.insert(t.friendCode);
    }
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kFriendCodeSpan)) << "two tables share a code";
    EXPECT_EQ(service.Tables().PrivateTables(), kFriendCodeSpan);
    Take(1);
    Feed(1, net::BuildTableRequest(1, 0, 1, 0));
    const std::vector<Frame> got = Take(1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(loadtest::NoticeText(got.back()), "Every friend code is in use just now. Try a public table, or again later.");
    EXPECT_EQ(service.Tables().PrivateTables(), kFriendCodeSpan);

    // A four-digit table closes: its code is free again, and the next private table gets it.
    const std::int32_t freed = service.Tables().Find(fourDigitTable)->friendCode;
    service.Tables().Close(fourDigitTable);
    EXPECT_EQ(service.Tables().FindByFriendCode(freed), nullptr);
    EXPECT_EQ(service.Tables().PrivateTables(), kFriendCodeSpan - 1);
    Feed(1, net::BuildTableRequest(1, 0, 1, 0));
    const SeatRef* seat = service.Tables().SeatOf(ann);
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(service.Tables().Find(seat->tableId)->friendCode, freed);
    EXPECT_EQ(service.Tables().FindByFriendCode(freed)->id, seat->tableId);
}

TEST_F(TableHostSeam, ARunningGameKeepsTheSeatOfAPlayerWhoDropsAndTakesThemBackToTheTable) {
    for (ConnId c = 1; c <= 3; ++c) SignIn(c, "0917000000" + std::to_string(c), "P" + std::to_string(c) + "x");
    for (ConnId c = 1; c <= 3; ++c) Feed(c, net::BuildTableRequest(0, 0, 0, 0));
    ASSERT_NE(host, nullptr);
    host->playing = true;

    // While the game runs, cash-out and the wheel are refused and leaving is not possible.
    Take(3);
    Feed(3, net::BuildWheelRequest(4));
    EXPECT_EQ(loadtest::NoticeText(Take(3).back()), "You cannot spin the wheel while seated at a table.");
    Feed(3, net::BuildCashOut("09181234567", 200));
    const std::vector<Frame> answer = Take(3);
    const Frame* reply = Find(answer, op::kWallet, rx::cash_out_reply::kSub);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(loadtest::U8At(*reply, rx::cash_out_reply::kResult), rx::cash_out_reply::kRefusedPlaying);

    service.OnClose(3);
    EXPECT_EQ(host->disconnected, (std::vector<int>{2}));
    const std::int64_t user3 = store.ByMobile("09170000003")->userId;
    ASSERT_NE(service.Tables().SeatOf(user3), nullptr) << "the seat was given up";

    // The token brings the player back: login result 2 (the table) and the table set-up for seat 2.
    service.OnOpen(4);
    Feed(4, net::BuildTokenLogin(tokens[3]));
    const std::vector<Frame> back = Take(4);
    const Frame* result = Find(back, op::kSignal, rx::login_result::kSub);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(loadtest::U8At(*result, rx::login_result::kResult), rx::login_result::kTable);
    const Frame* setUp = Find(back, op::kSignal, rx::table_set_up::kSub);
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(loadtest::U8At(*setUp, rx::table_set_up::kOwnSeat), 2);

    // Once the game ends the same drop frees the seat.
    host->playing = false;
    service.OnClose(4);
    EXPECT_EQ(service.Tables().SeatOf(user3), nullptr);
}

}  // namespace
}  // namespace server
