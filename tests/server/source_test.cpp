// Which source an address counts as: an IPv6 /64 is one, whatever its host part.
#include <gtest/gtest.h>

#include "source.h"

namespace {

TEST(Source, AnIpv6SlashSixtyFourIsOneSourceAndIpv4AddressesAreEachTheirOwn) {
    struct Case {
        const char* address;
        const char* source;
    };
    const Case cases[] = {
        {"127.0.0.2", "127.0.0.2"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:eeee:dddd:cccc", "2001:db8:1:2::/64"},   // another host of the same /64
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},                    // the next /64 is another source
        {"::1", "::/64"},
        {"::ffff:192.0.2.7", "192.0.2.7"},                           // IPv4-mapped: the IPv4 address
        {"not an address", "not an address"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::SourceOfText(c.address), c.source) << c.address;
}

}  // namespace
