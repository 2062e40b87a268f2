// The folder of recorded sessions: what is in it, and the deletions that keep it
// within its bounds or that the player asks for. Used by the recorder and the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// One replay file of the folder.
struct FolderEntry {
    std::string path;            // folder + "/" + name
    std::uint64_t size = 0;      // bytes
    std::int64_t mtime = 0;      // last change, Unix seconds
};

// The regular files of folder whose names end in kReplaySuffix, newest first (names
// begin with the UTC date and time). Empty when the folder does not exist.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// Deletes one session's file; false (logged) when it could not be deleted.
bool DeleteSession(const std::string& path);

// Which server a session came from, as its file name carries it: a short hash of
// the server's address after a '~' ("20250101-120000-Club~1a2b3c4d.kvr"); "" for a
// file named without one (recorded before names carried it).
std::string ServerTag(const std::string& serverAddress);
std::string ServerTagOfFile(const std::string& path);

}  // namespace replay
