// The server's command line: every option in both spellings (--opt value and
// --opt=value), its defaults, and what it refuses.
#include <gtest/gtest.h>

#include <functional>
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
    std::function<bool(const Options&)> holds;   // checked when ok
    const char* error = "";                      // the start of the message when not ok
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

bool Parse(std::vector<std::string> args, Options& o, std::string& error) {
    args.insert(args.begin(), "korvane-server");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), o, error);
}

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, Parses) {
    const OptionsCase& c = GetParam();
    Options o;
    std::string error;
    ASSERT_EQ(Parse(c.args, o, error), c.ok) << error;
    if (!c.ok) {
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        return;
    }
    EXPECT_TRUE(c.holds(o));
}

// Every option with a value, in both spellings.
struct ValueOption {
    const char* name;
    const char* value;
    std::function<bool(const Options&)> holds;
};

const std::vector<ValueOption>& ValueOptions() {
    static const std::vector<ValueOption> all = {
        {"listen", "127.0.0.2:4000", [](const Options& o) { return o.host == "127.0.0.2" && o.port == 4000; }},
        {"db", "/tmp/x.db", [](const Options& o) { return o.db == "/tmp/x.db"; }},
        {"log-level", "5", [](const Options& o) { return o.logLevel == 5; }},
        {"seed-agent", "09990000000", [](const Options& o) { return o.seedAgents == std::vector<std::string>{"09990000000"}; }},
        {"idle-timeout-ms", "1500", [](const Options& o) { return o.idleTimeoutMs == 1500; }},
        {"max-output-bytes", "65536", [](const Options& o) { return o.maxOutputBytes == 65536; }},
        {"max-frames-per-second", "50", [](const Options& o) { return o.maxFramesPerSecond == 50; }},
        {"bot-wait-ms", "0", [](const Options& o) { return o.botWaitMs == 0; }},
        {"bot-tables", "7", [](const Options& o) { return o.botTables == 7; }},
        {"max-connections", "12", [](const Options& o) { return o.maxConnections == 12; }},
        {"close-timeout-ms", "500", [](const Options& o) { return o.closeTimeoutMs == 500; }},
        {"lockout-ms", "2000", [](const Options& o) { return o.lockoutMs == 2000; }},
        {"rate-window-ms", "3000", [](const Options& o) { return o.rateWindowMs == 3000; }},
        {"turn-seconds", "45", [](const Options& o) { return o.turnSeconds == 45; }},
        {"bot-level", "easy", [](const Options& o) { return o.botLevel == "easy"; }},
    };
    return all;
}

std::vector<OptionsCase> Cases() {
    std::vector<OptionsCase> cases = {
        {"Defaults", {}, true,
         [](const Options& o) {
             return o.host == "127.0.0.1" && o.port == 34300 && o.db == "korvane.db" && o.logLevel == 3 &&
                    o.idleTimeoutMs == 60000 && o.maxOutputBytes == 262144 && o.maxFramesPerSecond == 200 &&
                    o.botWaitMs == 5000 && o.botTables == 0 && !o.showCodes && o.maxConnections == 0 &&
                    o.closeTimeoutMs == kDefaultCloseTimeoutMs && o.lockoutMs == kDefaultLockoutMs &&
                    o.rateWindowMs == kDefaultRateWindowMs && !o.help && !o.version;
         }},
        {"AnyFreePort", {"--listen", "127.0.0.1:0"}, true, [](const Options& o) { return o.port == 0; }},
        {"HostOnlyKeepsThePort", {"--listen", "0.0.0.0"}, true,
         [](const Options& o) { return o.host == "0.0.0.0" && o.port == 34300; }},
        {"SeedAgentsRepeat", {"--seed-agent", "09990000000", "--seed-agent=09990000001"}, true,
         [](const Options& o) { return o.seedAgents == std::vector<std::string>{"09990000000", "09990000001"}; }},
        {"ShowCodesOnLoopback", {"--show-codes", "--listen", "127.0.0.1:0"}, true,
         [](const Options& o) { return o.showCodes; }},
        {"Help", {"--help"}, true, [](const Options& o) { return o.help; }},
        {"HelpShort", {"-h"}, true, [](const Options& o) { return o.help; }},
        {"Version", {"--version"}, true, [](const Options& o) { return o.version; }},
        {"NameIsNoAddress", {"--listen", "localhost:34300"}, false, {}, "bad --listen address: localhost:34300"},
        {"PortTooLarge", {"--listen=127.0.0.1:65536"}, false, {}, "bad --listen address"},
        {"PortNotANumber", {"--listen", "127.0.0.1:80x"}, false, {}, "bad --listen address"},
        {"MissingValue", {"--db"}, false, {}, "unknown option or missing value: --db"},
        {"UnknownOption", {"--fast"}, false, {}, "unknown option or missing value: --fast"},
        {"StrayWord", {"extra"}, false, {}, "unknown option or missing value: extra"},
        {"BadLogLevel", {"--log-level", "high"}, false, {}, "bad --log-level: high"},
        {"BotTablesAboveTheMost", {"--bot-tables=5001"}, false, {}, "bad --bot-tables: 5001"},
        {"NoConnections", {"--max-connections", "0"}, false, {}, "bad --max-connections: 0"},
        {"ShowCodesAwayFromLoopback", {"--show-codes", "--listen", "0.0.0.0:34300"}, false, {}, "--show-codes"},
        {"ShowCodesOnALanAddress", {"--listen=192.168.1.5", "--show-codes"}, false, {}, "--show-codes"},
    };
    for (const ValueOption& v : ValueOptions()) {
        cases.push_back({v.name, {std::string("--") + v.name, v.value}, true, v.holds});
        cases.push_back({v.name, {std::string("--") + v.name + "=" + v.value}, true, v.holds});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             const bool joined = !info.param.args.empty() &&
                                                 info.param.args[0].find('=') != std::string::npos;
                             return name + (joined ? "Joined" : "") + "_" + std::to_string(info.index);
                         });

TEST(Options, ParsingTwiceInOneProcessStartsAfresh) {
    Options first, second;
    std::string error;
    ASSERT_TRUE(Parse({"--db", "a.db"}, first, error)) << error;
    ASSERT_TRUE(Parse({"--db", "b.db"}, second, error)) << error;
    EXPECT_EQ(second.db, "b.db");
}

}  // namespace
}  // namespace server
