// Where a connection comes from: the peer's address, as text ("127.0.0.2"). Every
// limit a crowd could fill (connections, code requests, pending codes, wrong codes,
// log lines) keeps a share per source, so one address cannot deny the others.
//
// An IPv6 peer is one source per /64 ("2001:db8:1:2::/64"): one host or one LAN is
// handed a whole /64, so counting its single addresses would give it as many
// shares as it likes. An IPv4-mapped IPv6 address is its IPv4 address.
#pragma once

#include <string>

struct sockaddr;

namespace server {

using Source = std::string;

// The address of an accepted peer (IPv4 or IPv6); "?" for anything else.
Source SourceOf(const ::sockaddr* addr);
// The source an address given as text belongs to (what SourceOf makes of it); text
// that is no address stays as it is.
Source SourceOfText(const std::string& address);

}  // namespace server
