// The game server's address: how it is written, and how its text is read.
//
//   HOST[:PORT]     a host name (cards.example.org, localhost) or an IPv4 literal
//   [IPV6][:PORT]   an IPv6 literal in brackets; a bare one (::1) takes the default port
//
//   tls://ADDRESS   any of the above, the frames inside TLS (our own server's --tls)
//
// The address names its transport: plain TCP is written without a scheme (a written
// "tcp://" is accepted); TLS always with "tls://".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class Transport : std::uint8_t {
    Tcp,   // the frames straight on a TCP connection
    Tls,   // the frames inside TLS on a TCP connection
};

inline constexpr std::uint16_t kDefaultServerPort = 34300;       // the game server's port
inline constexpr const char* kDefaultServerHost = "127.0.0.1";   // the practice server on this machine

struct ServerAddress {
    std::string host = kDefaultServerHost;    // a name or a literal; an IPv6 literal without brackets
    std::uint16_t port = kDefaultServerPort;  // TCP port, 1..65535
    Transport transport = Transport::Tcp;

    bool operator==(const ServerAddress&) const = default;
};

// Reads an address; a missing port is defaultPort. False (out unchanged) when the text
// is no address: empty, a port outside 1..65535, a host with characters no host name
// or literal has, unbalanced brackets, or an unknown scheme.
bool ParseServerAddress(std::string_view text, ServerAddress& out,
                        std::uint16_t defaultPort = kDefaultServerPort);

// The address as ParseServerAddress reads it back: "host:port", "[::1]:port",
// "tls://host:port".
std::string FormatServerAddress(const ServerAddress& address);

// The host and port alone, without the scheme: "host:port", "[::1]:port" (what a
// listener takes, and the key a server's pinned certificate is kept under).
std::string FormatHostPort(const ServerAddress& address);

// Whether host is an IP literal (v4 or v6, without brackets): nothing to look up.
bool IsIpLiteral(const std::string& host);

}  // namespace platform
