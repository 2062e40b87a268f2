#include "platform/address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr std::size_t kMaxHostName = 253;   // the longest name DNS can carry
constexpr std::size_t kMaxLabel = 63;       // the longest part between dots
constexpr std::string_view kTcpScheme = "tcp://";
constexpr std::string_view kTlsScheme = "tls://";

bool IsIPv4(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool IsIPv6(const std::string& text) {
    in6_addr a{};
    return inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

// Letters, digits, '-' and '_' in labels of 1..63 between single dots.
bool IsHostName(std::string_view name) {
    if (name.empty() || name.size() > kMaxHostName) return false;
    std::size_t label = 0;
    for (const char c : name) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '_') return false;
        if (++label > kMaxLabel) return false;
    }
    // After the loop, label is the length of the last label. "host." ends with label 0 but has
    // size 5, so it passes; "." alone has size 1 and fails.
    return label > 0 || name.size() > 1;   // one trailing dot is the root: "host." is a name
}

bool ParsePort(std::string_view text, std::uint16_t& out) {
    // The length cap stops v from overflowing. "99999" still gets through it and is then refused
    // by the range check, as "0" is.
    if (text.empty() || text.size() > 5) return false;
    unsigned long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned long>(c - '0');
    }
    if (v < 1 || v > 65535) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

bool IsIpLiteral(const std::string& host) { return IsIPv4(host) || IsIPv6(host); }

bool ParseServerAddress(std::string_view text, ServerAddress& out, std::uint16_t defaultPort) {
    // The parse fills a local copy, so out stays untouched on every false return.
    ServerAddress a;
    a.port = defaultPort;
    if (text.substr(0, kTcpScheme.size()) == kTcpScheme) {
        text.remove_prefix(kTcpScheme.size());
    } else if (text.substr(0, kTlsScheme.size()) == kTlsScheme) {
        text.remove_prefix(kTlsScheme.size());
        a.transport = Transport::Tls;
    } else if (text.find("://") != std::string_view::npos) {
        // Text without "://", such as "host:80", falls through to the host parsing.
        return false;   // a transport this client does not speak
    }
    std::string_view host;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        // For "[::1]:80", close is 4, host is "::1" and rest is ":80".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), a.port))) return false;
        a.host = std::string(host);
        if (!IsIPv6(a.host)) return false;
    } else if (const std::size_t colons = static_cast<std::size_t>(std::count(text.begin(), text.end(), ':'));
               colons > 1) {
        // Two colons or more without brackets: a bare IPv6 literal, which has no room for a port.
        a.host = std::string(text);
        // For "::1", the count of colons is 2, so the port stays defaultPort.
        if (!IsIPv6(a.host)) return false;
    } else {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        // Without a colon, substr(0, npos) is the whole text and the port stays default. "host:"
        // fails because ParsePort refuses an empty string.
        if (colon != std::string_view::npos && !ParsePort(text.substr(colon + 1), a.port)) return false;
        if (!IsHostName(host)) return false;
        a.host = std::string(host);
    }
    out = a;
    return true;
}

std::string FormatHostPort(const ServerAddress& address) {
    // Only an IPv6 literal has a colon in its host, so only it gets brackets around it.
    const bool v6 = address.host.find(':') != std::string::npos;
    std::string text = v6 ? "[" + address.host + "]" : address.host;
    return text + ":" + std::to_string(address.port);
}

std::string FormatServerAddress(const ServerAddress& address) {
    const std::string hostPort = FormatHostPort(address);
    return address.transport == Transport::Tls ? std::string(kTlsScheme) + hostPort : hostPort;
}

}  // namespace platform
