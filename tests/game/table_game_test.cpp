// The table adaptor against the real client: requests are built by the client's own
// builders, and the frames the table produces are read with the client's layouts
// and fed to the client's packet dispatcher, whose table model must then agree
// with the server's round.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "core/screen.h"
#include "game/table_game.h"
#include "game_cards.h"
#include "shell/dispatch.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "screens/notices.h"
#include "sdl_fixture.h"
#include "shell/screen_state.h"
#include "table/model.h"

namespace {

using game::Outgoing;
using game::PlayKind;
using game::Stage;
using game::TableGame;
using gametest::C;
using gametest::Cs;
namespace op = net::op;
namespace rx = net::rx;

table::Card TC(game::Card c) { return {c.suit, c.rank}; }
game::Card GC(std::uint8_t suit, std::uint8_t rank) { return {suit, rank}; }

std::uint8_t Op(const Outgoing& o) { return o.frame[4]; }
std::uint8_t Sub(const Outgoing& o) { return o.frame[6]; }
bool Is(const Outgoing& o, std::uint8_t opcode, std::uint8_t sub) { return Op(o) == opcode && Sub(o) == sub; }

std::vector<Outgoing> Only(const std::vector<Outgoing>& all, std::uint8_t opcode, std::uint8_t sub) {
    std::vector<Outgoing> out;
    for (const Outgoing& o : all) {
        if (Is(o, opcode, sub)) out.push_back(o);
    }
    return out;
}

class TableGameTest : public testsupport::HeadlessSdl {
protected:
    // Seat 0 is the human "Ann"; seats 1 and 2 are bots. The seed is chosen so
    // that seat 0 opens the first round.
    void SitDown(std::int64_t balance = 5000, std::int64_t stake = 0, std::int64_t botBalance = 5000) {
        // Bounded: a seed that never lets seat 0 open fails here instead of hanging.
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            game::TableConfig config;
            config.stake = stake;
            config.seed = seed;
            table = std::make_unique<TableGame>(config);
            table->Sit(0, {"Ann", false, balance});
            table->Sit(1, {"Bot1", true, botBalance});
            table->Sit(2, {"Bot2", true, botBalance});
            table->Start(now);
            if (table->Round().firstSeat == 0) return;
        }
        FAIL() << "no seed in 1..200 lets seat 0 open the round";
    }

    // Frames produced since the last call, all of them for seat 0 (the only human).
    std::vector<Outgoing> Take() {
        std::vector<Outgoing> out = table->TakeOutgoing();
        for (const Outgoing& o : out) EXPECT_EQ(o.seat, 0);
        return out;
    }

    // Hands frames to the client's dispatcher, as its read loop would.
    static void Deliver(const std::vector<Outgoing>& frames) {
        for (const Outgoing& o : frames) net::DispatchPacket(Op(o), o.frame.data(), o.frame.size());
    }

    void Send(const net::OutFrame& frame) { table->OnFrame(0, frame, now); }

    // Runs the table's clock until the stage is reached (bounded).
    void RunUntil(Stage stage) {
        for (int i = 0; i < 5000 && table->CurrentStage() != stage; ++i) {
            now = std::max(now + 1, table->NextDeadline());
            table->Tick(now);
        }
        ASSERT_EQ(table->CurrentStage(), stage);
    }

    std::uint64_t now = 1000;
    std::unique_ptr<TableGame> table;
};

TEST_F(TableGameTest, SetUpAndDealShowEachPlayerOnlyItsOwnFaces) {
    SitDown();
    const std::vector<Outgoing> frames = Take();
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(Is(frames.front(), op::kSignal, rx::table_set_up::kSub));

    const auto deal = Only(frames, op::kPlay, rx::card_from_stock::kSub);
    ASSERT_EQ(deal.size(), 36u);
    game::Cards mine;
    for (std::size_t i = 0; i < deal.size(); ++i) {
        const auto& f = deal[i].frame;
        EXPECT_EQ(f[rx::card_from_stock::kKind], rx::card_from_stock::kInitialDeal);
        EXPECT_EQ(f[rx::card_from_stock::kSeat], i % 3);   // round robin from seat 0
        const game::Card c = GC(f[rx::card_from_stock::kCard], f[rx::card_from_stock::kCard + 1]);
        if (f[rx::card_from_stock::kSeat] == 0) mine.push_back(c);
        else EXPECT_EQ(c, game::Card{}) << "another seat's face leaked at " << i;
    }
    EXPECT_EQ(mine, table->Round().hands[0].loose);

    Deliver(frames);
    const table::TableModel& m = table::Model();
    EXPECT_EQ(m.localSeat, 0);
    EXPECT_FALSE(m.resumeMode);
    EXPECT_EQ(m.seatInfo[0].name, "Ann");
    EXPECT_EQ(m.seatInfo[1].name, "Bot1");
    EXPECT_EQ(m.seatInfo[2].name, "Bot2");
    EXPECT_EQ(m.seatInfo[0].balance, 5000u);
    EXPECT_EQ(m.stockCount, 54);   // counts down as the client lands the deal
    for (int s = 0; s < 3; ++s) EXPECT_EQ(m.seatInfo[s].statusByte, 1);
    EXPECT_EQ(m.seatInfo[1].plateCount, 12);

    // Nothing plays before the deal is shown; the client's report starts the first turn.
    EXPECT_EQ(table->CurrentStage(), Stage::Dealing);
    Send(net::BuildDraw());
    EXPECT_EQ(table->RefusedRequests(), 1);
    Take();
    Send(net::BuildDealDone());
    EXPECT_EQ(table->CurrentStage(), Stage::Playing);
    Deliver(Take());
    EXPECT_EQ(m.turnSeat, 0);
    EXPECT_EQ(m.turnDuration, static_cast<std::int32_t>(game::kTurnMs));
    EXPECT_EQ(m.stockCount, 18);
    EXPECT_FALSE(m.fightButtonVisible);   // no meld yet
}

TEST_F(TableGameTest, TheClientsRequestsArePlayedOrRefusedWithANotice) {
    SitDown();
    Send(net::BuildDealDone());
    Deliver(Take());
    const table::TableModel& m = table::Model();

    // Draw: only seat 0 sees the face; the stock shrinks.
    Send(net::BuildDraw());
    std::vector<Outgoing> frames = Take();
    auto drew = Only(frames, op::kPlay, rx::card_from_stock::kSub);
    ASSERT_EQ(drew.size(), 1u);
    const game::Card drawn = table->Round().hands[0].loose.back();
    EXPECT_EQ(GC(drew[0].frame[9], drew[0].frame[10]), drawn);
    EXPECT_NE(drew[0].frame[rx::card_from_stock::kKind], rx::card_from_stock::kInitialDeal);
    Deliver(frames);
    EXPECT_EQ(m.stockCount, 17);

    // Illegal requests: each changes nothing and brings one notice.
    struct Bad {
        const char* name;
        net::OutFrame frame;
    };
    const game::Card held = table->Round().hands[0].loose.front();
    game::Card notHeld = C("X1");
    for (game::Card c : game::FullPack()) {
        if (game::IndexOf(table->Round().hands[0].AllCards(), c) < 0) notHeld = c;
    }
    const table::Card pair[2] = {TC(held), TC(held)};
    const Bad bads[] = {
        {"a second draw", net::BuildDraw()},
        {"a card not held", net::BuildDiscard(TC(notHeld))},
        {"a meld of one card twice", net::BuildMeldFromHand(std::span<const table::Card>(pair, 2))},
        {"a move onto itself", net::BuildMoveCard(TC(held), TC(held))},
        {"an unknown group", net::BuildUngroup(77)},
        {"a fight without a meld", net::BuildFight()},
    };
    int refused = table->RefusedRequests();
    for (const Bad& b : bads) {
        const game::Cards before = table->Round().hands[0].loose;
        screens::Notices().notices.clear();
        Send(b.frame);
        frames = Take();
        EXPECT_EQ(table->RefusedRequests(), ++refused) << b.name;
        EXPECT_EQ(table->Round().hands[0].loose, before) << b.name;
        ASSERT_EQ(frames.size(), 1u) << b.name;
        Deliver(frames);
        ASSERT_EQ(screens::Notices().notices.size(), 1u) << b.name;
        EXPECT_FALSE(screens::Notices().notices[0].text.empty()) << b.name;
    }

    // Discard ends the turn: the pile shows it and the turn passes to seat 1.
    Send(net::BuildDiscard(TC(drawn)));
    frames = Take();
    auto discards = Only(frames, op::kPlay, rx::discard::kSub);
    ASSERT_EQ(discards.size(), 1u);
    EXPECT_EQ(discards[0].frame[rx::discard::kSeat], 0);
    EXPECT_EQ(GC(discards[0].frame[9], discards[0].frame[10]), drawn);
    Deliver(frames);
    EXPECT_EQ(m.turnSeat, 1);

    // With 12 loose cards a move reorders the hand, and the client's hand follows.
    const game::Cards loose = table->Round().hands[0].loose;
    Send(net::BuildMoveCard(TC(loose[5]), TC(loose[0])));
    frames = Take();
    ASSERT_EQ(Only(frames, op::kLobby, rx::own_hand::kSub).size(), 1u);
    Deliver(frames);
    ASSERT_EQ(m.hand.size(), 12u);
    EXPECT_EQ(m.hand[0], TC(loose[5]));
    for (std::size_t i = 0; i < m.hand.size(); ++i) EXPECT_EQ(m.hand[i], TC(table->Round().hands[0].loose[i]));

    // Grouping goes to the owner only, with its cards.
    const table::Card three[3] = {TC(loose[1]), TC(loose[2]), TC(loose[3])};
    Send(net::BuildGroup(std::span<const table::Card>(three, 3)));
    frames = Take();
    auto groups = Only(frames, op::kPlay, rx::group::kSub);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].frame[rx::group::kCount], 3);
    EXPECT_EQ(groups[0].frame[rx::group::kSeat], 0);
    EXPECT_EQ(table->Round().hands[0].groups.size(), 1u);
}

TEST_F(TableGameTest, ARoundEndsWithRevealResultSoundsBalancesAndTheNextDeal) {
    SitDown();
    // Before anyone has won at this table, every turn packet names no crown.
    std::vector<Outgoing> first = Take();
    Send(net::BuildDealDone());
    RunUntil(Stage::Results);   // the idle human is played for when its turn time runs out
    EXPECT_EQ(table->RefusedServerPlays(), 0);
    const std::vector<Outgoing> frames = Take();
    const auto crownOf = [](const Outgoing& o) {
        std::int32_t crown = 0;
        std::memcpy(&crown, o.frame.data() + rx::turn::kCrownSeat, sizeof crown);
        return crown;
    };
    const auto settlements = table->TakeSettlements();
    ASSERT_EQ(settlements.size(), 1u);
    const game::Settlement& st = settlements[0];
    first.insert(first.end(), frames.begin(), frames.end());
    const auto turns = Only(first, op::kLobby, rx::turn::kSub);
    ASSERT_GE(turns.size(), 2u);
    bool resultSeen = false;
    for (const Outgoing& o : first) {
        if (Is(o, op::kSignal, rx::round_result::kSub)) resultSeen = true;
        if (!Is(o, op::kLobby, rx::turn::kSub)) continue;
        EXPECT_EQ(crownOf(o), resultSeen ? st.winner : rx::turn::kNoCrown) << "the crown appears with the first result";
    }
    EXPECT_EQ(st.Sum(), 0);

    ASSERT_EQ(Only(frames, op::kSignal, rx::reveal::kSub).size(), 1u);
    ASSERT_EQ(Only(frames, op::kSignal, rx::round_result::kSub).size(), 1u);
    const auto sounds = Only(frames, op::kSignal, rx::sound::kSub);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].frame[rx::sound::kWhich], st.winner == 0 ? rx::sound::kWinFirst : rx::sound::kLost);
    ASSERT_EQ(Only(frames, op::kLobby, rx::round_countdown::kSub).size(), 1u);

    Deliver(first);   // the set-up and the deal, then the round to its result
    const table::TableModel& m = table::Model();
    EXPECT_TRUE(m.revealActive);
    EXPECT_EQ(m.winnerSeat, st.winner);
    for (int s = 0; s < 3; ++s) {
        const game::SeatScore& sc = st.seats[s];
        EXPECT_EQ(m.seatResults[s].cards, sc.cards);
        EXPECT_EQ(m.seatResults[s].base, sc.paid.base);
        EXPECT_EQ(m.seatResults[s].ace, sc.paid.ace);
        EXPECT_EQ(m.seatResults[s].king, sc.paid.king);
        EXPECT_EQ(m.seatResults[s].joker, sc.paid.joker);
        EXPECT_EQ(m.seatResults[s].fight, sc.paid.fight);
        EXPECT_EQ(m.seatResults[s].burned, sc.paid.burned);
        EXPECT_EQ(m.seatResults[s].quadra, sc.paid.quadra);
        EXPECT_EQ(m.seatResults[s].royal, sc.paid.royal);
        // Every seat's cards left are revealed (loose cards and groups alike).
        std::size_t revealed = m.seats[s].revealedCards.size();
        for (const auto& g : m.seats[s].revealedGroups) revealed += g.size();
        EXPECT_EQ(revealed, static_cast<std::size_t>(sc.cards)) << "seat " << s;
    }
    EXPECT_EQ(m.seatInfo[0].balance, static_cast<std::uint32_t>(5000 + st.seats[0].delta));
    EXPECT_EQ(table->Seat(0).balance, 5000 + st.seats[0].delta);
    EXPECT_EQ(m.crownSeat, st.winner);
    EXPECT_GT(m.roundTimerDuration, 0u);
    // Every seat's points come with the result, and its part in the ending.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(m.seatResults[s].points, st.seats[s].points) << "seat " << s;
        EXPECT_NE(m.seatResults[s].role, rx::round_result::kRoleNotTold) << "seat " << s;
    }

    // After the countdown the next round is dealt, opened by the winner.
    RunUntil(Stage::Dealing);
    EXPECT_EQ(table->Round().firstSeat, st.winner);
    EXPECT_EQ(Only(Take(), op::kPlay, rx::card_from_stock::kSub).size(), 36u);
}

// A round laid out by hand: seat 0 (human) holds a meld and few points; seat 1
// (bot) has a meld and many points; seat 2 (bot) has none.
game::RoundState FightTable() { return gametest::LaidRound("2C 3D", game::Phase::Draw); }

TEST_F(TableGameTest, FightButtonCallAnswerWindowAndFightResult) {
    SitDown();
    Take();
    table->PlayFrom(FightTable(), now);
    std::vector<Outgoing> frames = Take();
    Deliver(frames);
    const table::TableModel& m = table::Model();
    EXPECT_TRUE(m.fightButtonVisible);   // seat 0 has a meld at the start of its turn
    EXPECT_EQ(m.hand.size(), 2u);

    Send(net::BuildFight());
    frames = Take();
    const auto calls = Only(frames, op::kPlay, rx::fight::kSub);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame[rx::fight::kSeat], 0);
    Deliver(frames);
    EXPECT_FALSE(m.fightButtonVisible);

    // Seat 1 (13 + 10 + 9 + 4 points) declines; seat 2 has no meld and is burned.
    RunUntil(Stage::Results);
    const auto st = table->TakeSettlements().at(0);
    EXPECT_EQ(st.end, game::EndKind::Fight);
    EXPECT_EQ(st.winner, 0);
    EXPECT_EQ(st.seats[1].paid.fight, 0);   // it did not answer
    EXPECT_EQ(st.seats[2].paid.burned, game::kBurnedStakes * table->Stake());
    Deliver(Take());
    EXPECT_EQ(m.seatResults[2].burned, game::kBurnedStakes * table->Stake());
    EXPECT_EQ(m.winnerSeat, 0);
    // Who called, who let it pass and who had no meld: the result tells each.
    EXPECT_EQ(m.seatResults[0].role, rx::round_result::kRoleCalled);
    EXPECT_EQ(m.seatResults[1].role, rx::round_result::kRoleDeclined);
    EXPECT_EQ(m.seatResults[2].role, rx::round_result::kRoleBurned);
    EXPECT_EQ(m.seatResults[0].points, 5);   // 2 and 3
    EXPECT_EQ(m.seatResults[1].points, 33);  // K Q 9 4
}

TEST_F(TableGameTest, AHumanAnswersABotsFightCallAndWins) {
    SitDown();
    Take();
    game::RoundState s = FightTable();
    s.turn = 1;
    s.hands[0].loose = Cs("AC 2D");    // 3 points: a tie goes to the answerer
    s.hands[1].loose = Cs("AD 2C");    // 3 points: the bot calls
    gametest::FillStock(s);
    table->PlayFrom(s, now);
    Take();
    for (int i = 0; i < 10 && table->Round().phase != game::Phase::FightAnswer; ++i) {
        now = std::max(now + 1, table->NextDeadline());
        table->Tick(now);
    }
    ASSERT_EQ(table->Round().phase, game::Phase::FightAnswer);
    std::vector<Outgoing> frames = Take();
    const auto calls = Only(frames, op::kPlay, rx::fight::kSub);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame[rx::fight::kSeat], 1);
    Deliver(frames);
    EXPECT_TRUE(table::Model().fightButtonVisible);   // seat 0 may answer

    Send(net::BuildFightSecond());
    frames = Take();
    const auto answers = Only(frames, op::kPlay, rx::fight_conditional::kSub);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].frame[rx::fight_conditional::kSeat], 0);
    EXPECT_EQ(answers[0].frame[rx::fight_conditional::kActs], rx::fight_conditional::kActsValue);
    ASSERT_EQ(table->CurrentStage(), Stage::Results);   // seat 2 is burned: nobody else to wait for
    const auto st = table->TakeSettlements().at(0);
    EXPECT_EQ(st.winner, 0);
    EXPECT_EQ(st.seats[1].paid.fight, game::kFightStakes * table->Stake());   // the caller lost
    const auto results = Only(frames, op::kSignal, rx::round_result::kSub);
    ASSERT_EQ(results.size(), 1u);
    const auto role = [&](int seat) {
        return results[0].frame[rx::round_result::kSeatResults + seat * rx::round_result::kSeatResultSize +
                                rx::round_result::kResRole];
    };
    EXPECT_EQ(role(0), rx::round_result::kRoleAnswered);
    EXPECT_EQ(role(1), rx::round_result::kRoleCalled);
    EXPECT_EQ(role(2), rx::round_result::kRoleBurned);
}

TEST_F(TableGameTest, ClosingTheTableSendsThePlayerHome) {
    SitDown();
    Send(net::BuildDealDone());
    RunUntil(Stage::Results);
    Deliver(Take());
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenTable);
    table->Close();
    Deliver(Take());
    EXPECT_EQ(core::Screen().CurrentState, core::kScreenHome);
    EXPECT_FALSE(table::Model().revealActive);   // the table was cleared
    EXPECT_EQ(table->NextDeadline(), 0u);
    now += game::kNextRoundMs;
    table->Tick(now);
    EXPECT_EQ(table->CurrentStage(), Stage::Closed);   // no next deal
    EXPECT_TRUE(Take().empty());
}

TEST_F(TableGameTest, TheResumeAcknowledgementEndsTheReplayMode) {
    SitDown();
    Send(net::BuildDealDone());
    Take();
    table->OnDisconnect(0, now);
    Deliver(table->Resume(0, now));
    ASSERT_TRUE(table::Model().resumeMode);
    Send(net::BuildResumeAck(0));
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    Deliver(frames);
    EXPECT_FALSE(table::Model().resumeMode);
    EXPECT_EQ(table::Model().localSeat, 0);
}

TEST_F(TableGameTest, EmojisGoToTheTable) {
    SitDown();
    Take();
    Send(net::BuildSendEmoji(3));
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(Is(frames[0], op::kPlay, rx::emoji::kSub));
    EXPECT_EQ(frames[0].frame[rx::emoji::kSeat], 0);
    EXPECT_EQ(frames[0].frame[rx::emoji::kIndex], 3);
    Send(net::BuildSendEmoji(9));   // no such emoji
    EXPECT_TRUE(Take().empty());
}

TEST_F(TableGameTest, ABigWinStillShowsOnThePlate) {
    SitDown(20000, 10000, 1000000);   // stake 10000
    Deliver(Take());
    ASSERT_EQ(table::Model().seatInfo[0].balance, 20000u);
    table->PlayFrom(FightTable(), now);
    Send(net::BuildFight());
    RunUntil(Stage::Results);
    const auto st = table->TakeSettlements().at(0);
    ASSERT_EQ(st.winner, 0);
    ASSERT_GE(st.seats[0].delta, 10000);   // a rise the client would otherwise keep out
    Deliver(Take());
    EXPECT_EQ(table::Model().seatInfo[0].balance, static_cast<std::uint32_t>(20000 + st.seats[0].delta));
}

TEST_F(TableGameTest, AnIdlePlayersDiscardWaitsForTheDrawnCardToLand) {
    SitDown();
    Send(net::BuildDealDone());
    const std::uint64_t turnEnds = now + game::kTurnMs;
    table->Tick(turnEnds - 1);
    EXPECT_EQ(table->Round().phase, game::Phase::Draw);
    table->Tick(turnEnds);
    EXPECT_EQ(table->Round().phase, game::Phase::Play);   // drawn for the player
    EXPECT_EQ(table->Round().turn, 0);
    EXPECT_EQ(table->NextDeadline(), turnEnds + game::kIdleStepMs);
    table->Tick(turnEnds + game::kIdleStepMs);
    EXPECT_EQ(table->Round().turn, 1);                    // then discarded
    EXPECT_EQ(table->Round().hands[0].CardCount(), 12);
}

TEST_F(TableGameTest, ALayOffOnAnotherSeatsMeldShowsItBlocked) {
    SitDown();
    Take();
    game::RoundState s = FightTable();
    s.phase = game::Phase::Play;
    s.hands[0].loose = Cs("7S 2C 3D");
    gametest::FillStock(s);
    table->PlayFrom(s, now);
    Take();
    const table::Card seven[1] = {TC(C("7S"))};
    Send(net::BuildLayOff(1, 2, std::span<const table::Card>(seven, 1)));
    const auto frames = Take();
    const auto lays = Only(frames, op::kPlay, rx::lay_off::kSub);
    ASSERT_EQ(lays.size(), 1u);
    EXPECT_EQ(lays[0].frame[rx::lay_off::kMeldId], 2);
    EXPECT_EQ(lays[0].frame[rx::lay_off::kPlayer], 0);
    EXPECT_EQ(lays[0].frame[rx::lay_off::kOwner], 1);
    const auto banners = Only(frames, op::kPlay, rx::play_banner::kSub);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&banners[0].frame[rx::play_banner::kName])), "Bot1");
    EXPECT_EQ(banners[0].frame[rx::play_banner::kKind], 3);
    EXPECT_TRUE(table->Round().blocked[1]);
}

// A lay-off onto another seat's meld blocks it, but when that lay-off empties the
// hand the round is over: the players see the Hit, not a block that no longer matters.
TEST_F(TableGameTest, ALayOffThatEmptiesTheHandShowsTheHitAlone) {
    SitDown();
    Take();
    game::RoundState s = FightTable();
    s.phase = game::Phase::Play;
    s.turnHadMeld = true;
    s.hands[0].loose = Cs("7S");
    gametest::FillStock(s);
    table->PlayFrom(s, now);
    Take();
    const table::Card seven[1] = {TC(C("7S"))};
    Send(net::BuildLayOff(1, 2, std::span<const table::Card>(seven, 1)));
    const std::vector<Outgoing> frames = Take();
    const auto banners = Only(frames, op::kPlay, rx::play_banner::kSub);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].frame[rx::play_banner::kKind], rx::play_banner::kHit);
    EXPECT_EQ(table->CurrentStage(), Stage::Results);
    // The result names who went out; the others took no part in the ending.
    Deliver(frames);
    const table::TableModel& m = table::Model();
    EXPECT_EQ(m.seatResults[0].role, rx::round_result::kRoleWentOut);
    EXPECT_EQ(m.seatResults[1].role, rx::round_result::kRoleNone);
    EXPECT_EQ(m.seatResults[2].role, rx::round_result::kRoleNone);
    EXPECT_EQ(m.seatResults[0].points, 0);
}

// Play starts as soon as every present player has shown the deal: with nobody to
// wait for (bots, or players away) the next deadline is the deal itself, not 8 s on.
TEST_F(TableGameTest, TheFirstTurnWaitsForTheDealOnlyWhileSomeoneIsShowingIt) {
    struct Case {
        bool humanAtSeat0;
        bool humanAway;
        std::uint64_t wait;
    };
    const Case cases[] = {{false, false, 0}, {true, true, 0}, {true, false, game::kDealShowMs}};
    for (const Case& c : cases) {
        game::TableConfig config;
        config.seed = 4;
        TableGame t(config);
        t.Sit(0, {"Ann", !c.humanAtSeat0, 5000});
        t.Sit(1, {"Bot1", true, 5000});
        t.Sit(2, {"Bot2", true, 5000});
        if (c.humanAway) t.OnDisconnect(0, now);
        t.Start(now);
        ASSERT_EQ(t.CurrentStage(), Stage::Dealing);
        EXPECT_EQ(t.NextDeadline(), now + c.wait) << "human " << c.humanAtSeat0 << " away " << c.humanAway;
        t.Tick(t.NextDeadline());
        EXPECT_EQ(t.CurrentStage(), Stage::Playing);
    }
}

TEST_F(TableGameTest, ADroppedPlayerIsPlayedForAndResumesTheSameRound) {
    SitDown();
    Send(net::BuildDealDone());
    Take();
    table->OnDisconnect(0, now);
    EXPECT_EQ(table->NextDeadline(), now + game::kAwayMs);
    // Away: the seat is played for within kAwayMs and no frames are made for it.
    const std::uint64_t dropped = now;
    while (table->Round().turn == 0 && table->CurrentStage() == Stage::Playing) {
        now = std::max(now + 1, table->NextDeadline());
        table->Tick(now);
    }
    EXPECT_LE(now, dropped + 2 * game::kAwayMs);   // draw, then discard, without waiting out the turn
    EXPECT_EQ(table->Round().hands[0].CardCount(), 12);
    EXPECT_TRUE(table->TakeOutgoing().empty());
    ASSERT_EQ(table->CurrentStage(), Stage::Playing);

    const std::vector<Outgoing> replay = table->Resume(0, now);
    ASSERT_FALSE(replay.empty());
    EXPECT_TRUE(Is(replay.front(), op::kSignal, rx::table_set_up::kSub));
    EXPECT_EQ(replay.front().frame[rx::table_set_up::kResume], 1);
    std::size_t piles = 0;
    for (const auto& pile : table->Round().discards) piles += pile.size();
    EXPECT_EQ(Only(replay, op::kPlay, rx::discard::kSub).size(), piles);
    EXPECT_EQ(Only(replay, op::kPlay, rx::meld_from_hand::kSub).size(), table->Round().melds.size());

    Deliver(replay);
    const table::TableModel& m = table::Model();
    EXPECT_TRUE(m.resumeMode);
    EXPECT_EQ(m.localSeat, 0);
    const game::Cards& loose = table->Round().hands[0].loose;
    ASSERT_EQ(m.hand.size(), std::min<std::size_t>(loose.size(), 13));
    for (std::size_t i = 0; i < m.hand.size(); ++i) EXPECT_EQ(m.hand[i], TC(loose[i]));
    EXPECT_EQ(m.stockCount, static_cast<std::int32_t>(table->Round().stock.size()));
    EXPECT_EQ(m.turnSeat, table->Round().turn);

    // The next frame to the seat first ends the replay mode.
    now = std::max(now + 1, table->NextDeadline());
    table->Tick(now);
    const std::vector<Outgoing> after = Take();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(Is(after.front(), op::kSignal, rx::table_set_up::kSub));
    EXPECT_EQ(after.front().frame[rx::table_set_up::kResume], 0);
    EXPECT_EQ(after.front().frame[rx::table_set_up::kResetFlag], 0);
    Deliver(after);
    EXPECT_FALSE(m.resumeMode);
}

// Every frame the table makes over several whole rounds, with a reconnect in the
// middle, is one the client reads whole: known to its catalogue, long enough for
// what its handler reads, its seat bytes naming a seat.
TEST_F(TableGameTest, EveryFrameOfManyRoundsMeetsTheClientsRules) {
    struct Known {
        std::uint8_t opcode, sub;
        net::PacketRule rule;
    };
    const Known known[] = {
        {op::kLobby, rx::own_hand::kSub, rx::own_hand::kRule},
        {op::kLobby, rx::stock_count::kSub, rx::stock_count::kRule},
        {op::kLobby, rx::turn::kSub, rx::turn::kRule},
        {op::kLobby, rx::seat_name::kSub, rx::seat_name::kRule},
        {op::kLobby, rx::seat_balance::kSub, rx::seat_balance::kRule},
        {op::kLobby, rx::plate_number::kSub, rx::plate_number::kRule},
        {op::kLobby, rx::round_countdown::kSub, rx::round_countdown::kRule},
        {op::kLobby, rx::fight_button::kSub, rx::fight_button::kRule},
        {op::kSignal, rx::notice::kSub, rx::notice::kRule},
        {op::kSignal, rx::revealed_cards::kSub, rx::revealed_cards::kRule},
        {op::kSignal, rx::revealed_group::kSub, rx::revealed_group::kRule},
        {op::kSignal, rx::sound::kSub, rx::sound::kRule},
        {op::kSignal, rx::seat_bytes::kSub, rx::seat_bytes::kRule},
        {op::kSignal, rx::table_set_up::kSub, rx::table_set_up::kRule},
        {op::kSignal, rx::round_result::kSub, rx::round_result::kRule},
        {op::kSignal, rx::reveal::kSub, rx::reveal::kRule},
        {op::kPlay, rx::card_from_stock::kSub, rx::card_from_stock::kRule},
        {op::kPlay, rx::discard::kSub, rx::discard::kRule},
        {op::kPlay, rx::meld_with_discard::kSub, rx::meld_with_discard::kRule},
        {op::kPlay, rx::meld_from_hand::kSub, rx::meld_from_hand::kRule},
        {op::kPlay, rx::lay_off::kSub, rx::lay_off::kRule},
        {op::kPlay, rx::group::kSub, rx::group::kRule},
        {op::kPlay, rx::ungroup::kSub, rx::ungroup::kRule},
        {op::kPlay, rx::fight::kSub, rx::fight::kRule},
        {op::kPlay, rx::fight_conditional::kSub, rx::fight_conditional::kRule},
        {op::kPlay, rx::play_banner::kSub, rx::play_banner::kRule},
    };
    std::map<std::pair<int, int>, int> seen;
    auto check = [&](const std::vector<Outgoing>& frames) {
        for (const Outgoing& o : frames) {
            const Known* k = nullptr;
            for (const Known& c : known) {
                if (Is(o, c.opcode, c.sub)) k = &c;
            }
            ASSERT_NE(k, nullptr) << "unknown frame " << int(Op(o)) << "/" << int(Sub(o));
            EXPECT_TRUE(net::Satisfies(k->rule, o.frame.data(), o.frame.size()))
                << "frame " << int(Op(o)) << "/" << int(Sub(o)) << " of " << o.frame.size() << " bytes";
            // The length field says what the vector holds.
            EXPECT_EQ(o.frame[2] | o.frame[3] << 8, static_cast<int>(o.frame.size()));
            ++seen[{Op(o), Sub(o)}];
        }
        Deliver(frames);
    };
    SitDown();
    check(Take());
    Send(net::BuildDealDone());
    int rounds = 0;
    bool dropped = false, resumed = false;
    for (int i = 0; i < 20000 && rounds < 12; ++i) {
        now = std::max(now + 1, table->NextDeadline());
        table->Tick(now);
        check(Take());
        rounds += static_cast<int>(table->TakeSettlements().size());
        if (rounds == 3 && !dropped && table->CurrentStage() == Stage::Playing) {
            table->OnDisconnect(0, now);
            dropped = true;
        }
        if (dropped && rounds == 4 && !table->Connected(0) && table->CurrentStage() == Stage::Playing) {
            check(table->Resume(0, now));
            resumed = true;
        }
        // The human reports the deal as shown, as its client would.
        if (table->CurrentStage() == Stage::Dealing && table->Connected(0)) Send(net::BuildDealDone());
    }
    EXPECT_EQ(rounds, 12);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(table->Connected(0));
    EXPECT_EQ(table->RefusedServerPlays(), 0);
    // The rounds showed the main kinds of frame.
    for (auto kind : {std::pair<int, int>{op::kPlay, rx::discard::kSub}, {op::kPlay, rx::meld_from_hand::kSub},
                      {op::kSignal, rx::round_result::kSub}, {op::kLobby, rx::turn::kSub}}) {
        EXPECT_GT(seen[kind], 0) << kind.first << "/" << kind.second;
    }
}

}  // namespace
