// The recorder: when a session starts and ends, its header, and the frames that wait
// for the header. What is kept is replay/privacy.cpp's; the file is
// replay/session_file.cpp's; the folder's bounds are replay/folder.cpp's.
#include "replay/recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "core/random.h"
#include "core/screen.h"
#include "net/connection.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "replay/folder.h"
#include "replay/format.h"
#include "replay/privacy.h"
#include "replay/session_file.h"
#include "screens/home.h"
#include "table/model.h"
#include "wire/packets.h"

namespace replay {
namespace {

constexpr mode_t kOwnerOnlyFolder = S_IRUSR | S_IWUSR | S_IXUSR;   // 0700
constexpr std::size_t kMaxPendingFrames = 256;   // frames held until the header can be written
constexpr char kFriendTable[] = "friend table";
constexpr std::size_t kFirstUpperKey = 5;        // keys 5..9 travel as key - 5 with mode 0, flag 0

struct Recorder {
    bool enabled = false;                   // recording allowed at all
    bool recording = false;                 // a session is in progress
    std::unique_ptr<SessionFile> file;      // open once the header is known
    std::uint64_t startMs = 0;              // Ticks64 when the session began
    SessionHeader header;                   // filled while the session starts
    std::vector<std::vector<std::uint8_t>> pending;   // encoded frames before the header
    std::string lastTableType;              // from the last table request sent
    std::int32_t lastScreen = 0;            // the screen after the previous frame of the session
};

Recorder& R() {
    static Recorder r;
    return r;
}

bool HasFile(const Recorder& r) { return r.file && r.file->IsOpen(); }

void Close(Recorder& r) {
    r.file.reset();
    r.recording = false;
    r.pending.clear();
}

// One record to the file; a failure ends the recording and leaves the game alone.
void Append(Recorder& r, const std::vector<std::uint8_t>& record) {
    if (!HasFile(r) || !r.file->Append(record)) Close(r);
}

// Creates the session's file, writes what waited, and makes room in the folder.
void OpenFile(Recorder& r) {
    const std::string folder = ReplaysFolder();
    if (mkdir(folder.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
        platform::Log(platform::kLogError, "replay: cannot create %s (%s); not recording", folder.c_str(),
                      std::strerror(errno));
        Close(r);
        return;
    }
    r.file = std::make_unique<SessionFile>();
    // Named for its server, so each server's sessions keep their share of the folder.
    if (!r.file->Open(folder, r.header, ServerTag(net::Net().Link.lastTried))) {
        Close(r);
        return;
    }
    // Room for this session whatever it grows to, within the folder's bound.
    PruneFolder(folder, kMaxSessions, kMaxFolderBytes - kMaxSessionBytes, r.file->Path());
    std::vector<std::vector<std::uint8_t>> waiting;
    waiting.swap(r.pending);
    for (const auto& rec : waiting) {
        if (!r.recording) break;
        Append(r, rec);
    }
    if (r.recording) platform::Log(platform::kLogInfo, "replay: recording %s", r.file->Path().c_str());
}

std::uint32_t SinceStart(const Recorder& r) {
    const std::uint64_t ms = platform::Ticks64() - r.startMs;
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}

void Start(Recorder& r) {
    Close(r);
    r.recording = true;
    r.startMs = platform::Ticks64();
    r.header = SessionHeader{};
    r.lastScreen = core::Screen().CurrentState;
    r.header.clientVersion = kClientVersion;
    r.header.startedAt = static_cast<std::int64_t>(std::time(nullptr));
    r.header.tableType = r.lastTableType;
    r.header.localSeat = static_cast<std::uint8_t>(table::Model().localSeat);
    // The client's own random draws (banner jitter, emoji wobble) follow this seed,
    // so playback can draw them again.
    r.header.seed = static_cast<std::uint32_t>(platform::MonotonicNs() ^ static_cast<std::uint64_t>(r.header.startedAt));
    core::TableRandom().Seed(r.header.seed);
}

// The end of the session: the end record, then the file is closed.
void Finish(Recorder& r) {
    if (!HasFile(r)) OpenFile(r);
    if (r.recording) Append(r, EncodeEnd(SinceStart(r)));
    if (r.recording) platform::Log(platform::kLogInfo, "replay: session saved to %s", r.file->Path().c_str());
    Close(r);
}

// The header waits for the seat names: it is written once all three are known or
// the game itself begins (a hand, a card, a turn), whichever comes first.
bool HeaderReady(const Recorder& r, const FrameCode& c) {
    using namespace net;
    if (!r.header.names[0].empty() && !r.header.names[1].empty() && !r.header.names[2].empty()) return true;
    return c.Is(op::kPlay, rx::card_from_stock::kSub) || c.Is(op::kLobby, rx::own_hand::kSub) ||
           c.Is(op::kLobby, rx::turn::kSub) || r.pending.size() >= kMaxPendingFrames;
}

void NoteName(Recorder& r, const FrameCode& c, const std::uint8_t* frame, std::size_t length) {
    using namespace net::rx::seat_name;
    if (!c.Is(net::op::kLobby, kSub) || length <= kName) return;
    const std::uint8_t seat = frame[kSeat];
    if (seat >= table::kSeatCount || !r.header.names[seat].empty()) return;
    std::size_t end = kName;
    while (end < length && frame[end] != 0 && end - kName < kMaxTextBytes) ++end;
    r.header.names[seat].assign(reinterpret_cast<const char*>(frame + kName), end - kName);
}

// Leaving: a frame took the client to the home screen (a turn packet's table state, a
// lost seat), or the server sent it home (which the table may hold back while the
// round's end is on show: the session ends here all the same).
bool Leaves(Recorder& r, const FrameCode& c, const std::uint8_t* frame, std::size_t length) {
    using namespace net::rx::go_home;
    const std::int32_t screen = core::Screen().CurrentState;
    const bool reachedHome = screen == core::kScreenHome && r.lastScreen != core::kScreenHome;
    r.lastScreen = screen;
    const bool sentHome = c.Is(net::op::kLobby, kSub) && length > kShow && frame[kShow] == kShowValue;
    return reachedHome || sentHome;
}

}  // namespace

void SetRecordingEnabled(bool on) {
    R().enabled = on;
}

void OnFrameReceived(const std::uint8_t* frame, std::size_t length) {
    Recorder& r = R();
    if (!r.enabled) return;
    const FrameCode c = CodeOf(frame, length);
    if (!r.recording) {
        // Seated: a table set-up that gave the client a seat.
        if (!c.Is(net::op::kSignal, net::rx::table_set_up::kSub) || table::Model().localSeat < 0) return;
        Start(r);
    }
    if (Leaves(r, c, frame, length)) {
        Finish(r);
        return;
    }
    if (!IsKept(c, core::Screen().CurrentState)) return;
    NoteName(r, c, frame, length);
    std::vector<std::uint8_t> rec = EncodeFrame(SinceStart(r), frame, length);
    if (HasFile(r)) {
        Append(r, rec);
        return;
    }
    r.pending.push_back(std::move(rec));
    if (HeaderReady(r, c)) OpenFile(r);
}

void OnFrameSent(const std::uint8_t* frame, std::size_t length) {
    using namespace net::tx::table_request;
    const FrameCode c = CodeOf(frame, length);
    if (!c.Is(net::op::kLobby, kSub) || length < kLength) return;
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
    Recorder& r = R();
    if (r.recording) Finish(r);
}

bool IsRecording() { return R().recording; }

std::string RecordingPath() { return HasFile(R()) ? R().file->Path() : std::string(); }

void ResetRecorder() { R() = Recorder{}; }

}  // namespace replay
