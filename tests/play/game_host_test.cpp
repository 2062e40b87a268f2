// The game at the lobby's tables, in process and on a clock the test steps: the
// Service with a real account store, every table given a GameHost, and an outbox
// that keeps every frame. Rounds run on simulated time, so whole rounds with idle
// and absent players take milliseconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "account_store.h"
#include "game/rules.h"
#include "game_host.h"
#include "lobby.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "service.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace rx = net::rx;
namespace op = net::op;

constexpr char kDb[] = "game_host_test.db";
constexpr std::uint32_t kBotWaitMs = 4000;
constexpr std::uint64_t kStepMs = 250;                 // the server's tick period
constexpr std::uint64_t kRoundLimitMs = 30 * 60 * 1000;   // simulated: far more than any round takes
constexpr std::uint8_t kCreate = 1, kChosen = 1;
constexpr std::uint8_t kClub = 0;                      // private type "Club": entry 50, stake 5

class RecordingOutbox : public Outbox {
public:
    void Send(ConnId conn, const Frame& frame) override { frames[conn].push_back(frame); }
    void Close(ConnId conn) override { closed.insert(conn); }
    std::map<ConnId, std::vector<Frame>> frames;
    std::set<ConnId> closed;
};

bool Is(const Frame& f, std::uint8_t opcode, std::uint8_t sub) {
    const wire::FrameReader r(f.data(), f.size());
    std::uint8_t o = 0, s = 0;
    return r.Opcode(o) && r.SubCode(s) && o == opcode && s == sub;
}

std::size_t CountOf(const std::vector<Frame>& frames, std::uint8_t opcode, std::uint8_t sub) {
    std::size_t n = 0;
    for (const Frame& f : frames) n += Is(f, opcode, sub);
    return n;
}

const Frame* Last(const std::vector<Frame>& frames, std::uint8_t opcode, std::uint8_t sub) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (Is(*it, opcode, sub)) return &*it;
    return nullptr;
}

std::string TextOf(const Frame& f, std::size_t at) {
    std::string text;
    wire::FrameReader(f.data(), f.size()).Text(at, f.size() - at, text);
    return text;
}

// What a round result says the seat's eCoins changed by (the house keeps its cut
// of what the winner collects).
std::int64_t DeltaFromResult(const Frame& f, int seat) {
    using namespace rx::round_result;
    const wire::FrameReader r(f.data(), f.size());
    auto paid = [&](int s) {
        std::int64_t sum = 0;
        for (std::size_t c : {kResBase, kResQuadra, kResRoyal, kResAce, kResKing, kResJoker, kResFight, kResBurned}) {
            std::uint16_t v = 0;
            r.U16(kSeatResults + static_cast<std::size_t>(s) * kSeatResultSize + c, v);
            sum += v;
        }
        return sum;
    };
    std::uint8_t winner = 0;
    r.U8(kWinner, winner);
    if (seat != winner) return -paid(seat);
    std::int64_t collected = 0;
    for (int s = 0; s < kSeats; ++s)
        if (s != winner) collected += paid(s);
    return collected - collected * game::kHouseCutPercent / 100;
}

class GameHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(std::string(kDb) + suffix);
        ASSERT_TRUE(store.Open(kDb));
        UseHosts(game::kTurnMs);
    }

    // Tables opened from now on get hosts with this turn time.
    void UseHosts(std::uint32_t turnMs) {
        GameHostOptions options;
        options.botWaitMs = kBotWaitMs;
        options.seed = 7;
        options.turnMs = turnMs;
        options.clock = [this] { return now; };
        service.Tables().SetHostFactory(MakeGameHostFactory(options));
    }

    // One player at a table with two bots, the first round dealt.
    GameHost* SeatAnnWithBots(std::int64_t& user) {
        user = SignIn(1, "09170000001", "Ann");
        Feed(1, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
        Advance(kBotWaitMs);
        GameHost* host = HostOf(user);
        EXPECT_TRUE(host && host->IsPlaying());
        return host;
    }

    // Steps until the seat's own turn has just begun (bots play at tick times, so the
    // turn began at the current now).
    bool UntilOwnTurn(GameHost* host, int seat) {
        return RunUntil([&] {
            const game::RoundState& r = host->Game().Round();
            return host->Game().CurrentStage() == game::Stage::Playing && r.turn == seat &&
                   r.phase == game::Phase::Draw;
        });
    }

    void Feed(ConnId conn, const Frame& frame) {
        ASSERT_TRUE(service.OnFrame(conn, wire::FrameReader(frame.data(), frame.size())));
    }

    // A player with a nickname, signed in by its token on the connection.
    std::int64_t SignIn(ConnId conn, const std::string& mobile, const std::string& nick) {
        const std::optional<Account> a = store.SignIn(mobile);
        EXPECT_TRUE(a.has_value());
        EXPECT_EQ(store.SetNickname(a->userId, nick), NicknameChange::Done);
        tokens[conn] = a->token;
        service.OnOpen(conn);
        Feed(conn, net::BuildTokenLogin(a->token));
        return a->userId;
    }

    void Advance(std::uint64_t ms) {
        for (const std::uint64_t end = now + ms; now < end;) {
            now += kStepMs;
            service.OnTick(now);
        }
    }

    // Steps the clock until pred holds; false after kRoundLimitMs of simulated time.
    template <typename Pred>
    bool RunUntil(Pred pred) {
        for (const std::uint64_t end = now + kRoundLimitMs; now < end;) {
            if (pred()) return true;
            now += kStepMs;
            service.OnTick(now);
        }
        return pred();
    }

    std::size_t Results(ConnId conn) { return CountOf(out.frames[conn], op::kSignal, rx::round_result::kSub); }

    // A public table of three bots that plays from the start on the test's clock; its id in id.
    GameHost* OpenBotOnlyTable(const TableType& type, std::uint32_t seed, std::uint32_t& id) {
        Table& t = service.Tables().Open(type, false);
        for (int seat = 0; seat < kSeats; ++seat) service.Tables().SeatBot(t, seat);
        GameHostOptions botOnly;
        botOnly.botOnly = true;
        botOnly.seed = seed;
        botOnly.clock = [this] { return now; };
        auto owned = std::make_unique<GameHost>(type, botOnly);
        GameHost* host = owned.get();
        t.host = std::move(owned);
        id = t.id;
        return host;
    }

    // Ann creates a Club table, Ben joins by its friend code, and the bots take the third
    // seat once the wait is over; Ann's table's host.
    GameHost* AnnAndBenAtOneTable(std::int64_t& ann, std::int64_t& ben) {
        ann = SignIn(1, "09170000001", "Ann");
        ben = SignIn(2, "09170000002", "Ben");
        Feed(1, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
        const std::int32_t code = service.Tables().Find(service.Tables().SeatOf(ann)->tableId)->friendCode;
        Feed(2, net::BuildTableRequest(0, 0, kChosen, code));
        Advance(kBotWaitMs);
        return HostOf(ann);
    }

    GameHost* HostOf(std::int64_t user) {
        const SeatRef* ref = service.Tables().SeatOf(user);
        Table* t = ref ? service.Tables().Find(ref->tableId) : nullptr;
        return t ? dynamic_cast<GameHost*>(t->host.get()) : nullptr;
    }

    std::uint64_t now = 1'000'000;
    AccountStore store;
    RecordingOutbox out;
    Service service{store, out};
    std::map<ConnId, std::string> tokens;
};

TEST_F(GameHostTest, BotsTakeTheEmptySeatsOnlyOnceThePlayerHasWaitedAndTheRoundsKeepEveryBalanceAddingUp) {
    const std::int64_t user = SignIn(1, "09170000001", "Ann");
    Feed(1, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
    GameHost* host = HostOf(user);
    ASSERT_NE(host, nullptr);

    Advance(kBotWaitMs - kStepMs);
    EXPECT_FALSE(host->IsPlaying()) << "the bots came before the wait was over";
    Advance(kStepMs);
    ASSERT_TRUE(host->IsPlaying());
    const Table& t = *service.Tables().Find(service.Tables().SeatOf(user)->tableId);
    EXPECT_EQ(t.Humans(), 1);
    EXPECT_TRUE(t.IsFull());
    EXPECT_EQ(host->Stake(), 5) << "a tenth of the table type's entry";

    // The deal names the player and the two bots to the player, and shows the table.
    std::set<std::string> names;
    for (const Frame& f : out.frames[1])
        if (Is(f, op::kLobby, rx::seat_name::kSub)) names.insert(TextOf(f, rx::seat_name::kName));
    EXPECT_TRUE(names.count("Ann"));
    EXPECT_TRUE(names.count(BotName(1)) || names.count(BotName(0)));
    EXPECT_GE(CountOf(out.frames[1], op::kPlay, rx::card_from_stock::kSub), static_cast<std::size_t>(game::kDealTotal));

    // Three rounds, the player idle (played for when its turn time runs out).
    const int seat = service.Tables().SeatOf(user)->seat;
    const std::int64_t start = store.ById(user)->eCoins;
    ASSERT_TRUE(RunUntil([&] { return Results(1) >= 3; }));
    std::int64_t expected = 0;
    for (const Frame& f : out.frames[1])
        if (Is(f, op::kSignal, rx::round_result::kSub)) expected += DeltaFromResult(f, seat);
    // The store holds what the results say, the house took the rest, nothing was lost.
    EXPECT_NE(expected, 0) << "three rounds that moved nothing prove nothing";
    EXPECT_EQ(store.ById(user)->eCoins, start + expected);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
    EXPECT_EQ(host->RefusedSettlements(), 0);
    EXPECT_EQ(host->Game().RefusedServerPlays(), 0);
    // The master agents' counters: two bots seated, three rounds with bots.
    EXPECT_EQ(service.Tables().Bots(), 2);
    EXPECT_EQ(service.Tables().BotWins() + service.Tables().BotLosses(), 3);
    // The player's last balance frame and profile show the store's figure.
    const Frame* balance = Last(out.frames[1], op::kLobby, rx::seat_balance::kSub);
    ASSERT_NE(balance, nullptr);
    std::uint32_t shown = 0;
    wire::FrameReader(balance->data(), balance->size()).U32(rx::seat_balance::kBalance, shown);
    EXPECT_EQ(shown, static_cast<std::uint32_t>(store.ById(user)->eCoins));
}

TEST_F(GameHostTest, AReturningPlayerGetsTheTableReplayedWithTheResumeFlagAndItsOwnHand) {
    const std::int64_t user = SignIn(1, "09170000001", "Ann");
    Feed(1, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
    Advance(kBotWaitMs);
    GameHost* host = HostOf(user);
    ASSERT_TRUE(host && host->IsPlaying());
    ASSERT_TRUE(RunUntil([&] { return host->Game().CurrentStage() == game::Stage::Playing; }));
    const int seat = service.Tables().SeatOf(user)->seat;

    service.OnClose(1);
    ASSERT_NE(service.Tables().SeatOf(user), nullptr) << "the seat is kept";
    EXPECT_FALSE(host->Game().Connected(seat));
    Advance(game::kTurnMs);   // long enough for any own turn to be played for
    ASSERT_EQ(host->Game().CurrentStage(), game::Stage::Playing) << "the round ended while away";

    service.OnOpen(2);
    Feed(2, net::BuildTokenLogin(tokens[1]));
    const std::vector<Frame>& back = out.frames[2];
    const Frame* result = Last(back, op::kSignal, rx::login_result::kSub);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ((*result)[rx::login_result::kResult], rx::login_result::kTable);
    const Frame* setUp = nullptr;
    for (const Frame& f : back)
        if (!setUp && Is(f, op::kSignal, rx::table_set_up::kSub)) setUp = &f;
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ((*setUp)[rx::table_set_up::kOwnSeat], seat);
    EXPECT_NE((*setUp)[rx::table_set_up::kResume], 0) << "the first set-up replays a running game";
    const Frame* hand = Last(back, op::kLobby, rx::own_hand::kSub);
    ASSERT_NE(hand, nullptr);
    const game::Cards& loose = host->Game().Round().hands[seat].loose;
    ASSERT_EQ((*hand)[rx::own_hand::kCount], std::min<std::size_t>(loose.size(), rx::own_hand::kMaxCards));
    for (std::size_t i = 0; i < (*hand)[rx::own_hand::kCount]; ++i) {
        EXPECT_EQ((*hand)[rx::own_hand::kSuits + i], loose[i].suit);
        EXPECT_EQ((*hand)[rx::own_hand::kRanks + i], loose[i].rank);
    }
    EXPECT_TRUE(host->Game().Connected(seat));

    // Asking for a table while seated replays the running round too, never a bare set-up
    // that would wipe it off the player's screen.
    out.frames[2].clear();
    Feed(2, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
    const std::vector<Frame>& again = out.frames[2];
    const Frame* first = nullptr;
    for (const Frame& f : again)
        if (!first && Is(f, op::kSignal, rx::table_set_up::kSub)) first = &f;
    ASSERT_NE(first, nullptr);
    EXPECT_NE((*first)[rx::table_set_up::kResume], 0);
    EXPECT_NE(Last(again, op::kLobby, rx::own_hand::kSub), nullptr);
}

TEST_F(GameHostTest, APlayerStillAwayWhenTheNextRoundIsDealtGoesHomeAndTheTableCloses) {
    const std::int64_t user = SignIn(1, "09170000001", "Ann");
    Feed(1, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
    Advance(kBotWaitMs);
    GameHost* host = HostOf(user);
    ASSERT_TRUE(host && host->IsPlaying());
    service.OnClose(1);

    // The round ends with the player played for; the seat waits through the countdown.
    ASSERT_TRUE(RunUntil([&] { return host->Game().CurrentStage() == game::Stage::Results; }));
    EXPECT_NE(service.Tables().SeatOf(user), nullptr);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
    // At the next deal the player goes home; a table of bots alone closes.
    ASSERT_TRUE(RunUntil([&] { return service.Tables().Tables().empty(); }));
    EXPECT_EQ(service.Tables().SeatOf(user), nullptr);

    service.OnOpen(2);
    Feed(2, net::BuildTokenLogin(tokens[1]));
    const Frame* result = Last(out.frames[2], op::kSignal, rx::login_result::kSub);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ((*result)[rx::login_result::kResult], rx::login_result::kHome);
}

TEST_F(GameHostTest, APlayerShortOfTheEntryAfterARoundIsToldAndSentHomeWhileTheOtherPlayerPlaysOn) {
    std::int64_t ann = 0, ben = 0;
    GameHost* host = AnnAndBenAtOneTable(ann, ben);
    ASSERT_TRUE(host && host->IsPlaying());
    ASSERT_EQ(HostOf(ben), host);

    ASSERT_TRUE(RunUntil([&] { return host->Game().CurrentStage() == game::Stage::Results; }));
    // Between rounds Ann's eCoins fall below the entry (a transfer the table did not make).
    const std::int64_t left = store.ById(ann)->eCoins;
    ASSERT_EQ(store.CashOut(ann, left - 10, "09181234567", 0), Transfer::Done);
    out.frames[1].clear();
    ASSERT_TRUE(RunUntil([&] { return host->Game().CurrentStage() != game::Stage::Results; }));

    EXPECT_EQ(service.Tables().SeatOf(ann), nullptr);
    EXPECT_NE(Last(out.frames[1], op::kLobby, rx::go_home::kSub), nullptr);
    const Frame* notice = Last(out.frames[1], op::kSignal, rx::notice::kSub);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(*notice, rx::notice::kText), "You need 50 eCoins to stay at this table.");
    // Ben plays the next round against two bots, one of them in Ann's seat.
    EXPECT_NE(service.Tables().SeatOf(ben), nullptr);
    const Table& t = *service.Tables().Find(service.Tables().SeatOf(ben)->tableId);
    EXPECT_EQ(t.Humans(), 1);
    EXPECT_TRUE(t.IsFull());
    const std::size_t before = Results(2);
    ASSERT_TRUE(RunUntil([&] { return Results(2) > before; }));
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
}

TEST_F(GameHostTest, ABotOnlyTablePlaysRoundsStaysOpenAndMovesNoECoins) {
    const TableType* type = FindTableType(kPublicKeyOffset);
    ASSERT_NE(type, nullptr);
    std::uint32_t id = 0;
    GameHost* host = OpenBotOnlyTable(*type, 11, id);

    ASSERT_TRUE(RunUntil([&] { return host->Game().RoundsPlayed() >= 3; }));
    EXPECT_NE(service.Tables().Find(id), nullptr);
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
    EXPECT_EQ(host->Game().RefusedServerPlays(), 0);
    // Nobody can be seated there: the picker opens another table.
    EXPECT_EQ(service.Tables().FindOpenPublic(*type), nullptr);
}

// A player who draws just before the turn runs out: the card is still flying to the
// hand when the time is up, so the discard made for the player must wait for it to
// land, as it does after a draw made for the player.
TEST_F(GameHostTest, ADrawJustBeforeTheTimeOutIsLetLandBeforeTheIdleDiscard) {
    std::int64_t user = 0;
    GameHost* host = SeatAnnWithBots(user);
    ASSERT_NE(host, nullptr);
    const int seat = service.Tables().SeatOf(user)->seat;
    ASSERT_TRUE(UntilOwnTurn(host, seat));
    const std::uint64_t turnEnds = now + game::kTurnMs;
    now = turnEnds - 50;
    service.OnTick(now);
    Feed(1, net::BuildDraw());
    const std::uint64_t drewAt = now;
    ASSERT_EQ(host->Game().Round().phase, game::Phase::Play) << "the draw was refused";
    const std::size_t discardsBefore = CountOf(out.frames[1], op::kPlay, rx::discard::kSub);

    for (now = turnEnds; now < drewAt + game::kIdleStepMs; now += kStepMs / 5) {
        service.OnTick(now);
        ASSERT_EQ(host->Game().Round().turn, seat) << "discarded for the player " << now - drewAt
                                                   << " ms after its draw, before the card landed";
        ASSERT_EQ(CountOf(out.frames[1], op::kPlay, rx::discard::kSub), discardsBefore);
    }
    now = drewAt + game::kIdleStepMs;
    service.OnTick(now);
    EXPECT_NE(host->Game().Round().turn, seat) << "the idle discard did not follow";
    EXPECT_EQ(CountOf(out.frames[1], op::kPlay, rx::discard::kSub), discardsBefore + 1);
    EXPECT_EQ(host->Game().RefusedServerPlays(), 0);
}

TEST_F(GameHostTest, TheTurnTimeFollowsTheOption) {
    constexpr std::uint32_t kShortTurnMs = 12000;
    UseHosts(kShortTurnMs);
    std::int64_t user = 0;
    GameHost* host = SeatAnnWithBots(user);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Game().TurnMs(), kShortTurnMs);
    const int seat = service.Tables().SeatOf(user)->seat;
    ASSERT_TRUE(UntilOwnTurn(host, seat));
    const std::uint64_t began = now;
    // The turn bar is told the option's time.
    const Frame* turn = Last(out.frames[1], op::kLobby, rx::turn::kSub);
    ASSERT_NE(turn, nullptr);
    std::uint32_t duration = 0;
    wire::FrameReader(turn->data(), turn->size()).U32(rx::turn::kDuration, duration);
    EXPECT_EQ(duration, kShortTurnMs);
    // Nothing is played for the player before the time is up, and the draw comes then.
    Advance(kShortTurnMs - kStepMs);
    EXPECT_EQ(host->Game().Round().phase, game::Phase::Draw);
    now = began + kShortTurnMs;
    service.OnTick(now);
    EXPECT_EQ(host->Game().Round().phase, game::Phase::Play) << "not drawn for at the option's time";
}

TEST_F(GameHostTest, ALeaveBetweenRoundsFreesTheSeatBeforeTheNextDeal) {
    std::int64_t ann = 0, ben = 0;
    GameHost* host = AnnAndBenAtOneTable(ann, ben);
    ASSERT_TRUE(host && host->IsPlaying());
    ASSERT_TRUE(RunUntil([&] { return host->Game().CurrentStage() == game::Stage::Results; }));
    const int annSeat = service.Tables().SeatOf(ann)->seat;
    const int roundsBefore = host->Game().RoundsPlayed();

    out.frames[1].clear();
    Feed(1, net::BuildLeaveWaiting());
    EXPECT_EQ(service.Tables().SeatOf(ann), nullptr) << "the seat is still held";
    EXPECT_NE(Last(out.frames[1], op::kLobby, rx::go_home::kSub), nullptr);
    EXPECT_EQ(host->Game().CurrentStage(), game::Stage::Results) << "left before the next deal";
    EXPECT_TRUE(host->Game().Seat(annSeat).bot);
    // Ben plays the next round with a bot in Ann's seat; Ann gets nothing more.
    out.frames[1].clear();
    ASSERT_TRUE(RunUntil([&] { return host->Game().RoundsPlayed() > roundsBefore; }));
    EXPECT_NE(service.Tables().SeatOf(ben), nullptr);
    EXPECT_TRUE(out.frames[1].empty());
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
}

TEST_F(GameHostTest, ALeaveDuringARoundTakesEffectAfterItsSettlement) {
    std::int64_t user = 0;
    GameHost* host = SeatAnnWithBots(user);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(RunUntil([&] { return host->Game().CurrentStage() == game::Stage::Playing; }));
    const std::int64_t start = store.ById(user)->eCoins;
    const int seat = service.Tables().SeatOf(user)->seat;

    Feed(1, net::BuildLeaveWaiting());
    ASSERT_NE(service.Tables().SeatOf(user), nullptr) << "left in the middle of a round";
    const Frame* notice = Last(out.frames[1], op::kSignal, rx::notice::kSub);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(TextOf(*notice, rx::notice::kText), "You leave the table when this round ends.");
    EXPECT_EQ(Last(out.frames[1], op::kLobby, rx::go_home::kSub), nullptr);

    // The seat is played for (well before a turn time runs out) until the round ends.
    ASSERT_TRUE(RunUntil([&] { return Results(1) >= 1; }));
    EXPECT_EQ(service.Tables().SeatOf(user), nullptr) << "still seated after the settlement";
    // The result came first, then home; the round was settled into the store.
    const std::vector<Frame>& f = out.frames[1];
    std::size_t resultAt = f.size(), homeAt = f.size();
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (Is(f[i], op::kSignal, rx::round_result::kSub)) resultAt = std::min(resultAt, i);
        if (Is(f[i], op::kLobby, rx::go_home::kSub)) homeAt = std::min(homeAt, i);
    }
    ASSERT_LT(homeAt, f.size());
    EXPECT_LT(resultAt, homeAt);
    EXPECT_EQ(store.ById(user)->eCoins, start + DeltaFromResult(*Last(f, op::kSignal, rx::round_result::kSub), seat));
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
    // A table of bots alone closes (its host may already be gone: not touched from here on).
    ASSERT_TRUE(RunUntil([&] { return service.Tables().Tables().empty(); }));
}

TEST_F(GameHostTest, RoundsOfBotsAloneDoNotCountInTheBotCounters) {
    std::int64_t user = 0;
    GameHost* host = SeatAnnWithBots(user);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Results(1) >= 1; }));
    EXPECT_EQ(service.Tables().BotWins() + service.Tables().BotLosses(), 1);

    const TableType* type = FindTableType(kPublicKeyOffset);
    ASSERT_NE(type, nullptr);
    std::uint32_t botTable = 0;
    GameHost* bots = OpenBotOnlyTable(*type, 3, botTable);
    const int counted = service.Tables().BotWins() + service.Tables().BotLosses();
    const int ownRounds = host->Game().RoundsPlayed();
    ASSERT_TRUE(RunUntil([&] { return bots->Game().RoundsPlayed() >= 3; }));
    EXPECT_EQ(service.Tables().BotWins() + service.Tables().BotLosses(),
              counted + (host->Game().RoundsPlayed() - ownRounds))
        << "bot-only rounds were counted";
}

// A table that never has anything due: it only counts the ticks it is given.
struct SleepingHost : TableHost {
    int* ticks = nullptr;
    std::uint64_t wake = 0;
    void OnTick(TableContext&, std::uint64_t) override { ++*ticks; }
    bool KeepsOpen() const override { return true; }
    std::uint64_t NextTick() const override { return wake; }
};

// The tick only looks at tables with something due. With 10,000 other tables' timers
// set (far away), the bots' arrival, a bot's think delay and a player's turn each
// fire at the first tick at or after their time, never before, and the other
// tables are not ticked at all.
TEST_F(GameHostTest, TheBotsArrivalAThinkDelayAndATurnFireOnTimeAmongTenThousandOtherTimers) {
    constexpr int kOthers = 10000;
    const TableType* type = FindTableType(kPublicKeyOffset);
    ASSERT_NE(type, nullptr);
    int sleeperTicks = 0;
    for (int i = 0; i < kOthers; ++i) {
        Table& t = service.Tables().Open(*type, false);
        for (int seat = 0; seat < kSeats; ++seat) service.Tables().SeatBot(t, seat);
        auto host = std::make_unique<SleepingHost>();
        host->ticks = &sleeperTicks;
        host->wake = now + 24ULL * 3600 * 1000;
        t.host = std::move(host);
    }
    service.OnTick(now);   // the new tables' first tick sets their timers from NextTick
    ASSERT_EQ(sleeperTicks, kOthers);
    sleeperTicks = 0;
    EXPECT_GE(service.Tables().TimersSet(), static_cast<std::size_t>(kOthers));

    // Steps tick by tick up to the deadline: nothing reaches the player before the first
    // tick at or after it; at that tick the play (or the deal) does.
    auto firesOnTime = [&](std::uint64_t deadline, const char* what) {
        ASSERT_GT(deadline, now) << what;
        const std::size_t before = out.frames[1].size();
        while (now + kStepMs < deadline) {
            now += kStepMs;
            service.OnTick(now);
            ASSERT_EQ(out.frames[1].size(), before) << what << " came " << deadline - now << " ms early";
        }
        now += kStepMs;
        service.OnTick(now);
        EXPECT_GT(out.frames[1].size(), before) << what << " did not come at its time";
    };

    const std::int64_t ann = SignIn(1, "09170000001", "Ann");
    Feed(1, net::BuildTableRequest(kCreate, kClub, kChosen, 0));
    GameHost* host = HostOf(ann);
    ASSERT_NE(host, nullptr);
    ASSERT_FALSE(host->IsPlaying());
    firesOnTime(host->NextTick(), "the bots' arrival and the deal");
    ASSERT_TRUE(host->IsPlaying());
    const int seat = service.Tables().SeatOf(ann)->seat;

    const int bot = (seat + 1) % kSeats;
    ASSERT_TRUE(RunUntil([&] {
        const game::RoundState& r = host->Game().Round();
        return host->Game().CurrentStage() == game::Stage::Playing && r.turn == bot && r.phase == game::Phase::Draw;
    }));
    firesOnTime(host->Game().NextDeadline(), "a bot's play after its think delay");

    ASSERT_TRUE(UntilOwnTurn(host, seat));
    const std::uint64_t turnEnds = now + host->Game().TurnMs();
    EXPECT_EQ(host->Game().NextDeadline(), turnEnds);
    firesOnTime(turnEnds, "the idle player's turn played for");

    EXPECT_EQ(sleeperTicks, 0) << "tables with nothing due were ticked";
    EXPECT_EQ(store.TotalBalance(), kHouseStart);
}

}  // namespace
}  // namespace server
