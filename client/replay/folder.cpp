#include "replay/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

bool DeleteSession(const std::string& path) {
    if (unlink(path.c_str()) == 0) return true;
    platform::Log(platform::kLogError, "replay: cannot delete %s (%s)", path.c_str(), std::strerror(errno));
    return false;
}

void PruneFolder(const std::string& folder, std::size_t keep, std::uint64_t maxBytes, const std::string& spare) {
    std::size_t kept = 0;
    std::uint64_t bytes = 0;
    for (const FolderEntry& e : ListFolder(folder)) {
        if (e.path == spare) {
            ++kept;
            continue;
        }
        if (kept < keep && bytes + e.size <= maxBytes) {
            ++kept;
            bytes += e.size;
            continue;
        }
        DeleteSession(e.path);
    }
}

}  // namespace replay
