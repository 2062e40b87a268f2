/*
 * Resolves a host into TCP socket addresses without repeats, through getaddrinfo or through a
 * function installed with SetLookupFunction. StartLookup copies that function under a mutex and
 * runs it on a detached thread, which hands the result to the call-back. LiteralAddress reads IP
 * literals without any resolver, and DescribeAddress prints either family with its port.
 */
#include "platform/lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_lookupMutex;
LookupFunction g_lookup;   // empty: LookUpNow

// Equal only when both the length and the raw bytes match, so the same IP with another port counts
// as different.
bool SameAddress(const SocketAddress& a, const SocketAddress& b) {
    return a.length == b.length && std::memcmp(&a.storage, &b.storage, a.length) == 0;
}

}  // namespace

// out is written only on success. IPv4 is tried before IPv6, and the port is stored in network
// byte order.
bool LiteralAddress(const std::string& host, std::uint16_t port, SocketAddress& out) {
    SocketAddress a;
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        auto* sin = reinterpret_cast<sockaddr_in*>(&a.storage);
        sin->sin_family = AF_INET;
        sin->sin_port = htons(port);
        sin->sin_addr = v4;
        a.length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        auto* sin6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
        sin6->sin6_family = AF_INET6;
        sin6->sin6_port = htons(port);
        sin6->sin6_addr = v6;
        a.length = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    out = a;
    return true;
}

LookupResult LookUpNow(const std::string& host, std::uint16_t port) {
    LookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // No AI_ADDRCONFIG: a machine with loopback only would then find no address for
    // "localhost"; an address family the machine lacks fails at connect and the next
    // address is tried.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        // EAI_NONAME and EAI_NODATA: the name has no address; the others: no answer.
        result.error = (rc == EAI_NONAME
#ifdef EAI_NODATA
                        || rc == EAI_NODATA
#endif
                        )
                           ? LookupError::NoSuchHost
                           : LookupError::Failed;
        // EAI_SYSTEM means the reason is in errno; otherwise gai_strerror gives the text.
        result.detail = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        return result;
    }
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        // Families other than IPv4 and IPv6 are skipped, and so is any address too big for
        // sockaddr_storage.
        if ((ai->ai_family != AF_INET && ai->ai_family != AF_INET6) || ai->ai_addrlen > sizeof(sockaddr_storage)) {
            continue;
        }
        SocketAddress a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        bool seen = false;
        // Each address is compared with every kept one, so a repeat later in the list is dropped
        // and the first occurrence keeps its place.
        for (const SocketAddress& b : result.addresses) seen = seen || SameAddress(a, b);
        if (!seen) result.addresses.push_back(a);
    }
    freeaddrinfo(list);
    // A successful call that yielded only skipped addresses still reports NoSuchHost.
    if (result.addresses.empty()) {
        result.error = LookupError::NoSuchHost;
        result.detail = "no IPv4 or IPv6 address";
    }
    return result;
}

void StartLookup(const std::string& host, std::uint16_t port, LookupDone done) {
    LookupFunction fn;
    {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        // Copied under the mutex, so a SetLookupFunction made while this lookup runs affects only
        // later lookups.
        fn = g_lookup;
    }
    // Detached: a resolver that takes long must hold up neither the caller nor the
    // shutdown; the thread owns everything it touches.
    std::thread([host, port, fn = std::move(fn), done = std::move(done)] {
        done(fn ? fn(host, port) : LookUpNow(host, port));
    }).detach();
}

// Any other family, an empty address included, gives "?".
std::string DescribeAddress(const SocketAddress& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.Family() == AF_INET) {
        const auto* sin = reinterpret_cast<const sockaddr_in*>(&address.storage);
        inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(sin->sin_port));
    }
    if (address.Family() == AF_INET6) {
        const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
        inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(sin6->sin6_port));
    }
    return "?";
}

void SetLookupFunction(LookupFunction fn) {
    std::lock_guard<std::mutex> lock(g_lookupMutex);
    g_lookup = std::move(fn);
}

}  // namespace platform
