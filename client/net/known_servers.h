// The servers this client has pinned: the known_servers file in the data folder,
// one line per server, its address and the SHA-256 fingerprint of the certificate
// it showed when the player first trusted it:
//
//   # comment
//   cards.example.org:34301 3F:A2:...:9C
//   [::1]:34301 07:11:...:E0
//
// The address is the host as the player wrote it and the port, without the scheme
// (platform::FormatHostPort). The file is owner-only and replaced whole (a temporary
// file renamed over it), like the token. A line that cannot be read is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/fingerprint.h"

namespace net {

inline constexpr const char* kKnownServersFileName = "known_servers";

struct KnownServer {
    std::string address;
    wire::Fingerprint fingerprint{};

    bool operator==(const KnownServer&) const = default;
};

std::vector<KnownServer> ParseKnownServers(std::string_view text);
std::string FormatKnownServers(const std::vector<KnownServer>& servers);

// The data folder's file (files::DataPath).
std::string KnownServersPath();

// The fingerprint pinned for address in the file at path; nullopt when none is (or
// the file does not exist).
std::optional<wire::Fingerprint> PinnedFingerprint(const std::string& path, const std::string& address);

// Pins fingerprint for address in the file at path (replacing the line of an
// address already there); false with error set when the file cannot be written.
bool PinServer(const std::string& path, const std::string& address, const wire::Fingerprint& fingerprint,
               std::string& error);

}  // namespace net
