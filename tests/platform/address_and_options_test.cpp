// The IPv4 parse and the command-line options.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>

#include "platform/address.h"
#include "shell/options.h"

namespace {

TEST(AddressTest, LiteralsParseAndAnythingElseIsZero) {
    EXPECT_EQ(platform::ParseIPv4("127.0.0.1"), htonl(0x7F000001));
    EXPECT_EQ(platform::ParseIPv4("10.1.2.3"), htonl(0x0A010203));
    for (const char* bad : {"", "localhost", "1.2.3", "256.1.1.1", "1.2.3.4 ", "::1"}) {
        EXPECT_EQ(platform::ParseIPv4(bad), 0u) << '"' << bad << '"';
    }
    EXPECT_EQ(platform::ParseIPv4(nullptr), 0u);
}

struct Env {
    Env(const char* server, const char* log) {
        server ? setenv("KORVANE_SERVER", server, 1) : unsetenv("KORVANE_SERVER");
        log ? setenv("KORVANE_LOG", log, 1) : unsetenv("KORVANE_LOG");
    }
    ~Env() {
        unsetenv("KORVANE_SERVER");
        unsetenv("KORVANE_LOG");
    }
};

bool Parse(std::vector<std::string> args, shell::Options& out) {
    std::vector<char*> argv;
    static std::string name = "korvane";
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    return shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), out);
}

TEST(OptionsTest, DefaultsWithoutArgumentsOrEnvironment) {
    Env env(nullptr, nullptr);
    shell::Options o;
    ASSERT_TRUE(Parse({}, o));
    EXPECT_EQ(o.serverHost, "127.0.0.1");
    EXPECT_EQ(o.serverPort, 34300);
    EXPECT_EQ(o.logLevel, 2);
    EXPECT_FALSE(o.help);
}

TEST(OptionsTest, CommandLineWinsOverEnvironment) {
    Env env("10.0.0.5:4000", "3");
    shell::Options o;
    ASSERT_TRUE(Parse({"--server", "127.0.0.2:5555", "--log-level", "4"}, o));
    EXPECT_EQ(o.serverHost, "127.0.0.2");
    EXPECT_EQ(o.serverPort, 5555);
    EXPECT_EQ(o.logLevel, 4);

    shell::Options fromEnv;
    ASSERT_TRUE(Parse({}, fromEnv));
    EXPECT_EQ(fromEnv.serverHost, "10.0.0.5");
    EXPECT_EQ(fromEnv.serverPort, 4000);
    EXPECT_EQ(fromEnv.logLevel, 3);
}

TEST(OptionsTest, HostWithoutPortKeepsTheDefaultPort) {
    Env env(nullptr, nullptr);
    shell::Options o;
    ASSERT_TRUE(Parse({"--server", "127.0.0.9"}, o));
    EXPECT_EQ(o.serverHost, "127.0.0.9");
    EXPECT_EQ(o.serverPort, 34300);
}

// Every option in both spellings (--opt value and --opt=value), the ones without a
// value, and what each sets.
TEST(OptionsTest, EveryOptionInBothSpellings) {
    Env env(nullptr, nullptr);
    struct Case {
        std::vector<std::string> args;
        void (*check)(const shell::Options&);
    };
    const Case cases[] = {
        {{"--server", "127.0.0.3:4001"}, [](const shell::Options& o) {
             EXPECT_EQ(o.serverHost, "127.0.0.3");
             EXPECT_EQ(o.serverPort, 4001);
             EXPECT_TRUE(o.serverGiven);
         }},
        {{"--server=127.0.0.3:4001"}, [](const shell::Options& o) {
             EXPECT_EQ(o.serverHost, "127.0.0.3");
             EXPECT_EQ(o.serverPort, 4001);
         }},
        {{"--log-level", "4"}, [](const shell::Options& o) { EXPECT_EQ(o.logLevel, 4); }},
        {{"--log-level=3"}, [](const shell::Options& o) { EXPECT_EQ(o.logLevel, 3); }},
        {{"--data-dir", "/tmp/k d"}, [](const shell::Options& o) { EXPECT_EQ(o.dataDir, "/tmp/k d"); }},
        {{"--data-dir=rel/dir"}, [](const shell::Options& o) { EXPECT_EQ(o.dataDir, "rel/dir"); }},
        {{"--replay", "a b.kvr"}, [](const shell::Options& o) { EXPECT_EQ(o.replayFile, "a b.kvr"); }},
        {{"--replay=r.kvr"}, [](const shell::Options& o) { EXPECT_EQ(o.replayFile, "r.kvr"); }},
        {{"--volume", "35"}, [](const shell::Options& o) { EXPECT_EQ(o.volume, 35); }},
        {{"--volume=0"}, [](const shell::Options& o) { EXPECT_EQ(o.volume, 0); }},
        {{"--fullscreen"}, [](const shell::Options& o) { EXPECT_EQ(o.fullscreen, true); }},
        {{"--windowed"}, [](const shell::Options& o) { EXPECT_EQ(o.fullscreen, false); }},
        {{"--fullscreen", "--windowed"}, [](const shell::Options& o) { EXPECT_EQ(o.fullscreen, false); }},
        {{"--mute"}, [](const shell::Options& o) { EXPECT_EQ(o.mute, true); }},
        {{"--unmute"}, [](const shell::Options& o) { EXPECT_EQ(o.mute, false); }},
        {{"--help"}, [](const shell::Options& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const shell::Options& o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, [](const shell::Options& o) {
             EXPECT_TRUE(o.version);
             EXPECT_FALSE(o.help);
         }},
        {{}, [](const shell::Options& o) {
             EXPECT_FALSE(o.serverGiven);
             EXPECT_TRUE(o.dataDir.empty());
             EXPECT_FALSE(o.fullscreen.has_value());
             EXPECT_FALSE(o.volume.has_value());
             EXPECT_FALSE(o.mute.has_value());
             EXPECT_FALSE(o.version);
         }},
    };
    for (const Case& c : cases) {
        shell::Options o;
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        ASSERT_TRUE(Parse(c.args, o)) << o.error;
        c.check(o);
    }
}

// Bad values, unknown options and missing values are refused with a one-line reason.
TEST(OptionsTest, BadCommandLinesAreRefusedWithAReason) {
    Env env(nullptr, nullptr);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--server", "127.0.0.1:0"}, "bad --server: 127.0.0.1:0"},
        {{"--server=127.0.0.1:70000"}, "bad --server: 127.0.0.1:70000"},
        {{"--server", ":80"}, "bad --server: :80"},
        {{"--server", "1.2.3.4:x"}, "bad --server: 1.2.3.4:x"},
        {{"--log-level", "many"}, "bad --log-level: many"},
        {{"--log-level=100"}, "bad --log-level: 100"},
        {{"--volume", "101"}, "bad --volume: 101"},
        {{"--volume=-1"}, "bad --volume: -1"},
        {{"--data-dir="}, "bad --data-dir: empty"},
        {{"--frobnicate"}, "unknown option: --frobnicate"},
        {{"--frobnicate=3"}, "unknown option: --frobnicate"},
        {{"-x"}, "unknown option: -x"},
        {{"stray"}, "unknown option: stray"},
        {{"--fullscreen=yes"}, "unknown option: --fullscreen"},
        {{"--server"}, "missing value for --server"},
        {{"--log-level"}, "missing value for --log-level"},
        {{"--data-dir"}, "missing value for --data-dir"},
        {{"--volume"}, "missing value for --volume"},
    };
    for (const Case& c : cases) {
        shell::Options o;
        EXPECT_FALSE(Parse(c.args, o)) << c.args[0];
        EXPECT_EQ(o.error, c.error) << c.args[0];
        EXPECT_EQ(o.error.find('\n'), std::string::npos) << "one line";
    }
    // The environment's values are checked too.
    Env badEnv("127.0.0.1:0", "x");
    shell::Options o;
    EXPECT_FALSE(Parse({}, o));
    EXPECT_EQ(o.error, "bad KORVANE_SERVER: 127.0.0.1:0");
}

// A parse after a failed one starts afresh (getopt keeps its place in globals).
TEST(OptionsTest, ParsingTwiceStartsAfresh) {
    Env env(nullptr, nullptr);
    shell::Options first;
    EXPECT_FALSE(Parse({"--log-level", "4", "--frobnicate"}, first));
    shell::Options second;
    ASSERT_TRUE(Parse({"--log-level", "3"}, second)) << second.error;
    EXPECT_EQ(second.logLevel, 3);
}

TEST(OptionsTest, HelpIsRecognised) {
    Env env(nullptr, nullptr);
    shell::Options o;
    ASSERT_TRUE(Parse({"--help"}, o));
    EXPECT_TRUE(o.help);
    for (const char* option : {"--server HOST[:PORT]", "--log-level N", "--data-dir DIR", "--fullscreen", "--volume N",
                               "--mute", "--help", "--version"}) {
        EXPECT_NE(std::string(shell::UsageText()).find(option), std::string::npos) << option;
    }
}

}  // namespace
