/*
 * Creates and writes the file of one recorded session. Open picks a free name and writes the file
 * start and header. Append enforces the per-session size bound and notes when a frame record has
 * gone in. Write loops over partial writes and hands any failure to Fail, which closes the file
 * and deletes it if no frame reached it. written_ counts every byte, header included, so the bound
 * covers the whole file.
 */
#include "replay/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/log.h"
#include "replay/recorder.h"

namespace replay {
namespace {

constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;   // 0600
constexpr int kMaxNameTries = 100;                      // same-second sessions get -2, -3, ...
constexpr std::size_t kMaxNameTable = 24;               // characters of the table's name in the file name

// Keeps ASCII letters and digits, turns every other byte into '_', and stops at kMaxNameTable
// characters: "Blitz 3/5" gives "Blitz_3_5". Empty input gives "table".
std::string SafeName(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        out.push_back(plain ? ch : '_');
        if (out.size() == kMaxNameTable) break;
    }
    return out.empty() ? "table" : out;
}

}  // namespace

bool SessionFile::Open(const std::string& folder, const SessionHeader& header, const std::string& serverTag) {
    Close();
    const std::time_t t = static_cast<std::time_t>(header.startedAt);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base =
        folder + "/" + stamp + "-" + SafeName(header.tableType) + (serverTag.empty() ? "" : "~" + serverTag);
    // Tries base.kvr, then base-2.kvr up to base-100.kvr. O_EXCL makes an existing name fail with
    // EEXIST and move on to the next; any other error stops the search at once. The loop ends as
    // soon as fd_ is valid, and Close above left it at -1.
    for (int i = 1; i <= kMaxNameTries && fd_ < 0; ++i) {
        path_ = i == 1 ? base + kReplaySuffix : base + "-" + std::to_string(i) + kReplaySuffix;
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, kOwnerOnlyFile);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        platform::Log(platform::kLogError, "replay: cannot create %s (%s); not recording", path_.c_str(),
                      std::strerror(errno));
        path_.clear();
        return false;
    }
    // Reset on each Open, since the object may be opened again.
    written_ = 0;
    holdsFrames_ = false;
    return Write(EncodeFileStart()) && Write(EncodeHeader(header));
}

bool SessionFile::Append(const std::vector<std::uint8_t>& record) {
    if (fd_ < 0) return false;
    // The bound is checked before writing, so the file never exceeds kMaxSessionBytes. A record
    // that would cross it closes the file without Fail, so what was written stays.
    if (written_ + record.size() > kMaxSessionBytes) {
        platform::Log(platform::kLogError, "replay: %s reached %llu bytes; recording stops", path_.c_str(),
                      static_cast<unsigned long long>(kMaxSessionBytes));
        Close();
        return false;
    }
    if (!Write(record)) return false;
    // A record counts as a frame when the byte right after its kRecordHeadSize-byte head is
    // RecordKind::Frame; once true, it stays true.
    holdsFrames_ = holdsFrames_ || (!record.empty() && record.size() > kRecordHeadSize &&
                                    record[kRecordHeadSize] == static_cast<std::uint8_t>(RecordKind::Frame));
    return true;
}

void SessionFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool SessionFile::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes from done. It retries on
        // EINTR and treats a zero return as a failure, so it cannot spin.
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        done += static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
    return true;
}

void SessionFile::Fail(const char* why) {
    platform::Log(platform::kLogError, "replay: writing %s failed (%s); recording stops", path_.c_str(), why);
    // path_ outlives Close, so the unlink and its log can still name the file.
    Close();
    // A file without a single frame has nothing to play: it goes rather than stay in the
    // list as an empty or broken session.
    if (!holdsFrames_ && unlink(path_.c_str()) != 0) {
        platform::Log(platform::kLogError, "replay: cannot delete %s (%s)", path_.c_str(), std::strerror(errno));
    }
}

}  // namespace replay
