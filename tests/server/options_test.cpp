// The server's command line: each option, its defaults, and what it refuses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "options.h"

namespace server {
namespace {

struct OptionsCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    std::string host;
    std::uint16_t port;
    std::string db;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, Parses) {
    const OptionsCase& c = GetParam();
    std::vector<std::string> args = {"korvane-server"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Options o;
    std::string error;
    ASSERT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.ok) << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(o.host, c.host);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.db, c.db);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(OptionsCase{"Defaults", {}, true, "127.0.0.1", 34300, "korvane.db"},
                      OptionsCase{"ListenHostAndPort", {"--listen", "127.0.0.1:4000"}, true, "127.0.0.1", 4000, "korvane.db"},
                      OptionsCase{"AnyFreePort", {"--listen", "127.0.0.1:0"}, true, "127.0.0.1", 0, "korvane.db"},
                      OptionsCase{"HostOnlyKeepsThePort", {"--listen", "0.0.0.0"}, true, "0.0.0.0", 34300, "korvane.db"},
                      OptionsCase{"Database", {"--db", "/tmp/x.db"}, true, "127.0.0.1", 34300, "/tmp/x.db"},
                      OptionsCase{"NameIsNoAddress", {"--listen", "localhost:34300"}, false, "", 0, ""},
                      OptionsCase{"PortTooLarge", {"--listen", "127.0.0.1:65536"}, false, "", 0, ""},
                      OptionsCase{"PortNotANumber", {"--listen", "127.0.0.1:80x"}, false, "", 0, ""},
                      OptionsCase{"MissingValue", {"--db"}, false, "", 0, ""},
                      OptionsCase{"UnknownOption", {"--fast"}, false, "", 0, ""},
                      OptionsCase{"BadLogLevel", {"--log-level", "high"}, false, "", 0, ""}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST(Options, SeedAgentsRepeatAndHelpIsNoted) {
    std::vector<std::string> args = {"korvane-server", "--seed-agent", "09990000000", "--seed-agent", "09990000001",
                                     "--log-level", "5", "--help"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error));
    EXPECT_EQ(o.seedAgents, (std::vector<std::string>{"09990000000", "09990000001"}));
    EXPECT_EQ(o.logLevel, 5);
    EXPECT_TRUE(o.help);
}

}  // namespace
}  // namespace server
