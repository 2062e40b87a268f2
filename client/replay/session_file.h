// The file of one recorded session: created owner-only under a name of the UTC date
// and the table, written a record at a time with one write(2) each on an O_APPEND
// descriptor (a copy into the page cache that never waits for the disk), closed at
// the session's end or at the first failure. Used by the recorder only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/format.h"

namespace replay {

class SessionFile {
public:
    SessionFile() = default;
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;
    ~SessionFile() { Close(); }

    // Creates the session's file in folder (never an existing one: same-second sessions
    // get -2, -3, ...) and writes the file start and header. False (logged) when the file
    // cannot be made or written; nothing is left behind then.
    // serverTag (folder.h's ServerTag), when not empty, goes in the name after a '~'.
    bool Open(const std::string& folder, const SessionHeader& header, const std::string& serverTag = "");

    // Appends one encoded record. A failure (a full disk, the session's size bound) is
    // logged and closes the file: what it holds plays up to there, and a file that never
    // got a frame is removed.
    bool Append(const std::vector<std::uint8_t>& record);

    // Closes the file as it is.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    bool Write(const std::vector<std::uint8_t>& bytes);
    void Fail(const char* why);

    int fd_ = -1;                 // the open file, -1 when none
    std::string path_;            // its path, "" before Open
    std::uint64_t written_ = 0;   // bytes in the file
    bool holdsFrames_ = false;    // a frame record made it into the file
};

}  // namespace replay
