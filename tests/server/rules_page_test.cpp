// docs/rules.md is what a newcomer learns the game from: its table of table types
// must say what the server does (entry and stake), and its worked round must score
// as the engine scores it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules.h"
#include "game/scoring.h"
#include "game_host.h"
#include "lobby.h"
#include "options.h"

namespace server {
namespace {

std::string RulesPage() {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/docs/rules.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cells of a markdown table row, trimmed ("| a | b |" -> {"a", "b"}).
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    std::getline(row, cell, '|');   // before the first bar
    while (std::getline(row, cell, '|')) {
        const std::size_t a = cell.find_first_not_of(' ');
        const std::size_t b = cell.find_last_not_of(' ');
        cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

struct PageRow {
    long long entry = 0;
    long long stake = 0;
    int times = 0;
};

// The rows of the table whose header is "| table | seats | entry | stake S |".
std::map<std::string, PageRow> TableTypesOnThePage(const std::string& page) {
    std::map<std::string, PageRow> rows;
    std::stringstream lines(page);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("| table | seats | entry | stake S |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != 4 || cells[0].find("---") != std::string::npos) continue;
        PageRow& row = rows[cells[0]];
        row.entry = std::stoll(cells[2]);
        row.stake = std::stoll(cells[3]);
        ++row.times;
    }
    return rows;
}

TEST(RulesPage, TableTypesAgreeWithTheServerOnEntryAndStake) {
    const std::string page = RulesPage();
    ASSERT_FALSE(page.empty()) << "docs/rules.md not found";
    const std::map<std::string, PageRow> rows = TableTypesOnThePage(page);
    ASSERT_FALSE(rows.empty()) << "no table of table types on the page";
    for (const TableType& type : TableTypes()) {
        const auto it = rows.find(type.name);
        ASSERT_NE(it, rows.end()) << type.name << " is missing from the page";
        EXPECT_EQ(it->second.times, 1) << type.name;
        EXPECT_EQ(it->second.entry, type.stake) << type.name << ": entry";
        EXPECT_EQ(it->second.stake, RoundStake(type)) << type.name << ": stake";
    }
    EXPECT_EQ(rows.size(), TableTypes().size()) << "the page lists a table type the server does not have";
}

// The server's tables and the simulator play for the same stakes: one list of table
// types (game/rules.h) that the lobby reads.
TEST(RulesPage, TheServerAndTheSimulatorShareOneStakeTable) {
    ASSERT_EQ(TableTypes().size(), std::size(game::kTableTypes));
    for (const TableType& type : TableTypes()) {
        EXPECT_EQ(RoundStake(type), game::StakeForTableType(type.key)) << type.name;
        const game::TableTypeRule* rule = game::FindTableTypeRule(type.key);
        ASSERT_NE(rule, nullptr) << type.name;
        EXPECT_STREQ(rule->name, type.name);
        EXPECT_EQ(rule->entry, type.stake) << type.name;
    }
}

TEST(RulesPage, NamesTheServersTimesAsTheCodeHasThem) {
    const std::string page = RulesPage();
    const std::string says[] = {
        "Each turn has " + std::to_string(kDefaultTurnSeconds) + " s",
        "within " + std::to_string(game::kAnswerMs / 1000) + " s",
        "(at most " + std::to_string(game::kDealShowMs / 1000) + " s)",
        std::to_string(game::kNextRoundMs / 1000) + " s countdown",
        std::to_string(game::kHouseCutPercent) + " %",
    };
    for (const std::string& s : says) EXPECT_NE(page.find(s), std::string::npos) << "the page does not say: " << s;
}

// The page is for players: it names no source file, constant or server option, which
// a player can neither see nor change.
TEST(RulesPage, SpeaksToPlayersNotOfTheCode) {
    const std::string page = RulesPage();
    ASSERT_FALSE(page.empty());
    struct Word {
        const char* text;
        const char* what;
    };
    const Word never[] = {
        {"`", "code markup"},          {"server/", "a source folder"}, {"docs/", "a source folder"},
        {".h", "a header"},            {" --", "a command-line option"}, {"kJoker", "a constant"},
        {"kTurnMs", "a constant"},     {"kTableTypes", "a constant"},    {"turn-seconds", "a server option"},
        {"bot-wait-ms", "a server option"},
    };
    for (const Word& w : never) EXPECT_EQ(page.find(w.text), std::string::npos) << "the page shows " << w.what << ": " << w.text;
}

// The page's worked round: Ann wins by a Hit with four sevens; Ben holds A♣ 3♦; Cy
// holds a joker, K♣ and five more and laid no meld. Club table, stake 5.
TEST(RulesPage, TheWorkedRoundScoresAsThePageSays) {
    auto card = [](std::uint8_t suit, std::uint8_t rank) { return game::Card{suit, rank}; };
    constexpr std::uint8_t kClubs = 1, kDiamonds = 2, kHearts = 3, kSpades = 4;
    game::RoundState s;
    s.phase = game::Phase::Over;
    s.end = game::EndKind::Hit;
    s.winner = 0;
    s.melds.push_back({1, 0, {card(kClubs, 7), card(kDiamonds, 7), card(kHearts, 7), card(kSpades, 7)}});
    s.melds.push_back({2, 1, {card(kHearts, 13), card(kDiamonds, 13), card(kSpades, 13)}});
    s.melds.push_back({3, 0, {card(kHearts, 4), card(kHearts, 5), card(kHearts, 6)}});
    s.hands[1].loose = {card(kClubs, 1), card(kDiamonds, 3)};
    s.hands[2].loose = {card(game::kSuitJoker, 1), card(kClubs, 13), card(kClubs, 2), card(kDiamonds, 4),
                        card(kSpades, 5),          card(kClubs, 6),  card(kDiamonds, 8)};
    const TableType* club = FindTableType(0);
    ASSERT_NE(club, nullptr);
    ASSERT_EQ(RoundStake(*club), 5);
    const game::Settlement st = game::Settle(s, RoundStake(*club), {1000, 1000, 1000});
    EXPECT_EQ(st.seats[1].paid.Total(), 20);
    EXPECT_EQ(st.seats[2].paid.Total(), 40);
    EXPECT_EQ(st.seats[2].paid.burned, 10);
    EXPECT_EQ(st.house, 3);
    EXPECT_EQ(st.seats[0].delta, 57);
    const std::string page = RulesPage();
    for (const char* figure : {"**20**", "**40**", "5 % = 3", "**57**"})
        EXPECT_NE(page.find(figure), std::string::npos) << figure;
}

}  // namespace
}  // namespace server
