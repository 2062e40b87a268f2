// The lobby against the real server process: a private table and its friend code,
// the picker's public tables, the waiting screen as seats fill, leaving, emojis to
// every seat, and the game that begins at a full table.
#include <gtest/gtest.h>

#include <ostream>

#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr std::uint8_t kCreate = 1, kJoin = 0, kChosen = 1, kPicker = 0;
constexpr int kSeatBytesFrames = 5;   // the deal's status bytes come before a drop's

std::int32_t FriendCodeIn(const std::string& notice) {
    const std::string marker = "Friend code ";
    const std::size_t at = notice.find(marker);
    return at == std::string::npos ? 0 : std::stoi(notice.substr(at + marker.size(), 4));
}

// Bots would take the empty seats of a table that waits too long: not in these flows.
class LobbyFlow : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--bot-wait-ms", "600000"}; }
};

TEST_F(LobbyFlow, APrivateTableFillsByFriendCodeWithNamesBalancesProgressAndEmojis) {
    Player a = SignIn("09170000001", "Alpha");
    Player b = SignIn("09170000002", "Bravo");
    Player c = SignIn("09170000003", "Charlie");
    Player d = SignIn("09170000004", "Delta");

    // Alpha creates a table of type 0: the waiting screen, seat 0, its own name, one of three.
    ASSERT_TRUE(a.conn->Send(loadtest::TableRequest(kCreate, 0, kChosen, 0)));
    std::optional<Frame> f = a.conn->WaitFor(op::kSignal, rx::login_result::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::login_result::kResult), rx::login_result::kWaiting);
    f = a.conn->WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kResetFlag), 1);
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kOwnSeat), 0);
    f = a.conn->WaitFor(op::kLobby, rx::seat_name::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::seat_name::kSeat), 0);
    EXPECT_EQ(loadtest::TextAt(*f, rx::seat_name::kName, 20), "Alpha");
    f = a.conn->WaitFor(op::kLobby, rx::seat_balance::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::I32At(*f, rx::seat_balance::kBalance), 1000);
    f = a.conn->WaitFor(op::kSignal, rx::waiting_progress::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::waiting_progress::kCount), 1);
    const std::int32_t code = FriendCodeIn(NextNotice(*a.conn));
    ASSERT_GE(code, 1000);

    // A wrong code seats nobody.
    ASSERT_TRUE(d.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, code == 9999 ? 1000 : code + 1)));
    EXPECT_NE(NextNotice(*d.conn).find("No open table has the friend code"), std::string::npos);

    // Bravo joins by the code: seat 1, both names; Alpha hears of Bravo and of two of three.
    ASSERT_TRUE(b.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, code)));
    f = b.conn->WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kOwnSeat), 1);
    std::vector<std::string> names(3);
    for (int i = 0; i < 2; ++i) {
        f = b.conn->WaitFor(op::kLobby, rx::seat_name::kSub, kWaitMs);
        ASSERT_TRUE(f.has_value());
        names.at(loadtest::U8At(*f, rx::seat_name::kSeat)) = loadtest::TextAt(*f, rx::seat_name::kName, 20);
    }
    EXPECT_EQ(names[0], "Alpha");
    EXPECT_EQ(names[1], "Bravo");
    f = a.conn->WaitFor(op::kLobby, rx::seat_name::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::seat_name::kSeat), 1);
    EXPECT_EQ(loadtest::TextAt(*f, rx::seat_name::kName, 20), "Bravo");
    f = a.conn->WaitFor(op::kSignal, rx::waiting_progress::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::waiting_progress::kCount), 2);

    // While the table fills, leaving frees the seat: Bravo goes home, Alpha sees an empty
    // seat 1 and one of three; the code brings Bravo back to seat 1.
    ASSERT_TRUE(b.conn->Send(loadtest::LeaveWaiting()));
    EXPECT_TRUE(Arrives(*b.conn, op::kLobby, rx::go_home::kSub, kWaitMs));
    f = a.conn->WaitFor(op::kLobby, rx::seat_name::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::seat_name::kSeat), 1);
    EXPECT_EQ(loadtest::TextAt(*f, rx::seat_name::kName, 20), "");
    f = a.conn->WaitFor(op::kSignal, rx::waiting_progress::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::waiting_progress::kCount), 1);
    ASSERT_TRUE(b.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, code)));
    f = b.conn->WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kOwnSeat), 1);
    f = a.conn->WaitFor(op::kSignal, rx::waiting_progress::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::waiting_progress::kCount), 2);

    // Charlie fills it; everyone learns the table is full, and a fourth cannot join.
    ASSERT_TRUE(c.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, code)));
    f = a.conn->WaitFor(op::kSignal, rx::waiting_progress::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::waiting_progress::kCount), 3);
    EXPECT_NE(NextNotice(*c.conn).find("The table is full"), std::string::npos);
    ASSERT_TRUE(d.conn->Send(loadtest::TableRequest(kJoin, 0, kChosen, code)));
    EXPECT_NE(NextNotice(*d.conn).find("No open table has the friend code"), std::string::npos);

    // Bravo's emoji reaches every seat, with Bravo's seat; one without a picture goes nowhere.
    ASSERT_TRUE(b.conn->Send(loadtest::SendEmoji(9)));
    ASSERT_TRUE(b.conn->Send(loadtest::SendEmoji(4)));
    for (ProtoClient* conn : {a.conn.get(), b.conn.get(), c.conn.get()}) {
        f = conn->WaitFor(op::kPlay, rx::emoji::kSub, kWaitMs);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(loadtest::U8At(*f, rx::emoji::kSeat), 1);
        EXPECT_EQ(loadtest::U8At(*f, rx::emoji::kIndex), 4);
    }
    // Delta is at no table: its emoji goes nowhere.
    ASSERT_TRUE(d.conn->Send(loadtest::SendEmoji(1)));
    EXPECT_FALSE(Arrives(*a.conn, op::kPlay, rx::emoji::kSub, 300));

    // The full table plays: Charlie's leave waits for the round's end, and Bravo's drop
    // keeps the seat, shown to the others as an absent player's (status 0) rather than emptied.
    ASSERT_TRUE(c.conn->Send(loadtest::LeaveWaiting()));
    EXPECT_EQ(NextNotice(*c.conn), "You leave the table when this round ends.");
    b.conn->Close();
    bool absent = false;
    for (int frames = 0; frames < kSeatBytesFrames && !absent; ++frames) {
        f = a.conn->WaitFor(op::kSignal, rx::seat_bytes::kSub, kWaitMs);
        if (!f) break;
        absent = loadtest::U8At(*f, rx::seat_bytes::kStatus + 1) == 0;
    }
    EXPECT_TRUE(absent);
    for (const Frame& skipped : a.conn->Skipped()) {
        if (loadtest::IsPacket(skipped, op::kLobby, rx::seat_name::kSub)) {
            EXPECT_NE(loadtest::TextAt(skipped, rx::seat_name::kName, rx::seat_name::kNameWidth), "")
                << "a kept seat is not emptied";
        }
    }
}

TEST_F(LobbyFlow, ThePickerSeatsPlayersOfOneTypeTogetherAndOpensATableWhenNoneIsOpen) {
    Player a = SignIn("09170000001", "Alpha");
    Player b = SignIn("09170000002", "Bravo");
    Player c = SignIn("09170000003", "Charlie");
    ASSERT_TRUE(a.conn->Send(loadtest::TableRequest(kJoin, 0, kPicker, 0)));   // key 5
    std::optional<Frame> f = a.conn->WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kOwnSeat), 0);
    ASSERT_TRUE(b.conn->Send(loadtest::TableRequest(kJoin, 0, kPicker, 0)));   // the same type: the same table
    f = b.conn->WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kOwnSeat), 1);
    ASSERT_TRUE(c.conn->Send(loadtest::TableRequest(kJoin, 1, kPicker, 0)));   // key 6: another table
    f = c.conn->WaitFor(op::kSignal, rx::table_set_up::kSub, kWaitMs);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(loadtest::U8At(*f, rx::table_set_up::kOwnSeat), 0);
    // A public table has no friend code notice, and a second request is told it sits already.
    ASSERT_TRUE(a.conn->Send(loadtest::TableRequest(kJoin, 0, kPicker, 0)));
    EXPECT_EQ(NextNotice(*a.conn), "You are at a table already.");
}

struct RefusalCase {
    const char* name;
    std::uint8_t mode, key, flag;
    const char* nickname;
    const char* notice;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class LobbyRefusal : public ServerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LobbyRefusal, SeatsNobodyAndSaysWhy) {
    const RefusalCase& c = GetParam();
    Player p = SignIn("09170000001", c.nickname);
    ASSERT_TRUE(p.conn->Send(loadtest::TableRequest(c.mode, c.key, c.flag, 0)));
    EXPECT_EQ(NextNotice(*p.conn), c.notice);
    for (const Frame& f : p.conn->Skipped()) EXPECT_FALSE(loadtest::IsPacket(f, op::kSignal, rx::table_set_up::kSub));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LobbyRefusal,
    ::testing::Values(
        RefusalCase{"NoNickname", kCreate, 0, kChosen, "", "You need to set your nick name to play."},
        RefusalCase{"PrivateTypeNotOffered", kCreate, 4, kChosen, "Alpha", "That table type is not offered."},
        RefusalCase{"PublicTypeNotOffered", kJoin, 4, kPicker, "Alpha", "That table type is not offered."},
        RefusalCase{"StakeAboveBalance", kJoin, 2, kPicker, "Alpha", "You need 2000 eCoins to sit at this table."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace servertest
