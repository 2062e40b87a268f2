// The server's TLS identity: made at the first start beside the database, owner-only,
// and the same at every later start (its fingerprint is what clients pin); given
// files are used as they are, and a key that is not the certificate's is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "test_tls.h"
#include "tls.h"

namespace {

// Yields only the nine permission bits of the file's mode, or 0 when stat fails, so a missing file
// fails a 0600 check instead of passing it.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

TEST(TlsIdentityTest, MadeOnceBesideTheDatabaseOwnerOnlyAndKeptAcrossStarts) {
    std::filesystem::create_directories("data");
    const server::TlsFiles beside = server::IdentityBeside("data/korvane.db");
    EXPECT_EQ(beside.key, "data/korvane.tls-key.pem");
    EXPECT_EQ(beside.cert, "data/korvane.tls-cert.pem");
    // Both files are removed first so the first Open has to make them; a pair left from an earlier
    // run would make MadeNow false and tie the fingerprint to that run.
    std::filesystem::remove(beside.key);
    std::filesystem::remove(beside.cert);

    server::Tls first;
    std::string error;
    ASSERT_TRUE(first.Open({}, "data/korvane.db", error)) << error;
    EXPECT_TRUE(first.MadeNow());
    // 0600 is read and write for the owner only; the certificate is held to the same mode as the
    // key.
    EXPECT_EQ(Mode(beside.key), 0600u);
    EXPECT_EQ(Mode(beside.cert), 0600u);

    server::Tls second;
    // Same database path, so the files made by the first Open are found and loaded, and nothing is
    // made again.
    ASSERT_TRUE(second.Open({}, "data/korvane.db", error)) << error;
    EXPECT_FALSE(second.MadeNow());
    EXPECT_EQ(second.Fingerprint(), first.Fingerprint()) << "a restart keeps the pinned fingerprint";

    // Another database, another identity.
    server::Tls other;
    // The files are named after the database, so another database gets its own pair and
    // fingerprint.
    ASSERT_TRUE(other.Open({}, "data/other.db", error)) << error;
    EXPECT_NE(other.Fingerprint(), first.Fingerprint());
}

TEST(TlsIdentityTest, GivenFilesAreUsedAndAKeyOfAnotherCertificateIsRefused) {
    const testsupport::TlsIdentity a = testsupport::MakeSelfSigned("a");
    const testsupport::TlsIdentity b = testsupport::MakeSelfSigned("b");
    ASSERT_TRUE(testsupport::WriteTextFile("a.crt", a.certPem));
    ASSERT_TRUE(testsupport::WriteTextFile("a.key", a.keyPem));
    ASSERT_TRUE(testsupport::WriteTextFile("b.key", b.keyPem));
    std::string error;
    server::Tls given;
    // Given files take precedence: the database path only says where files would be made, and the
    // check after this one shows none were.
    ASSERT_TRUE(given.Open({"a.crt", "a.key"}, "korvane.db", error)) << error;
    EXPECT_EQ(given.Fingerprint(), a.fingerprint) << "the fingerprint clients compute";
    EXPECT_FALSE(given.MadeNow());
    EXPECT_FALSE(std::filesystem::exists("korvane.tls-key.pem")) << "nothing made beside the database";

    server::Tls mismatched;
    // The error is expected to name the key file and to say mismatch.
    EXPECT_FALSE(mismatched.Open({"a.crt", "b.key"}, "korvane.db", error));
    EXPECT_NE(error.find("b.key"), std::string::npos) << error;
    EXPECT_NE(error.find("mismatch"), std::string::npos) << error;
    server::Tls missing;
    // The error string is reused, and a missing certificate must replace it with a message that
    // names that file.
    EXPECT_FALSE(missing.Open({"none.crt", "a.key"}, "korvane.db", error));
    EXPECT_NE(error.find("none.crt"), std::string::npos) << error;
}

}  // namespace
