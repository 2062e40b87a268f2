/*
 * Reads, writes and looks up the pinned-server list. ParseKnownServers turns text into address and
 * fingerprint pairs, and FormatKnownServers turns them back into text under a fixed header.
 * PinnedFingerprint and PinServer read the whole file on each call, and PinServer writes it back
 * whole.
 */
#include "net/known_servers.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/paths.h"
#include "files/atomic_file.h"
#include "platform/log.h"

namespace net {
namespace {

constexpr const char* kHeader =
    "# Servers this client has seen over TLS: the address, then the SHA-256 fingerprint of the\n"
    "# certificate it showed when it was first trusted. A server that shows another one is refused;\n"
    "# remove its line only once the server's operator has said the new fingerprint is theirs.\n";

// Strips spaces and tabs from both ends, and a trailing carriage return, so files with CRLF line
// ends parse.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<KnownServer> ParseKnownServers(std::string_view text) {
    std::vector<KnownServer> servers;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // A last line with no newline ends the loop by consuming the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so the logged number is the line's place in the
        // file.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        // The address is everything before the first space or tab; a line with neither has no
        // fingerprint and is skipped.
        const std::size_t gap = line.find_first_of(" \t");
        const std::optional<wire::Fingerprint> fp =
            gap == std::string_view::npos ? std::nullopt : wire::ParseFingerprint(Trim(line.substr(gap)));
        if (!fp) {
            platform::Log(platform::kLogError, "%s: line %d is no address and fingerprint; skipped",
                          kKnownServersFileName, number);
            continue;
        }
        // Duplicate addresses are all kept; PinnedFingerprint returns the first of them.
        servers.push_back(KnownServer{std::string(line.substr(0, gap)), *fp});
    }
    return servers;
}

std::string FormatKnownServers(const std::vector<KnownServer>& servers) {
    std::string text = kHeader;
    for (const KnownServer& s : servers) text += s.address + " " + wire::FormatFingerprint(s.fingerprint) + "\n";
    return text;
}

std::string KnownServersPath() { return files::DataPath(kKnownServersFileName); }

namespace {

std::vector<KnownServer> ReadKnownServers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty list.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseKnownServers(text.str());
}

}  // namespace

std::optional<wire::Fingerprint> PinnedFingerprint(const std::string& path, const std::string& address) {
    for (const KnownServer& s : ReadKnownServers(path)) {
        if (s.address == address) return s.fingerprint;
    }
    return std::nullopt;
}

bool PinServer(const std::string& path, const std::string& address, const wire::Fingerprint& fingerprint,
               std::string& error) {
    // Every line with the address gets the new fingerprint. Comments and unreadable lines are not
    // kept, since only the header and the parsed entries are written back.
    std::vector<KnownServer> servers = ReadKnownServers(path);
    bool replaced = false;
    for (KnownServer& s : servers) {
        if (s.address != address) continue;
        s.fingerprint = fingerprint;
        replaced = true;
    }
    if (!replaced) servers.push_back(KnownServer{address, fingerprint});
    if (!files::EnsureDir(std::filesystem::path(path).parent_path().string(), error)) return false;
    const std::string text = FormatKnownServers(servers);
    return files::ReplaceFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace net
