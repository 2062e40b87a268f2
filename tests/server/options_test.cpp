// The server's command line: every option in both spellings (--opt value and
// --opt=value), its defaults, and what it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "server_fixture.h"

namespace server {
namespace {

// One row of the parsed table. The args come without the program name; holds is left empty for the
// refused cases, so it must never be called when ok is false.
struct OptionsCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    std::function<bool(const Options&)> holds;   // checked when ok
    const char* error = "";                      // the start of the message when not ok
};

// gtest looks up this overload by argument-dependent lookup when it prints a parameter. Only the
// name is printed, so failure output does not try to show the std::function member.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

// A word of capitals (and colons): the name of an option's value in --help.
std::string arg_upper(const std::string& word) {
    // Returns the word unchanged only when every character is a capital or a colon, and otherwise
    // returns an empty string. For example, "HOST:PORT" comes back as is, while "Port" gives "".
    // An empty word also gives "", so it compares equal to itself.
    for (char c : word)
        if (!(std::isupper(static_cast<unsigned char>(c)) || c == ':')) return "";
    return word;
}

// args is taken by value so the program name can be put in front and each string can lend a
// mutable char* through data(). argv points into this local copy and stays valid only for the
// call. For {"--db", "a.db"}, argc is 3 and argv[3] is the null that ends the list.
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
    // This is an ASSERT, so a mismatch stops the test here. Without it, a case with an empty holds
    // could reach the call below and throw.
    ASSERT_EQ(Parse(c.args, o, error), c.ok) << error;
    if (!c.ok) {
        // rfind(prefix, 0) == 0 checks that the message starts with the prefix. That is why a
        // refused case only needs to give the start of the message, such as "bad --listen
        // address".
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // A refusal message must fit on one line.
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

// A function-local static is built once, on the first call. The parsed cases, the table-coverage
// test and the config-file test all read this same list.
const std::vector<ValueOption>& ValueOptions() {
    static const std::vector<ValueOption> all = {
        {"listen", "127.0.0.2:4000", [](const Options& o) { return o.host == "127.0.0.2" && o.port == 4000; }},
        {"listen-tls", "127.0.0.3:4001",
         [](const Options& o) { return o.tlsHost == "127.0.0.3" && o.tlsPort == 4001 && UsesTls(o) && !o.tls; }},
        {"db", "/tmp/x.db", [](const Options& o) { return o.db == "/tmp/x.db"; }},
        {"log-level", "5", [](const Options& o) { return o.logLevel == 5; }},
        {"seed-agent", "09990000000", [](const Options& o) { return o.seedAgents == std::vector<std::string>{"09990000000"}; }},
        {"idle-timeout-ms", "1500", [](const Options& o) { return o.idleTimeoutMs == 1500; }},
        {"max-output-bytes", "65536", [](const Options& o) { return o.maxOutputBytes == 65536; }},
        {"max-frames-per-second", "50", [](const Options& o) { return o.maxFramesPerSecond == 50; }},
        {"bot-wait-ms", "0", [](const Options& o) { return o.botWaitMs == 0; }},
        {"bot-tables", "7", [](const Options& o) { return o.botTables == 7; }},
        {"bot-threads", "3", [](const Options& o) { return o.botThreads == 3; }},
        {"max-connections", "12", [](const Options& o) { return o.maxConnections == 12; }},
        {"close-timeout-ms", "500", [](const Options& o) { return o.closeTimeoutMs == 500; }},
        {"lockout-ms", "2000", [](const Options& o) { return o.lockoutMs == 2000; }},
        {"rate-window-ms", "3000", [](const Options& o) { return o.rateWindowMs == 3000; }},
        {"turn-seconds", "45", [](const Options& o) { return o.turnSeconds == 45; }},
        {"bot-level", "easy", [](const Options& o) { return o.botLevel == "easy"; }},
        {"max-connections-per-address", "4", [](const Options& o) { return o.maxConnectionsPerAddress == 4; }},
        {"max-signing-in", "7", [](const Options& o) { return o.maxSigningIn == 7; }},
        {"sign-in-timeout-ms", "1500", [](const Options& o) { return o.signInTimeoutMs == 1500; }},
        {"wrong-codes-per-hour", "8", [](const Options& o) { return o.wrongCodesPerHour == 8; }},
        {"new-accounts-per-window", "1000", [](const Options& o) { return o.newAccountsPerWindow == 1000; }},
        {"token-idle-ms", "86400000", [](const Options& o) { return o.tokenIdleMs == 86400000; }},
        {"shutdown-grace-ms", "0", [](const Options& o) { return o.shutdownGraceMs == 0; }},
    };
    return all;
}

// The hand-written cases come first. Then each value option adds two cases: one with a separate
// value and one joined with '='.
std::vector<OptionsCase> Cases() {
    std::vector<OptionsCase> cases = {
        {"Defaults", {}, true,
         [](const Options& o) {
             // These defaults are checked with no arguments at all. The token idle time is 30
             // days: 30*24*3600*1000 = 2,592,000,000 ms. That is above the largest 32-bit int, so
             // the product is computed in unsigned long long.
             return o.host == "127.0.0.1" && o.port == 34300 && o.db == "korvane.db" && o.logLevel == 3 &&
                    o.idleTimeoutMs == 60000 && o.maxOutputBytes == 262144 && o.maxFramesPerSecond == 200 &&
                    o.botWaitMs == 5000 && o.botTables == 0 && !o.showCodes && o.maxConnections == 0 &&
                    o.closeTimeoutMs == kDefaultCloseTimeoutMs && o.lockoutMs == kDefaultLockoutMs &&
                    o.rateWindowMs == kDefaultRateWindowMs && o.maxConnectionsPerAddress == 0 &&
                    o.signInTimeoutMs == 120000 && o.wrongCodesPerHour == 5 &&
                    o.tokenIdleMs == 30ULL * 24 * 3600 * 1000 && o.shutdownGraceMs == 120000 && !o.help &&
                    !o.version;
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
        {"NoTlsByDefault", {}, true, [](const Options& o) { return !UsesTls(o) && o.tlsHost.empty(); }},
        {"Tls", {"--tls"}, true, [](const Options& o) { return o.tls && UsesTls(o) && o.tlsCert.empty(); }},
        {"ListenTlsHostOnly", {"--listen-tls", "0.0.0.0"}, true,
         [](const Options& o) { return o.tlsHost == "0.0.0.0" && o.tlsPort == kDefaultTlsPort && o.port == kDefaultPort; }},
        {"TlsCertAndKey", {"--tls", "--tls-cert", "a.crt", "--tls-key=a.key"}, true,
         [](const Options& o) { return o.tlsCert == "a.crt" && o.tlsKey == "a.key"; }},
        {"TlsCertWithoutKey", {"--tls", "--tls-cert", "a.crt"}, false, {}, "--tls-cert and --tls-key go together"},
        {"TlsKeyWithoutCert", {"--listen-tls", "127.0.0.1:0", "--tls-key", "a.key"}, false, {},
         "--tls-cert and --tls-key go together"},
        {"TlsFilesWithoutATlsListener", {"--tls-cert", "a.crt", "--tls-key", "a.key"}, false, {}, "--tls-cert and --tls-key are for"},
        {"ListenTlsNameIsNoAddress", {"--listen-tls", "localhost:1"}, false, {}, "bad --listen-tls address: localhost:1"},
        {"ShowCodesWithATlsListenerAwayFromLoopback", {"--show-codes", "--listen-tls", "0.0.0.0:34301"}, false, {},
         "--show-codes"},
        {"NameIsNoAddress", {"--listen", "localhost:34300"}, false, {}, "bad --listen address: localhost:34300"},
        {"PortTooLarge", {"--listen=127.0.0.1:65536"}, false, {}, "bad --listen address"},
        {"PortNotANumber", {"--listen", "127.0.0.1:80x"}, false, {}, "bad --listen address"},
        {"Ipv6InBrackets", {"--listen", "[::1]:0"}, true, [](const Options& o) { return o.host == "::1" && o.port == 0; }},
        {"Ipv6HostOnlyKeepsThePort", {"--listen", "[::]"}, true,
         [](const Options& o) { return o.host == "::" && o.port == kDefaultPort; }},
        {"Ipv6WithoutBrackets", {"--listen", "::1:34300"}, false, {}, "bad --listen address: ::1:34300"},
        {"Ipv6BracketNotClosed", {"--listen", "[::1:34300"}, false, {}, "bad --listen address"},
        {"Ipv6EmptyPort", {"--listen", "[::1]:"}, false, {}, "bad --listen address"},
        {"Ipv4EmptyPort", {"--listen", "127.0.0.1:"}, false, {}, "bad --listen address"},
        {"ShowCodesOnIpv6Loopback", {"--show-codes", "--listen", "[::1]:0"}, true, [](const Options& o) { return o.showCodes; }},
        {"ShowCodesAwayFromIpv6Loopback", {"--show-codes", "--listen", "[::]:0"}, false, {}, "--show-codes"},
        {"MissingValue", {"--db"}, false, {}, "unknown option or missing value: --db"},
        {"UnknownOption", {"--fast"}, false, {}, "unknown option or missing value: --fast"},
        {"StrayWord", {"extra"}, false, {}, "unknown option or missing value: extra"},
        {"BadLogLevel", {"--log-level", "high"}, false, {}, "bad --log-level: high"},
        {"BotTablesAboveTheMost", {"--bot-tables=5001"}, false, {}, "bad --bot-tables: 5001"},
        {"BotThreadsAboveTheMost", {"--bot-threads=65"}, false, {}, "bad --bot-threads: 65"},
        {"NoConnections", {"--max-connections", "0"}, false, {}, "bad --max-connections: 0"},
        {"TokenIdleBelowASecond", {"--token-idle-ms", "999"}, false, {}, "bad --token-idle-ms: 999"},
        {"BotLevelUnknown", {"--bot-level", "fighter"}, false, {}, "bad --bot-level: fighter"},
        {"ShowCodesAwayFromLoopback", {"--show-codes", "--listen", "0.0.0.0:34300"}, false, {}, "--show-codes"},
        {"ShowCodesOnALanAddress", {"--listen=192.168.1.5", "--show-codes"}, false, {}, "--show-codes"},
    };
    for (const ValueOption& v : ValueOptions()) {
        cases.push_back({v.name, {std::string("--") + v.name, v.value}, true, v.holds});
        cases.push_back({v.name, {std::string("--") + v.name + "=" + v.value}, true, v.holds});
    }
    return cases;
}

// gtest test names may hold only letters, digits and underscores. This lambda keeps the
// alphanumeric characters of the name, adds "Joined" when the first argument contains '=', and
// appends the case's index so that every name is unique. For example, a case named "log-level"
// with {"--log-level=5"} becomes "loglevelJoined_" followed by its index.
INSTANTIATE_TEST_SUITE_P(Cases, OptionsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             // Only the first argument decides "Joined". The emptiness check
                             // guards cases with no arguments, such as Defaults.
                             const bool joined = !info.param.args.empty() &&
                                                 info.param.args[0].find('=') != std::string::npos;
                             return name + (joined ? "Joined" : "") + "_" + std::to_string(info.index);
                         });

// ---- One table: the parser, --help and the manual page ------------------------------------
std::set<std::string> TableNames() {
    // A set drops duplicates and sorts the names, so the comparisons against it ignore the order
    // of the table.
    std::set<std::string> names;
    for (const OptionSpec& o : OptionTable()) names.insert(o.name);
    return names;
}

TEST(OptionTable, EveryOptionOfTheTableParses) {
    // The flags and the pair that only parses together: cases above.
    std::set<std::string> tested = {"show-codes", "help", "version", "tls", "tls-cert", "tls-key", "config"};
    for (const ValueOption& v : ValueOptions()) tested.insert(v.name);
    EXPECT_EQ(tested, TableNames());
}

// The binary's --help, each option's name and the word naming its value.
TEST(OptionTable, HelpListsEveryOptionOfTheTableAndNoOther) {
    // Only the standard output of --help is read; standard error is not redirected into the pipe.
    FILE* p = popen((servertest::ServerBinary() + " --help").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::map<std::string, std::string> listed;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
        std::istringstream line(buf);
        std::string name, arg;
        line >> name >> arg;
        // Only lines that start with two spaces and then "--" name an option. Indented
        // continuation lines and headings are skipped, even though their words were already read
        // above.
        if (std::string(buf).rfind("  --", 0) != 0) continue;   // an option's own line, not a wrapped one
        // The value is a word in capitals (N, FILE) or a list of choices (easy|normal|hard).
        const bool value = arg == arg_upper(arg) || arg.find('|') != std::string::npos;
        // substr(2) drops the leading "--", so the keys match the table's names.
        listed[name.substr(2)] = value ? arg : "";
    }
    // pclose returns the wait status, and 0 means --help exited normally with status 0.
    EXPECT_EQ(pclose(p), 0);
    std::set<std::string> names;
    for (const auto& [name, arg] : listed) names.insert(name);
    EXPECT_EQ(names, TableNames());
    // Each option's value name in --help must equal the table's arg, so flags must show no value
    // word. operator[] would insert "" for a missing name, but the set comparison just above has
    // already reported any such name.
    for (const OptionSpec& o : OptionTable()) EXPECT_EQ(listed[o.name], o.arg) << o.name;
    EXPECT_TRUE(listed.contains("turn-seconds") && listed.contains("bot-level"));
}

// The manual page's OPTIONS: ".BI \-\-name " ARG"" or ".B \-\-name" for each.
TEST(OptionTable, TheManualPageListsEveryOptionOfTheTableAndNoOther) {
    // KORVANE_SOURCE_DIR is given at build time, so the page is read from the source tree rather
    // than the build folder.
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/packaging/korvane-server.6");
    ASSERT_TRUE(in.good());
    std::map<std::string, std::string> listed;
    std::string line;
    bool options = false;
    while (std::getline(in, line)) {
        // Every .SH line resets the flag. Only the lines between ".SH OPTIONS" and the next
        // section heading are read.
        if (line.rfind(".SH", 0) == 0) options = line == ".SH OPTIONS";
        // In the C++ literal, "\\-\\-" is the four characters \-\- that the page uses for a double
        // dash. Both the bold-italic form (.BI) and the bold-only form (.B) are accepted.
        if (!options || (line.rfind(".BI \\-\\-", 0) != 0 && line.rfind(".B \\-\\-", 0) != 0)) continue;
        // +4 skips the four characters of the escaped \-\-.
        std::string rest = line.substr(line.find("\\-\\-") + 4);
        // The name runs to the first space. When there is no space, npos takes the rest of the
        // line.
        std::string name = rest.substr(0, rest.find(' '));
        // Inside a name, the page writes each hyphen as \-, which this loop turns back into '-'.
        // For example, max\-connections becomes max-connections.
        for (std::size_t at; (at = name.find("\\-")) != std::string::npos;) name.replace(at, 2, "-");
        std::string arg;
        const std::size_t quote = rest.find('"');
        // The format is " ARG" in quotes. Skipping the quote and the space after it and stopping
        // before the last quote extracts ARG. For example, with rest = db " FILE", the quote is at
        // 3, so substr(5, 9-3-2) gives "FILE".
        if (quote != std::string::npos) arg = rest.substr(quote + 2, rest.rfind('"') - quote - 2);
        listed[name] = arg;
    }
    std::set<std::string> names;
    for (const auto& [name, arg] : listed) names.insert(name);
    EXPECT_EQ(names, TableNames());
    for (const OptionSpec& o : OptionTable()) EXPECT_EQ(listed[o.name], o.arg) << o.name;
}

// Both calls fill fresh Options and reuse one error string. The second call must read its own
// "--db b.db", so any position or value kept inside the parser from the first call would show up
// as a different db.
TEST(Options, ParsingTwiceInOneProcessStartsAfresh) {
    Options first, second;
    std::string error;
    ASSERT_TRUE(Parse({"--db", "a.db"}, first, error)) << error;
    ASSERT_TRUE(Parse({"--db", "b.db"}, second, error)) << error;
    EXPECT_EQ(second.db, "b.db");
}

// ---- --config FILE: the same table from a file --------------------------------------------
// A file of the running test's own (ctest runs the tests of one folder side by side).
std::string ConfigName() {
    // For a parameterized test, gtest names the suite and the test with slashes, such as
    // "Cases/ConfigFileTest" and "Applies/Flags". Swapping '/' for '_' gives
    // options_test_Cases_ConfigFileTest_Applies_Flags.conf, a file in the working folder rather
    // than a path into folders that do not exist.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("options_test_") + test->test_suite_name() + "_" + test->name() + ".conf";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::string WriteConfig(const std::string& text) {
    const std::string name = ConfigName();
    // The temporary stream is destroyed at the end of the full expression. That closes and flushes
    // the file before Parse opens it.
    std::ofstream(name, std::ios::trunc) << text;
    return name;
}

// Every option with a value, as "key = value" in a file, does what it does on the command line.
TEST(ConfigFile, EveryValueOptionAsAKeyActsAsOnTheCommandLine) {
    // ConfigName depends only on the running test, so this loop rewrites one file for each option.
    for (const ValueOption& v : ValueOptions()) {
        // The leading comment line, the blank line, the indentation and the spaces around '=' and
        // after the value all have to be skipped or trimmed by the file parser. For example, "  db
        // =  /tmp/x.db  " must set db to exactly "/tmp/x.db".
        const std::string config = WriteConfig(std::string("# a comment\n\n  ") + v.name + "  =  " + v.value + "  \n");
        Options o;
        std::string error;
        ASSERT_TRUE(Parse({"--config", config}, o, error)) << v.name << ": " << error;
        EXPECT_TRUE(v.holds(o)) << v.name;
    }
}

// Unlike OptionsCase, error here is the whole message after the file name and colon, and it is
// compared exactly.
struct ConfigCase {
    const char* name;
    std::string text;
    std::vector<std::string> args;   // around "--config FILE": "@" marks where it goes
    bool ok;
    std::function<bool(const Options&)> holds;
    std::string error = "";          // after "FILE:"
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

std::vector<ConfigCase> ConfigCases() {
    return {
        {"Flags", "tls = true\nshow-codes = true\n", {"@"}, true,
         [](const Options& o) { return o.tls && o.showCodes; }},
        {"FlagFalseLeavesItUnset", "tls = false\n", {"@"}, true, [](const Options& o) { return !o.tls; }},
        {"RepeatedKeysApplyAgain", "seed-agent = 09990000000\nseed-agent = 09990000001\n", {"@"}, true,
         [](const Options& o) { return o.seedAgents == std::vector<std::string>{"09990000000", "09990000001"}; }},
        {"AnOptionAfterTheFileOverridesIt", "turn-seconds = 45\n", {"@", "--turn-seconds", "40"}, true,
         [](const Options& o) { return o.turnSeconds == 40; }},
        {"TheFileOverridesAnOptionBeforeIt", "turn-seconds = 45\n", {"--turn-seconds", "40", "@"}, true,
         [](const Options& o) { return o.turnSeconds == 45; }},
        {"TheServiceDefault", "db = /var/lib/korvane/korvane.db\nlisten = 127.0.0.1:34300\nlisten-tls = 0.0.0.0:34301\n",
         {"@"}, true,
         [](const Options& o) {
             // A listen-tls line sets the TLS host but leaves the tls flag unset, and the plain
             // listener stays on loopback.
             return o.db == "/var/lib/korvane/korvane.db" && IsLoopback(o.host) && !o.tls && o.tlsHost == "0.0.0.0";
         }},
        {"UnknownKey", "db = a.db\nfast = yes\n", {"@"}, false, {}, "2: unknown key: fast"},
        {"BadValue", "\n\n\nturn-seconds = 2\n", {"@"}, false, {}, "4: bad --turn-seconds: 2"},
        {"BadAddress", "listen = localhost:1\n", {"@"}, false, {}, "1: bad --listen address: localhost:1"},
        {"NoEquals", "listen 127.0.0.1:1\n", {"@"}, false, {}, "1: not 'key = value': listen 127.0.0.1:1"},
        {"NoValue", "db =\n", {"@"}, false, {}, "1: no value for db"},
        {"FlagNeitherTrueNorFalse", "tls = yes please\n", {"@"}, false, {}, "1: bad tls: yes please (true or false)"},
        {"TheDashedSpellingIsNoKey", "--db = a.db\n", {"@"}, false, {}, "1: unknown key: --db"},
        {"ConfigInAFile", "config = other.conf\n", {"@"}, false, {}, "1: config cannot be set in a file"},
        {"HelpInAFile", "help = true\n", {"@"}, false, {}, "1: help cannot be set in a file"},
    };
}

class ConfigFileTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFileTest, Applies) {
    const ConfigCase& c = GetParam();
    const std::string config = WriteConfig(c.text);
    std::vector<std::string> args;
    // Each "@" becomes the two arguments "--config" and this test's file. That lets a case place
    // the file before or after other options and check which setting wins.
    for (const std::string& a : c.args) {
        if (a != "@") {
            args.push_back(a);
            continue;
        }
        args.push_back("--config");
        args.push_back(config);
    }
    Options o;
    std::string error;
    ASSERT_EQ(Parse(args, o, error), c.ok) << error;
    if (c.ok) {
        EXPECT_TRUE(c.holds(o));
        return;
    }
    EXPECT_EQ(error, config + ":" + c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileTest, ::testing::ValuesIn(ConfigCases()),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

// The checks across options hold for what a file sets too.
TEST(ConfigFile, ShowCodesFromAFileIsRefusedAwayFromLoopback) {
    // show-codes and an address away from loopback both come from the file. The check across
    // options must still refuse the pair, just as it does for the same pair on the command line.
    const std::string config = WriteConfig("show-codes = true\nlisten = 0.0.0.0:34300\n");
    Options o;
    std::string error;
    EXPECT_FALSE(Parse({"--config", config}, o, error));
    EXPECT_EQ(error.rfind("--show-codes", 0), 0u) << error;
}

TEST(ConfigFile, AFileThatCannotBeReadIsRefused) {
    Options o;
    std::string error;
    // A folder that does not exist makes the open itself fail.
    EXPECT_FALSE(Parse({"--config", "no-such-folder/server.conf"}, o, error));
    EXPECT_EQ(error.rfind("cannot read no-such-folder/server.conf", 0), 0u) << error;
    // A folder opens and reads as nothing; it is no empty file.
    EXPECT_FALSE(Parse({"--config", "."}, o, error));
    // The message carries the system's text for reading a folder, so it is compared in full rather
    // than as a prefix.
    EXPECT_EQ(error, "cannot read .: Is a directory");
}

struct ProcessRun {
    int status = -1;
    std::string out;
};

// The server binary with a shell's redirections; its output and exit status.
ProcessRun RunServer(const std::string& args) {
    ProcessRun r;
    FILE* p = popen((servertest::ServerBinary() + " " + args).c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A bad file stops the server before it opens its database or a port.
TEST(ConfigFile, TheServerDoesNotStartOnABadFile) {
    // The database from an earlier run is removed first, so the check at the end only sees a file
    // this run would have made.
    std::remove("options_test_bad.db");
    const std::string config = WriteConfig("db = options_test_bad.db\nlisten = 127.0.0.1:0\nbot-level = fighter\n");
    const ProcessRun r = RunServer("--config " + config + " 2>&1");
    // Exit status 2 is the one the parser's refusal must give.
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out.rfind("korvane-server: " + config + ":3: bad --bot-level: fighter", 0), 0u) << r.out;
    // Nothing may say the server is listening; the refusal comes before any port is opened.
    EXPECT_EQ(r.out.find("listening"), std::string::npos) << r.out;
    EXPECT_FALSE(std::ifstream("options_test_bad.db").good());
}

// ---- plain text off loopback --------------------------------------------------------------
// 203.0.113.1 (an address for documentation) is on no interface here: the server says
// what it has to say, then cannot bind and exits, so the test opens no port beyond loopback.
TEST(ClearText, APlainListenerOffLoopbackIsToldOnTheConsoleAndInTheLog) {
    std::remove("options_test_clear.db");
    // Standard error goes to /dev/null, so the warning checked here must arrive on standard
    // output.
    const ProcessRun console = RunServer("--db options_test_clear.db --listen 203.0.113.1:0 2>/dev/null");
    EXPECT_NE(console.out.find("korvane-server: warning: --listen 203.0.113.1 is not a loopback address and has no TLS: "
                               "one-time codes and session tokens travel in clear"),
              std::string::npos)
        << console.out;
    // Under systemd the log line is a warning: stderr is the journal's stream (JOURNAL_STREAM names it).
    RunServer("--db options_test_clear.db --listen 203.0.113.1:0 2>options_test_clear.log >/dev/null; "
              ": >options_test_journal.log; JOURNAL_STREAM=$(stat -c %d:%i options_test_journal.log) " +
              servertest::ServerBinary() +
              " --db options_test_clear.db --listen 203.0.113.1:0 2>>options_test_journal.log >/dev/null");
    // The first run above wrote its standard error to this file with no JOURNAL_STREAM set. The
    // second run's file was emptied with ": >", and its device and inode were given through stat
    // -c %d:%i as JOURNAL_STREAM, so the server sees its standard error as the journal's stream.
    const std::string plain = servertest::ReadFile("options_test_clear.log");
    const std::string journal = servertest::ReadFile("options_test_journal.log");
    EXPECT_NE(plain.find("korvane-server: warning: --listen 203.0.113.1 is not a loopback"), std::string::npos) << plain;
    // Off the journal, no line may carry a "<N>" priority prefix.
    EXPECT_EQ(plain.find('<'), std::string::npos) << "no priorities off the journal: " << plain;
    // A warning, and the error that follows it (the address is on no interface) an error.
    EXPECT_EQ(journal.rfind("<4>korvane-server: warning: --listen 203.0.113.1 is not a loopback", 0), 0u) << journal;
    EXPECT_NE(journal.find("\n<3>korvane-server: cannot listen on 203.0.113.1:0"), std::string::npos) << journal;
}

TEST(ClearText, LoopbackAndTlsListenersSayNothingOfIt) {
    // In the first run the plain listener is on loopback and only the TLS listener is away from
    // it. In the second, --tls makes the only listener use TLS. Neither run may warn about clear
    // text.
    for (const char* args : {"--listen 127.0.0.2:0 --listen-tls 203.0.113.1:0", "--tls --listen 203.0.113.1:0"}) {
        // Each run starts without the database left by the previous loop pass.
        std::remove("options_test_quiet.db");
        const ProcessRun r = RunServer(std::string("--db options_test_quiet.db ") + args + " 2>&1");
        EXPECT_EQ(r.out.find("in clear"), std::string::npos) << args << "\n" << r.out;
        // The address cannot be bound here, so each run must end with a nonzero status. This
        // message explains a run that did not.
        EXPECT_NE(r.status, 0) << "203.0.113.1 is on an interface here: " << r.out;
    }
}

}  // namespace
}  // namespace server
