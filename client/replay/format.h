// The replay file: one table session as the server sent it, frame by frame, with
// each frame's arrival time.
//
//   file      "KVRP" (4 bytes), u16 format version, u16 reserved (0), then records
//   record    u32 body length, u32 CRC-32 of the body, then the body
//   body      u8 kind, then the kind's payload
//     header  (kind 1, first record) text client version, i64 start (Unix seconds),
//             text table type, u8 local seat, three texts: the seat names as first
//             seen, u32 seed of the client's random draws
//     frame   (kind 2) u32 arrival in ms since the recording began, the frame's bytes
//     end     (kind 3) u32 ms at which the client left the table
//   text      u16 length, then that many bytes (no terminator)
// Every integer is little-endian. A reader trusts no length: each is checked against
// what is left of the file and against kMaxRecordBody before it is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace replay {

inline constexpr char kMagic[4] = {'K', 'V', 'R', 'P'};
inline constexpr std::uint16_t kFormatVersion = 1;        // what this client writes and reads
inline constexpr std::size_t kFileStartSize = 8;           // magic, version, reserved
inline constexpr std::size_t kRecordHeadSize = 8;          // length, checksum
inline constexpr std::uint32_t kMaxRecordBody = 40000;     // a frame (at most 32768 bytes) and its time, with room
inline constexpr std::size_t kMaxTextBytes = 64;           // a header text is cut here
inline constexpr char kClientVersion[] = "0.9.0";          // written into every header

enum class RecordKind : std::uint8_t {
    Header = 1,
    Frame = 2,
    End = 3,
};

struct SessionHeader {
    std::string clientVersion;               // the recording client's version
    std::int64_t startedAt = 0;              // Unix seconds at the start of the recording
    std::string tableType;                   // the table type's name, "" when unknown
    std::uint8_t localSeat = 0;              // the recording player's seat 0..2
    std::array<std::string, 3> names;        // seat names as first seen ("" = none)
    std::uint32_t seed = 0;                  // seed of the client's random draws for the session
    friend bool operator==(const SessionHeader&, const SessionHeader&) = default;
};

// A frame of a file: its bytes stay in the file's image (ReplayFile::image), so a file of
// many small frames costs its own size and 16 bytes a frame, not an allocation each.
struct RecordedFrame {
    std::uint32_t atMs = 0;                  // arrival, ms since the recording began
    std::uint32_t length = 0;                // the frame's length
    const std::uint8_t* data = nullptr;      // the whole frame as received, inside the image
    std::span<const std::uint8_t> Bytes() const { return {data, length}; }
};

// A frame's opcode and sub-code, as the packet tables select by: the short families
// carry the sub-code at byte 6, the wallet family (a long frame) at byte 4. ok is false
// for bytes too short to say.
struct FrameCode {
    std::uint8_t opcode = 0;
    std::uint8_t sub = 0;
    bool ok = false;
    bool Is(std::uint8_t op, std::uint8_t subCode) const { return ok && opcode == op && sub == subCode; }
};
FrameCode CodeOf(const std::uint8_t* frame, std::size_t length);
inline FrameCode CodeOf(const RecordedFrame& f) { return CodeOf(f.data, f.length); }

// ---- Writing ------------------------------------------------------------------------

std::vector<std::uint8_t> EncodeFileStart();
std::vector<std::uint8_t> EncodeHeader(const SessionHeader& header);
std::vector<std::uint8_t> EncodeFrame(std::uint32_t atMs, const std::uint8_t* frame, std::size_t length);
std::vector<std::uint8_t> EncodeEnd(std::uint32_t atMs);

// CRC-32 (the common reflected polynomial 0xEDB88320).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);

// ---- Reading ------------------------------------------------------------------------

enum class ReadProblem : std::uint8_t {
    None,
    Empty,           // no bytes at all
    BadMagic,        // not a replay file
    NewerVersion,    // written by a newer client
    NoSuchVersion,   // format version 0: no client ever wrote it (damaged, or not ours)
    CutShort,        // the last record is incomplete (a crash mid-write): the rest plays
    BadLength,       // a record claims more than any record may hold
    BadChecksum,     // a record's bytes do not match its checksum
    BadRecord,       // a record whose content does not parse, or no header first
    CannotOpen,      // the file could not be opened at all
};

struct ReplayFile {
    SessionHeader header;
    bool hasHeader = false;
    std::vector<RecordedFrame> frames;       // every whole, good frame before any break
    // The file's bytes as read, which the frames point into; the copies of a file share it.
    std::shared_ptr<const std::vector<std::uint8_t>> image;
    std::uint32_t endMs = 0;                 // the end record's time, else the last frame's
    ReadProblem problem = ReadProblem::None;
    std::size_t problemAt = 0;               // byte offset of the record (or field) that broke
    std::string message;                     // one line: which file, what is wrong, where ("" when fine)
};

// Reads a whole file image; never reads past size. name goes into the message.
ReplayFile ParseReplay(const std::uint8_t* data, std::size_t size, const std::string& name);

// Reads path from disk (at most kMaxReplayFileBytes) and parses it.
ReplayFile ReadReplayFile(const std::string& path);

inline constexpr std::size_t kMaxReplayFileBytes = 64u << 20;   // larger files are read up to here

const char* ProblemText(ReadProblem problem);

}  // namespace replay
