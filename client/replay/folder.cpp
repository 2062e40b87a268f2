#include "replay/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "files/paths.h"
#include "platform/log.h"
#include "replay/recorder.h"

namespace replay {

std::string ReplaysFolder() {
    // Beside the token: the working folder from a build tree, the data folder when installed.
    return files::DataPath("replays");
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return entries;
    const std::size_t suffix = std::strlen(kReplaySuffix);
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kReplaySuffix) != 0) continue;
        struct stat st {};
        const std::string path = folder + "/" + name;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({path, static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.path > b.path; });
    return entries;
}

std::string ServerTag(const std::string& serverAddress) {
    if (serverAddress.empty()) return "";
    std::uint32_t hash = 2166136261u;   // FNV-1a: names the server, nothing more
    for (const char ch : serverAddress) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", hash);
    return tag;
}

std::string ServerTagOfFile(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t tilde = name.find_last_of('~');
    if (tilde == std::string::npos) return "";
    std::string tag = name.substr(tilde + 1, 8);
    return tag.size() == 8 ? tag : "";
}

bool DeleteSession(const std::string& path) {
    if (unlink(path.c_str()) == 0) return true;
    platform::Log(platform::kLogError, "replay: cannot delete %s (%s)", path.c_str(), std::strerror(errno));
    return false;
}

// Two passes. Each server's sessions keep at most half the sessions and half the
// bytes (newest first): one server, a hostile one too, never fills the folder.
// Then, while the folder is over its bounds, the server holding the most bytes
// loses its oldest session: one server's sessions never push out another's while
// it holds more. Files without a server tag (older names) share only the second
// pass, as one group. The spared file (the session being recorded) counts towards
// the sessions, not the bytes (room for it is what maxBytes leaves).
void PruneFolder(const std::string& folder, std::size_t keep, std::uint64_t maxBytes, const std::string& spare) {
    struct Group {
        std::vector<FolderEntry> files;   // newest first, the spared one left out
        std::size_t sessions = 0;
        std::uint64_t bytes = 0;
    };
    std::map<std::string, Group> groups;
    std::size_t sessions = 0;
    std::uint64_t bytes = 0;
    for (const FolderEntry& e : ListFolder(folder)) {
        if (e.path == spare) {
            ++sessions;
            continue;
        }
        const std::string tag = ServerTagOfFile(e.path);
        Group& g = groups[tag];
        if (!tag.empty() && (g.sessions + 1 > keep / 2 || g.bytes + e.size > maxBytes / 2)) {
            DeleteSession(e.path);
            continue;
        }
        g.files.push_back(e);
        ++g.sessions;
        g.bytes += e.size;
        ++sessions;
        bytes += e.size;
    }
    while (sessions > keep || bytes > maxBytes) {
        Group* most = nullptr;
        for (auto& [tag, g] : groups)
            if (!g.files.empty() && (!most || g.bytes > most->bytes)) most = &g;
        if (!most) break;
        const FolderEntry oldest = most->files.back();
        most->files.pop_back();
        --most->sessions;
        most->bytes -= oldest.size;
        --sessions;
        bytes -= oldest.size;
        DeleteSession(oldest.path);
    }
}

}  // namespace replay
