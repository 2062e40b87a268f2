/*
 * Turns a peer's address, given as a socket address or as text, into the string its per-source
 * limits are counted under. An IPv4 address is kept as it is, an IPv6 address becomes its /64
 * prefix, and an IPv4-mapped IPv6 address becomes the IPv4 address inside it.
 */
#include "source.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace server {
namespace {

Source OfIpv4(const in_addr& a) {
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// The /64 the address is in; an IPv4-mapped address is its IPv4 address.
Source OfIpv6(const in6_addr& a) {
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
        in_addr v4{};
        // The IPv4 address is the last four of the sixteen bytes (::ffff:a.b.c.d).
        std::memcpy(&v4, a.s6_addr + 12, sizeof v4);
        return OfIpv4(v4);
    }
    in6_addr prefix = a;
    // Zeroing the last eight bytes leaves the prefix: 2001:db8:1:2:aa:bb:cc:dd becomes
    // 2001:db8:1:2::, returned as "2001:db8:1:2::/64".
    std::memset(prefix.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET6, &prefix, text, sizeof text);
    return std::string(text) + "/64";
}

}  // namespace

Source SourceOf(const ::sockaddr* addr) {
    if (addr && addr->sa_family == AF_INET) return OfIpv4(reinterpret_cast<const sockaddr_in*>(addr)->sin_addr);
    if (addr && addr->sa_family == AF_INET6) return OfIpv6(reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr);
    return "?";
}

Source SourceOfText(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return OfIpv4(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return OfIpv6(v6);
    // Text that parses in neither family, such as a host name, comes back unchanged.
    return address;
}

}  // namespace server
