// The server options of the card game: the turn time and the bots' level.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"

namespace server {
namespace {

bool Parse(std::vector<std::string> args, Options& o, std::string& error) {
    args.insert(args.begin(), "korvane-server");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(GameOptions, TurnSecondsAndBotLevelHaveDefaultsAndRefuseNonsense) {
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({}, o, error)) << error;
    EXPECT_EQ(o.turnSeconds, 30u);
    EXPECT_EQ(o.botLevel, "normal");

    ASSERT_TRUE(Parse({"--turn-seconds", "45", "--bot-level", "easy"}, o, error)) << error;
    EXPECT_EQ(o.turnSeconds, 45u);
    EXPECT_EQ(o.botLevel, "easy");
    ASSERT_TRUE(Parse({"--bot-level", "hard"}, o, error)) << error;
    EXPECT_EQ(o.botLevel, "hard");

    // The simulator's scripted players are no level for a server's tables.
    const std::vector<std::vector<std::string>> bad = {
        {"--turn-seconds", "0"},     {"--turn-seconds", "2"},   {"--turn-seconds", "ten"},
        {"--turn-seconds"},          {"--bot-level", "fighter"}, {"--bot-level", "tuned"},
        {"--bot-level", "clever"},
    };
    for (const auto& args : bad) {
        Options refused;
        error.clear();
        EXPECT_FALSE(Parse(args, refused, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// --help and the manual page name the three levels the way the option takes them.
TEST(GameOptions, HelpAndTheManualPageListTheBotLevels) {
    const std::string help = UsageText();
    EXPECT_NE(help.find("--bot-level easy|normal|hard"), std::string::npos) << help;
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/packaging/korvane-server.6");
    std::stringstream page;
    page << in.rdbuf();
    ASSERT_FALSE(page.str().empty()) << "packaging/korvane-server.6 not found";
    // roff escapes the dashes.
    EXPECT_NE(page.str().find(R"(\-\-bot\-level " easy|normal|hard")"), std::string::npos) << page.str();
}

}  // namespace
}  // namespace server
