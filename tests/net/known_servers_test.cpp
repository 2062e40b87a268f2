// The known_servers file: read line by line (a bad line skipped, the rest kept),
// pinned servers replaced in place, written whole and owner-only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "net/known_servers.h"

namespace {

// Fills every byte with one value, so different fills give fingerprints that compare unequal and
// test values are easy to build.
wire::Fingerprint Fp(std::uint8_t fill) {
    wire::Fingerprint fp;
    fp.fill(fill);
    return fp;
}

// Of the six lines, the comment, the blank, the line with no fingerprint and the one whose
// fingerprint does not parse are skipped; leading spaces, a tab separator, trailing spaces with a
// CR, and a last line with no newline are all still read, in input order.
TEST(KnownServersTest, LinesAreReadSkippingCommentsBlanksAndBadOnes) {
    const std::string a = wire::FormatFingerprint(Fp(0xAA));
    const std::string b = wire::FormatFingerprint(Fp(0x0B));
    const std::string text = "# pinned\n\n"
                             "cards.example.org:34301 " + a + "\n"
                             "  [::1]:4100\t" + b + "  \r\n"
                             "no-fingerprint:1\n"
                             "bad:2 AA:BB\n"
                             "127.0.0.1:34301 " + b;   // no line end at the end
    const std::vector<net::KnownServer> servers = net::ParseKnownServers(text);
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0], (net::KnownServer{"cards.example.org:34301", Fp(0xAA)}));
    EXPECT_EQ(servers[1], (net::KnownServer{"[::1]:4100", Fp(0x0B)}));
    EXPECT_EQ(servers[2], (net::KnownServer{"127.0.0.1:34301", Fp(0x0B)}));
    // Formatting the parsed list and parsing it again must give back the same entries in the same
    // order.
    EXPECT_EQ(net::ParseKnownServers(net::FormatKnownServers(servers)), servers) << "written as read";
}

TEST(KnownServersTest, PinningAddsOrReplacesOneLineOwnerOnly) {
    // The path is relative to the working directory; removing it first means the test starts with
    // no file, and a failed remove when none exists is harmless.
    const std::string path = "pins/known_servers";   // its folder is made too
    std::remove(path.c_str());
    EXPECT_FALSE(net::PinnedFingerprint(path, "a:1").has_value()) << "no file: nothing pinned";
    std::string error;
    ASSERT_TRUE(net::PinServer(path, "a:1", Fp(1), error)) << error;
    ASSERT_TRUE(net::PinServer(path, "b:2", Fp(2), error)) << error;
    // Pinning a:1 again replaces its fingerprint instead of adding a line, which is why the file
    // still holds two entries below.
    ASSERT_TRUE(net::PinServer(path, "a:1", Fp(3), error)) << error;
    EXPECT_EQ(net::PinnedFingerprint(path, "a:1"), Fp(3));
    EXPECT_EQ(net::PinnedFingerprint(path, "b:2"), Fp(2));
    EXPECT_FALSE(net::PinnedFingerprint(path, "a:2").has_value()) << "another port is another server";
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(net::ParseKnownServers(text).size(), 2u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
