// Turning the server's host into socket addresses without blocking the caller.
//
// A literal (127.0.0.1, ::1) is read at once. A name goes to the system's resolver
// (getaddrinfo: /etc/hosts, DNS, whatever the machine is set up with) on a thread of
// its own, which may take seconds; the result comes back through a call-back on that
// thread. A lookup cannot be stopped, only ignored: whoever waits for it drops its
// interest and the thread ends on its own.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct SocketAddress {
    sockaddr_storage storage{};   // sockaddr_in or sockaddr_in6
    socklen_t length = 0;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    int Family() const { return storage.ss_family; }
};

// Why a lookup found nothing: the name does not exist, or the resolver could not
// answer (no network, a DNS server that does not reply).
enum class LookupError : std::uint8_t { None, NoSuchHost, Failed };

struct LookupResult {
    std::vector<SocketAddress> addresses;   // in the resolver's order, without repeats
    LookupError error = LookupError::None;
    std::string detail;                     // the resolver's own words when it failed
};

// The socket address of an IP literal; false when host is none.
bool LiteralAddress(const std::string& host, std::uint16_t port, SocketAddress& out);

// Looks host up for TCP on port, on the calling thread (what the lookup thread runs).
LookupResult LookUpNow(const std::string& host, std::uint16_t port);

// Starts a lookup on a thread of its own; done runs on that thread, once.
using LookupDone = std::function<void(LookupResult)>;
void StartLookup(const std::string& host, std::uint16_t port, LookupDone done);

// "127.0.0.1:34300" or "[::1]:34300".
std::string DescribeAddress(const SocketAddress& address);

// What the lookup thread runs instead of LookUpNow (tests: a name that fails or
// yields chosen loopback addresses without asking any resolver); nullptr puts the
// real one back.
using LookupFunction = std::function<LookupResult(const std::string& host, std::uint16_t port)>;
void SetLookupFunction(LookupFunction fn);

}  // namespace platform
