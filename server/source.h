// Where a connection comes from: the peer's address, as text ("127.0.0.2"). Every
// limit a crowd could fill (connections, code requests, pending codes, wrong codes,
// log lines) keeps a share per source, so one address cannot deny the others.
#pragma once

#include <string>

struct sockaddr;

namespace server {

using Source = std::string;

// The address of an accepted peer (IPv4 or IPv6); "?" for anything else.
Source SourceOf(const ::sockaddr* addr);

}  // namespace server
