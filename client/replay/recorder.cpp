// The recorder: session start and end, the frames worth keeping, the file and the
// folder's bounds.
#include "replay/recorder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "core/screen.h"
#include "net/net_lock.h"
#include "wire/packets.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "files/paths.h"
#include "replay/format.h"
#include "screens/home.h"
#include "table/model.h"
#include "wire/frame.h"

namespace replay {
namespace {

constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;            // 0600
constexpr mode_t kOwnerOnlyFolder = S_IRUSR | S_IWUSR | S_IXUSR; // 0700
constexpr std::size_t kMaxPendingFrames = 256;   // frames held until the header can be written
constexpr int kMaxNameTries = 100;               // same-second sessions get -2, -3, ...
constexpr char kFriendTable[] = "friend table";
constexpr std::size_t kFirstUpperKey = 5;        // keys 5..9 travel as key - 5 with mode 0, flag 0

struct Recorder {
    bool enabled = false;                   // recording allowed at all
    bool recording = false;                 // a session is in progress
    int fd = -1;                            // the open file, -1 until the header is written
    std::string path;                       // its path
    std::uint64_t startMs = 0;              // Ticks64 when the session began
    std::uint64_t written = 0;              // bytes in the file
    SessionHeader header;                   // filled while the session starts
    std::vector<std::vector<std::uint8_t>> pending;   // encoded frames before the header
    std::string lastTableType;              // from the last table request sent
    std::int32_t lastScreen = 0;            // the screen after the previous frame of the session
};

Recorder& R() {
    static Recorder r;
    return r;
}

struct Code {
    std::uint8_t opcode = 0;
    std::uint8_t sub = 0;
    bool ok = false;
};

Code CodeOf(const std::uint8_t* frame, std::size_t length) {
    Code c;
    if (length == 0) return c;
    if (frame[0] == wire::kShortMarker && length > wire::kShortSubCodeOffset) {
        c.opcode = frame[wire::kShortOpcodeOffset];
        c.sub = frame[wire::kShortSubCodeOffset];
        c.ok = true;
    } else if (frame[0] == wire::kLongMarker && length > wire::kLongSubCodeOffset) {
        c.opcode = frame[wire::kLongOpcodeOffset];
        c.sub = frame[wire::kLongSubCodeOffset];
        c.ok = true;
    }
    return c;
}

bool Is(const Code& c, std::uint8_t opcode, std::uint8_t sub) { return c.ok && c.opcode == opcode && c.sub == sub; }

// What the table shows, and nothing that belongs to the account: the token, the
// one-time code prompt, the sign-in result, the profile, the wallet, the merchant
// counters and history never reach a file. Notices are kept only while the table
// or its waiting screen is up, since a sign-in notice may carry a one-time code.
bool IsKept(const Code& c) {
    using namespace net;
    if (!c.ok) return false;
    switch (c.opcode) {
        case op::kPlay: return true;
        case op::kLobby:
            return c.sub <= rx::fight_button::kSub || c.sub == rx::table_type_names::kSub;
        case op::kSignal: {
            switch (c.sub) {
                case rx::notice::kSub: {
                    const std::int32_t s = core::Screen().CurrentState;
                    return s == core::kScreenTable || s == core::kScreenWaiting;
                }
                case rx::revealed_cards::kSub:
                case rx::revealed_group::kSub:
                case rx::sound::kSub:
                case rx::seat_bytes::kSub:
                case rx::table_set_up::kSub:
                case rx::round_result::kSub:
                case rx::waiting_progress::kSub:
                case rx::reveal::kSub:
                case rx::sound_and_screen::kSub: return true;
                default: return false;   // keepalive, token, login result, profile, spin result
            }
        }
        default: return false;   // the wallet family
    }
}

void Close(Recorder& r) {
    if (r.fd >= 0) close(r.fd);
    r.fd = -1;
    r.recording = false;
    r.pending.clear();
    r.path.clear();
}

// One record to the file; a failure (disk full, the session's size bound) ends the
// recording and leaves the game alone. The reader plays a file cut here.
void Append(Recorder& r, const std::vector<std::uint8_t>& bytes) {
    if (r.written + bytes.size() > kMaxSessionBytes) {
        platform::Log(platform::kLogError, "replay: %s reached %llu bytes; recording stops", r.path.c_str(),
                      static_cast<unsigned long long>(kMaxSessionBytes));
        Close(r);
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(r.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::Log(platform::kLogError, "replay: writing %s failed (%s); recording stops", r.path.c_str(),
                          n < 0 ? std::strerror(errno) : "nothing written");
            Close(r);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    r.written += bytes.size();
}

std::string SafeName(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        out.push_back(plain ? ch : '_');
        if (out.size() == 24) break;
    }
    return out.empty() ? "table" : out;
}

// Creates the session's file (owner-only, never an existing one) named by the UTC
// date and the table, writes the file start and the header, then what waited.
void OpenFile(Recorder& r) {
    const std::string folder = ReplaysFolder();
    if (mkdir(folder.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
        platform::Log(platform::kLogError, "replay: cannot create %s (%s); not recording", folder.c_str(),
                      std::strerror(errno));
        Close(r);
        return;
    }
    const std::time_t t = static_cast<std::time_t>(r.header.startedAt);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = folder + "/" + stamp + "-" + SafeName(r.header.tableType);
    for (int i = 1; i <= kMaxNameTries && r.fd < 0; ++i) {
        r.path = i == 1 ? base + kReplaySuffix : base + "-" + std::to_string(i) + kReplaySuffix;
        r.fd = open(r.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, kOwnerOnlyFile);
        if (r.fd < 0 && errno != EEXIST) break;
    }
    if (r.fd < 0) {
        platform::Log(platform::kLogError, "replay: cannot create %s (%s); not recording", r.path.c_str(),
                      std::strerror(errno));
        Close(r);
        return;
    }
    // Room for this session whatever it grows to, within the folder's bound.
    PruneFolder(folder, kMaxSessions, kMaxFolderBytes - kMaxSessionBytes, r.path);
    r.written = 0;
    std::vector<std::vector<std::uint8_t>> waiting;
    waiting.swap(r.pending);
    Append(r, EncodeFileStart());
    if (r.recording) Append(r, EncodeHeader(r.header));
    for (const auto& rec : waiting) {
        if (!r.recording) break;
        Append(r, rec);
    }
    if (r.recording) platform::Log(platform::kLogInfo, "replay: recording %s", r.path.c_str());
}

std::uint32_t SinceStart(const Recorder& r) {
    const std::uint64_t ms = platform::Ticks64() - r.startMs;
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}

void Start(Recorder& r) {
    r = Recorder{r.enabled, true, -1, {}, platform::Ticks64(), 0, {}, {}, r.lastTableType,
                 core::Screen().CurrentState};
    r.header.clientVersion = kClientVersion;
    r.header.startedAt = static_cast<std::int64_t>(std::time(nullptr));
    r.header.tableType = r.lastTableType;
    r.header.localSeat = static_cast<std::uint8_t>(table::Model().localSeat);
    // The client's own random draws (banner jitter, emoji wobble) follow this seed,
    // so playback can draw them again.
    r.header.seed = static_cast<std::uint32_t>(platform::MonotonicNs() ^ static_cast<std::uint64_t>(r.header.startedAt));
    std::srand(r.header.seed);
}

// The header waits for the seat names: it is written once all three are known or
// the game itself begins (a hand, a card, a turn), whichever comes first.
bool HeaderReady(const Recorder& r, const Code& c) {
    using namespace net;
    if (!r.header.names[0].empty() && !r.header.names[1].empty() && !r.header.names[2].empty()) return true;
    return Is(c, op::kPlay, rx::card_from_stock::kSub) || Is(c, op::kLobby, rx::own_hand::kSub) ||
           Is(c, op::kLobby, rx::turn::kSub) || r.pending.size() >= kMaxPendingFrames;
}

void NoteName(Recorder& r, const Code& c, const std::uint8_t* frame, std::size_t length) {
    using namespace net::rx::seat_name;
    if (!Is(c, net::op::kLobby, kSub) || length <= kName) return;
    const std::uint8_t seat = frame[kSeat];
    if (seat >= table::kSeatCount || !r.header.names[seat].empty()) return;
    std::size_t end = kName;
    while (end < length && frame[end] != 0 && end - kName < kMaxTextBytes) ++end;
    r.header.names[seat].assign(reinterpret_cast<const char*>(frame + kName), end - kName);
}

}  // namespace

std::string ReplaysFolder() {
    // Beside the token: the working folder from a build tree, the data folder when installed.
    return files::DataPath("replays");
}

void SetRecordingEnabled(bool on) {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    R().enabled = on;
}

void OnFrameReceived(const std::uint8_t* frame, std::size_t length) {
    Recorder& r = R();
    if (!r.enabled) return;
    const Code c = CodeOf(frame, length);
    if (!r.recording) {
        // Seated: a table set-up that gave the client a seat.
        if (!Is(c, net::op::kSignal, net::rx::table_set_up::kSub) || table::Model().localSeat < 0) return;
        Start(r);
    }
    // Leaving: a frame took the client to the home screen (go home, a turn packet's
    // table state, a lost seat).
    const std::int32_t screen = core::Screen().CurrentState;
    const bool leaves = screen == core::kScreenHome && r.lastScreen != core::kScreenHome;
    r.lastScreen = screen;
    if (leaves) {
        if (r.fd < 0) OpenFile(r);
        if (r.recording) Append(r, EncodeEnd(SinceStart(r)));
        if (r.recording) platform::Log(platform::kLogInfo, "replay: session saved to %s", r.path.c_str());
        Close(r);
        return;
    }
    if (!IsKept(c)) return;
    NoteName(r, c, frame, length);
    std::vector<std::uint8_t> rec = EncodeFrame(SinceStart(r), frame, length);
    if (r.fd >= 0) {
        Append(r, rec);
        return;
    }
    r.pending.push_back(std::move(rec));
    if (HeaderReady(r, c)) OpenFile(r);
}

void OnFrameSent(const std::uint8_t* frame, std::size_t length) {
    using namespace net::tx::table_request;
    const Code c = CodeOf(frame, length);
    if (!Is(c, net::op::kLobby, kSub) || length < kLength) return;
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    const std::uint8_t mode = frame[kMode], key = frame[kKey], flag = frame[kFlag];
    std::uint32_t wanted = key;
    if (mode == 0 && flag != 0) {
        R().lastTableType = kFriendTable;
        return;
    }
    if (mode == 0) wanted = key + kFirstUpperKey;
    const auto& names = screens::Picker().TableTypeNames;
    const auto it = wanted <= UINT8_MAX ? names.find(static_cast<std::uint8_t>(wanted)) : names.end();
    R().lastTableType = it != names.end() ? it->second : "table " + std::to_string(wanted);
}

void StopRecording() {
    std::lock_guard<std::recursive_mutex> lock(net::NetLock());
    Recorder& r = R();
    if (!r.recording) return;
    if (r.fd < 0) OpenFile(r);
    if (r.recording) Append(r, EncodeEnd(SinceStart(r)));
    Close(r);
}

bool IsRecording() { return R().recording; }

std::string RecordingPath() { return R().fd >= 0 ? R().path : std::string(); }

void PruneFolder(const std::string& folder, std::size_t keep, std::uint64_t maxBytes, const std::string& spare) {
    struct Entry {
        std::string path;
        std::uint64_t bytes;
    };
    std::vector<Entry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::size_t suffix = std::strlen(kReplaySuffix);
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kReplaySuffix) != 0) continue;
        struct stat st {};
        const std::string path = folder + "/" + name;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({path, static_cast<std::uint64_t>(st.st_size)});
    }
    closedir(dir);
    // Names begin with the UTC date and time, so the newest sort last.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path > b.path; });
    std::size_t kept = 0;
    std::uint64_t bytes = 0;
    for (const Entry& e : entries) {
        if (e.path == spare) {
            ++kept;
            continue;
        }
        if (kept < keep && bytes + e.bytes <= maxBytes) {
            ++kept;
            bytes += e.bytes;
            continue;
        }
        if (unlink(e.path.c_str()) != 0) {
            platform::Log(platform::kLogError, "replay: cannot delete %s (%s)", e.path.c_str(), std::strerror(errno));
        }
    }
}

void ResetRecorder() {
    Recorder& r = R();
    if (r.fd >= 0) close(r.fd);
    r = Recorder{};
}

}  // namespace replay
