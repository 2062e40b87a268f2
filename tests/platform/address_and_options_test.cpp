// The IPv4 parse and the command-line options.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/address.h"
#include "shell/options.h"

namespace {

// The text parses to host, port and transport, is written as formatted (and as
// hostPort without the scheme, when given), and what is written reads back the same.
void ExpectAddress(const char* text, const char* host, std::uint16_t port, platform::Transport transport,
                   const char* formatted, const char* hostPort = nullptr) {
    // The parse has to succeed before the field checks mean anything. An ASSERT in a void helper
    // returns only from ExpectAddress, so the calling loop still goes on to its next case.
    platform::ServerAddress a;
    ASSERT_TRUE(platform::ParseServerAddress(text, a)) << text;
    EXPECT_EQ(a.host, host) << text;
    EXPECT_EQ(a.port, port) << text;
    EXPECT_EQ(a.transport, transport) << text;
    // The written form always carries a port, even when the text had none, and puts IPv6 hosts in
    // brackets: "::1" is written as "[::1]:34300".
    EXPECT_EQ(platform::FormatServerAddress(a), formatted) << text;
    if (hostPort) {
        EXPECT_EQ(platform::FormatHostPort(a), hostPort) << text;
    }
    // The round trip needs ServerAddress's == to compare host, port and transport. For example,
    // "[::1]:34300" must parse back to host "::1", port 34300, Tcp.
    platform::ServerAddress back;
    ASSERT_TRUE(platform::ParseServerAddress(platform::FormatServerAddress(a), back)) << text;
    EXPECT_EQ(back, a) << text;
}

// What --server, KORVANE_SERVER and the settings file take: names, IPv4 literals and
// bracketed IPv6 literals, each with or without a port.
TEST(AddressTest, NamesAndLiteralsOfBothFamiliesParse) {
    // Hosts are expected without brackets, and the port is 34300 wherever the text gave none.
    struct Case {
        const char* text;
        const char* host;
        std::uint16_t port;
        const char* formatted;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", 34300, "127.0.0.1:34300"},
        {"10.1.2.3:4000", "10.1.2.3", 4000, "10.1.2.3:4000"},
        {"localhost", "localhost", 34300, "localhost:34300"},
        {"cards.example.org:34300", "cards.example.org", 34300, "cards.example.org:34300"},
        {"my-pc_2.local:1", "my-pc_2.local", 1, "my-pc_2.local:1"},
        {"abc", "abc", 34300, "abc:34300"},
        {"[::1]:34300", "::1", 34300, "[::1]:34300"},
        {"[::1]", "::1", 34300, "[::1]:34300"},
        {"[2001:db8::7]:65535", "2001:db8::7", 65535, "[2001:db8::7]:65535"},
        {"::1", "::1", 34300, "[::1]:34300"},
        {"tcp://localhost:4100", "localhost", 4100, "localhost:4100"},
    };
    for (const Case& c : cases) ExpectAddress(c.text, c.host, c.port, platform::Transport::Tcp, c.formatted);
}

// "tls://" before any of them: the same host and port, inside TLS; written back with
// the scheme (the settings file and the panel keep it), and the listener's form
// without it.
TEST(AddressTest, TlsAddressesKeepTheirSchemeWrittenAndRead) {
    struct Case {
        const char* text;
        const char* host;
        std::uint16_t port;
        const char* formatted;
        const char* hostPort;
    };
    const Case cases[] = {
        {"tls://cards.example.org", "cards.example.org", 34300, "tls://cards.example.org:34300",
         "cards.example.org:34300"},
        {"tls://127.0.0.1:34301", "127.0.0.1", 34301, "tls://127.0.0.1:34301", "127.0.0.1:34301"},
        {"tls://[::1]:4100", "::1", 4100, "tls://[::1]:4100", "[::1]:4100"},
        {"tls://::1", "::1", 34300, "tls://[::1]:34300", "[::1]:34300"},
    };
    for (const Case& c : cases) {
        ExpectAddress(c.text, c.host, c.port, platform::Transport::Tls, c.formatted, c.hostPort);
    }
    // The same host and port in plain TCP is another address.
    platform::ServerAddress plain, tls;
    ASSERT_TRUE(platform::ParseServerAddress("127.0.0.1:34301", plain));
    ASSERT_TRUE(platform::ParseServerAddress("tls://127.0.0.1:34301", tls));
    // This holds only because equality compares the transport as well as host and port.
    EXPECT_NE(plain, tls);
}

TEST(AddressTest, TextThatIsNoAddressIsRefusedAndLeavesTheAddressAlone) {
    for (const char* bad : {"", ":80", "127.0.0.1:0", "127.0.0.1:70000", "host:", "host:x", "1.2.3.4:80:1",
                            "[::1", "::1]", "[::1]x", "[::1]:", "[localhost]:80", "[1.2.3.4]:80", "::g",
                            "a b", "a..b", ".a", "host/x", "tls://", "tls://:80", "tls://a b", "tcp://tls://x",
                            "TLS://x", "http://x:80", "a@b"}) {
        platform::ServerAddress a;
        // Seeding the output shows that a refused text writes nothing into it, so a caller keeps
        // its previous address.
        a.host = "kept";
        a.port = 7;
        EXPECT_FALSE(platform::ParseServerAddress(bad, a)) << '"' << bad << '"';
        EXPECT_EQ(a.host, "kept") << bad;
        EXPECT_EQ(a.port, 7) << bad;
    }
    platform::ServerAddress a;
    // The DNS limits apply here: at most 253 characters in a name and 63 in a label. So 254
    // characters and a 64-character label fail, while 63 characters plus ".org" passes.
    EXPECT_FALSE(platform::ParseServerAddress(std::string(254, 'a'), a)) << "longer than a name can be";
    EXPECT_FALSE(platform::ParseServerAddress(std::string(64, 'a') + ".org", a)) << "a label of 64";
    EXPECT_TRUE(platform::ParseServerAddress(std::string(63, 'a') + ".org", a));
}

// Env sets or clears both variables for one test's scope, where a null argument clears the
// variable. The destructor clears both whatever they held before, so one test's values cannot
// reach the next test in the same process.
struct Env {
    Env(const char* server, const char* log) {
        // A third argument of 1 makes setenv overwrite a value that is already set.
        server ? setenv("KORVANE_SERVER", server, 1) : unsetenv("KORVANE_SERVER");
        log ? setenv("KORVANE_LOG", log, 1) : unsetenv("KORVANE_LOG");
    }
    ~Env() {
        unsetenv("KORVANE_SERVER");
        unsetenv("KORVANE_LOG");
    }
};

// ParseOptions gets argv with the program name first. The args vector is taken by value, so data()
// gives writable char pointers into copies that live until the call returns; name is static for
// the same reason.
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
    EXPECT_EQ(o.server.host, "127.0.0.1");
    EXPECT_EQ(o.server.port, 34300);
    EXPECT_EQ(o.logLevel, 2);
    EXPECT_FALSE(o.help);
}

TEST(OptionsTest, CommandLineWinsOverEnvironment) {
    Env env("10.0.0.5:4000", "3");
    shell::Options o;
    ASSERT_TRUE(Parse({"--server", "127.0.0.2:5555", "--log-level", "4"}, o));
    EXPECT_EQ(o.server.host, "127.0.0.2");
    EXPECT_EQ(o.server.port, 5555);
    EXPECT_EQ(o.logLevel, 4);

    // This is a second parse under the same environment, now with no arguments. It shows that the
    // environment's values apply when the command line is silent.
    shell::Options fromEnv;
    ASSERT_TRUE(Parse({}, fromEnv));
    EXPECT_EQ(fromEnv.server.host, "10.0.0.5");
    EXPECT_EQ(fromEnv.server.port, 4000);
    EXPECT_EQ(fromEnv.logLevel, 3);
}

TEST(OptionsTest, HostWithoutPortKeepsTheDefaultPort) {
    Env env(nullptr, nullptr);
    shell::Options o;
    // A --server value without a port falls back to 34300.
    ASSERT_TRUE(Parse({"--server", "127.0.0.9"}, o));
    EXPECT_EQ(o.server.host, "127.0.0.9");
    EXPECT_EQ(o.server.port, 34300);
}

// Every option in both spellings (--opt value and --opt=value), the ones without a
// value, and what each sets.
TEST(OptionsTest, EveryOptionInBothSpellings) {
    Env env(nullptr, nullptr);
    struct Case {
        std::vector<std::string> args;
        // Each lambda below captures nothing, so it converts to this plain function pointer.
        void (*check)(const shell::Options&);
    };
    const Case cases[] = {
        {{"--server", "127.0.0.3:4001"}, [](const shell::Options& o) {
             EXPECT_EQ(o.server.host, "127.0.0.3");
             EXPECT_EQ(o.server.port, 4001);
             // serverGiven records that --server appeared at all, which the empty case below shows
             // stays false.
             EXPECT_TRUE(o.serverGiven);
         }},
        {{"--server=127.0.0.3:4001"}, [](const shell::Options& o) {
             EXPECT_EQ(o.server.host, "127.0.0.3");
             EXPECT_EQ(o.server.port, 4001);
         }},
        {{"--server", "localhost:4002"}, [](const shell::Options& o) {
             EXPECT_EQ(o.server.host, "localhost");
             EXPECT_EQ(o.server.port, 4002);
         }},
        {{"--server=[::1]:4003"}, [](const shell::Options& o) {
             EXPECT_EQ(o.server.host, "::1");
             EXPECT_EQ(o.server.port, 4003);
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
             // --version does not imply --help.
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
        // Each failure raised inside check is labelled with the argument list that caused it.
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
        {{"--server", "a b"}, "bad --server: a b"},
        {{"--server", "[::1"}, "bad --server: [::1"},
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
        // c.args[0] is safe here because every row has at least one argument.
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
    // This parse fails after reading "--log-level 4". If getopt's position stayed where this parse
    // stopped, the next parse would skip or misread its arguments.
    EXPECT_FALSE(Parse({"--log-level", "4", "--frobnicate"}, first));
    shell::Options second;
    // second is a fresh Options, so a level of 3 can only have come from this parse.
    ASSERT_TRUE(Parse({"--log-level", "3"}, second)) << second.error;
    EXPECT_EQ(second.logLevel, 3);
}

// --tls-ca names a file the client can read; what it holds is checked when a TLS
// server is met (the connecting screen says what is wrong with it).
TEST(OptionsTest, TlsCaTakesAReadableFile) {
    Env env(nullptr, nullptr);
    {
        // The file holds only a header line, which is enough because only readability is checked
        // at parse time. The inner block closes the stream so the file is written before the
        // parse.
        std::ofstream ca("ca.pem");
        ca << "-----BEGIN CERTIFICATE-----\n";
    }
    shell::Options o;
    ASSERT_TRUE(Parse({"--server", "tls://cards.example.org", "--tls-ca", "ca.pem"}, o)) << o.error;
    EXPECT_EQ(o.tlsCaFile, "ca.pem");
    EXPECT_EQ(o.server.transport, platform::Transport::Tls);
    shell::Options missing;
    EXPECT_FALSE(Parse({"--tls-ca", "no-such-ca.pem"}, missing));
    // An unreadable file is reported with its name as given.
    EXPECT_EQ(missing.error, "bad --tls-ca: cannot read no-such-ca.pem");
}

TEST(OptionsTest, HelpIsRecognised) {
    Env env(nullptr, nullptr);
    shell::Options o;
    ASSERT_TRUE(Parse({"--help"}, o));
    EXPECT_TRUE(o.help);
}

// --help and the manual page list every option the client takes (the manual page
// once lacked --replay).
TEST(OptionsTest, HelpAndTheManualPageListEveryOption) {
    // The build must define KORVANE_SOURCE_DIR. The page is read whole, and the extra parentheses
    // around the first iterator keep the declaration from being parsed as a function.
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/packaging/korvane.6");
    ASSERT_TRUE(in) << "no manual page";
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string usage = shell::UsageText();
    // The names come without dashes, since "--" is added to each name below.
    const std::vector<std::string> names = shell::OptionNames();
    for (const std::string& name : names) {
        EXPECT_NE(usage.find("--" + name), std::string::npos) << "--help lacks --" << name;
        // Roff writes a dash as "\-".
        std::string roff;
        // For example, "--replay" becomes "\-\-replay".
        for (const char c : "--" + name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(roff), std::string::npos) << "the manual page lacks --" << name;
    }
}

// The address nothing else chose: the practice room's, whose port tests move.
TEST(OptionsTest, ThePracticePortMovesTheDefaultAddressOnly) {
    Env env(nullptr, nullptr);
    // Env does not touch this variable, so it is set here by hand and unset at the end.
    setenv("KORVANE_PRACTICE_PORT", "40123", 1);
    shell::Options o;
    ASSERT_TRUE(Parse({}, o));
    EXPECT_EQ(o.server.host, "127.0.0.1");
    EXPECT_EQ(o.server.port, 40123);
    // DefaultServer reads the variable when called, as the change at 328 takes effect at once.
    EXPECT_EQ(shell::DefaultServer().port, 40123);
    shell::Options given;
    ASSERT_TRUE(Parse({"--server", "127.0.0.1"}, given));
    // An address written without a port takes 34300, not the practice port.
    EXPECT_EQ(given.server.port, 34300) << "a written address keeps the game's port";
    setenv("KORVANE_PRACTICE_PORT", "0", 1);
    // "0" is no valid port, so the default falls back to 34300.
    EXPECT_EQ(shell::DefaultServer().port, 34300) << "a bad value is ignored";
    unsetenv("KORVANE_PRACTICE_PORT");
}

}  // namespace
