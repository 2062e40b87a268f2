// The written form of a certificate's fingerprint, which the server prints and the
// client shows and keeps: the form OpenSSL's own tool prints, read back exactly.
#include <gtest/gtest.h>

#include "wire/fingerprint.h"

namespace {

TEST(FingerprintTest, WrittenAsColonSeparatedUpperCaseBytesAndReadBack) {
    wire::Fingerprint fp{};
    for (std::size_t i = 0; i < fp.size(); ++i) fp[i] = static_cast<std::uint8_t>(i * 37 + 5);
    const std::string text = wire::FormatFingerprint(fp);
    EXPECT_EQ(text.size(), wire::kFingerprintTextLength);
    EXPECT_EQ(text.substr(0, 12), "05:2A:4F:74:");
    EXPECT_EQ(wire::ParseFingerprint(text), fp);
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(wire::ParseFingerprint(lower), fp) << "either case is read";
}

TEST(FingerprintTest, AnythingElseIsNoFingerprint) {
    const std::string good = wire::FormatFingerprint(wire::Fingerprint{});
    std::string noColon = good;
    noColon[2] = '-';
    std::string notHex = good;
    notHex[0] = 'G';
    for (const std::string& bad : {std::string(), good.substr(1), good + ":00", good + " ", noColon, notHex,
                                   std::string(wire::kFingerprintTextLength, '0')}) {
        EXPECT_FALSE(wire::ParseFingerprint(bad).has_value()) << '"' << bad << '"';
    }
}

}  // namespace
