/*
 * Turns replay records into bytes and a whole replay image back into frames. The writers build
 * each body as a kind byte plus its payload, and Record wraps it with a length and a CRC-32.
 * Reading goes through ParseReplay or ReadReplayFile into ParseImage, which checks the file start,
 * then walks the records one at a time. Each record's length and checksum are checked before a
 * BodyReader decodes its body. The first failure stops the walk through Break, keeping the frames
 * read before it. Frames point into the image rather than copying it, so the ReplayFile holds the
 * image through a shared_ptr.
 */
#include "replay/format.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "wire/frame.h"

namespace replay {
namespace {

// ---- little-endian helpers ------------------------------------------------------------

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // Low byte first: 0x0102 is written as 02 01, and each cast keeps only the low 8 bits.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    // A longer text is cut to kMaxTextBytes, so the reader's n > kMaxTextBytes check always
    // accepts what was written; a 100-byte name is stored as its first 64 bytes.
    const std::size_t n = text.size() < kMaxTextBytes ? text.size() : kMaxTextBytes;
    PutU16(out, static_cast<std::uint16_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Wraps a body into a record: length, checksum, body.
std::vector<std::uint8_t> Record(const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out;
    out.reserve(kRecordHeadSize + body.size());
    // The length counts the whole body, kind byte included, and the checksum covers exactly those
    // bytes, as ParseImage checks them.
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    PutU32(out, Crc32(body.data(), body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A bounded reader over one record body: every read says whether it fitted.
class BodyReader {
public:
    BodyReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool U8(std::uint8_t& v) {
        // Comparing what is left, rather than at_ + 1 against size_, cannot overflow; at_ never
        // passes size_, because every read checks for room before it advances.
        if (size_ - at_ < 1) return false;
        v = data_[at_++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        if (size_ - at_ < 2) return false;
        v = static_cast<std::uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (size_ - at_ < 4) return false;
        v = GetU32(data_ + at_);
        at_ += 4;
        return true;
    }
    bool I64(std::int64_t& v) {
        std::uint32_t lo = 0, hi = 0;
        if (!U32(lo) || !U32(hi)) return false;
        // The two halves come back low first and rejoin as the u64 bit pattern, so a negative
        // startedAt written by PutU64 reads back unchanged.
        v = static_cast<std::int64_t>(static_cast<std::uint64_t>(hi) << 32 | lo);
        return true;
    }
    bool Text(std::string& v) {
        std::uint16_t n = 0;
        // The length is checked against both the limit and the bytes left before anything is
        // copied, so a false length fails rather than reading past the body.
        if (!U16(n) || n > kMaxTextBytes || size_ - at_ < n) return false;
        v.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return true;
    }
    std::size_t Left() const { return size_ - at_; }
    const std::uint8_t* Here() const { return data_ + at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool ParseHeader(BodyReader& r, SessionHeader& h) {
    // The fields are read in the same order EncodeHeader writes them. Left() == 0 turns a header
    // with trailing bytes into a failure.
    return r.Text(h.clientVersion) && r.I64(h.startedAt) && r.Text(h.tableType) && r.U8(h.localSeat) &&
           r.Text(h.names[0]) && r.Text(h.names[1]) && r.Text(h.names[2]) && r.U32(h.seed) && r.Left() == 0;
}

// Example message: "a.kvr: cut short (incomplete last record) at byte 120; 5 good frames before it
// play".
void Break(ReplayFile& f, ReadProblem problem, std::size_t at, const std::string& name, const char* detail = "") {
    f.problem = problem;
    f.problemAt = at;
    char line[512];
    std::snprintf(line, sizeof line, "%s: %s at byte %zu%s%s; %zu good frames before it play", name.c_str(),
                  ProblemText(problem), at, *detail ? ": " : "", detail, f.frames.size());
    f.message = line;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
    // The table is built once, on the first call; a static local is initialised once even when
    // threads race to it.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // This is the usual start value and final inversion, so the standard check holds: "123456789"
    // gives 0xCBF43926.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> EncodeFileStart() {
    // 4 magic bytes, the version and a reserved zero make the kFileStartSize of 8 bytes.
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    PutU16(out, kFormatVersion);
    PutU16(out, 0);
    return out;
}

std::vector<std::uint8_t> EncodeHeader(const SessionHeader& h) {
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(RecordKind::Header)};
    PutText(body, h.clientVersion);
    PutU64(body, static_cast<std::uint64_t>(h.startedAt));
    PutText(body, h.tableType);
    body.push_back(h.localSeat);
    for (const std::string& n : h.names) PutText(body, n);
    PutU32(body, h.seed);
    return Record(body);
}

std::vector<std::uint8_t> EncodeFrame(std::uint32_t atMs, const std::uint8_t* frame, std::size_t length) {
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(RecordKind::Frame)};
    PutU32(body, atMs);
    // The frame has no length of its own: the reader takes the rest of the body as the frame, 5
    // bytes less than the record length.
    body.insert(body.end(), frame, frame + length);
    return Record(body);
}

std::vector<std::uint8_t> EncodeEnd(std::uint32_t atMs) {
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(RecordKind::End)};
    PutU32(body, atMs);
    return Record(body);
}

FrameCode CodeOf(const std::uint8_t* frame, std::size_t length) {
    FrameCode c;
    // Null or empty bytes give ok == false.
    if (frame == nullptr || length == 0) return c;
    if (frame[0] == wire::kShortMarker && length > wire::kShortSubCodeOffset) {
        c = {frame[wire::kShortOpcodeOffset], frame[wire::kShortSubCodeOffset], true};
    } else if (frame[0] == wire::kLongMarker && length > wire::kLongSubCodeOffset) {
        c = {frame[wire::kLongOpcodeOffset], frame[wire::kLongSubCodeOffset], true};
    }
    return c;
}

const char* ProblemText(ReadProblem problem) {
    switch (problem) {
        case ReadProblem::None: return "fine";
        case ReadProblem::Empty: return "empty file";
        case ReadProblem::BadMagic: return "not a replay file (bad magic)";
        case ReadProblem::NewerVersion: return "written by a newer client (format version too new)";
        case ReadProblem::NoSuchVersion: return "damaged file start (format version 0, which no client writes)";
        case ReadProblem::CutShort: return "cut short (incomplete last record)";
        case ReadProblem::BadLength: return "broken record (impossible length)";
        case ReadProblem::BadChecksum: return "broken record (checksum mismatch)";
        case ReadProblem::BadRecord: return "broken record (unreadable content)";
        case ReadProblem::CannotOpen: return "cannot be opened";
    }
    // Reached only for a value that is none of the named members.
    return "unknown problem";
}

namespace {

ReplayFile ParseImage(std::shared_ptr<const std::vector<std::uint8_t>> image, const std::string& name) {
    ReplayFile f;
    f.image = image;
    const std::uint8_t* data = image->data();
    const std::size_t size = image->size();
    // The checks run from the cheapest upward: no bytes, wrong magic, too short for the version,
    // then the version itself.
    if (size == 0) {
        Break(f, ReadProblem::Empty, 0, name);
        return f;
    }
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        Break(f, ReadProblem::BadMagic, 0, name);
        return f;
    }
    if (size < kFileStartSize) {
        Break(f, ReadProblem::CutShort, size, name, "inside the file start");
        return f;
    }
    // Bytes 4 and 5 hold the little-endian format version.
    const std::uint16_t version = static_cast<std::uint16_t>(data[4] | data[5] << 8);
    if (version == 0) {
        Break(f, ReadProblem::NoSuchVersion, 4, name);
        return f;
    }
    if (version > kFormatVersion) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "version %u, this client reads %u", version, kFormatVersion);
        Break(f, ReadProblem::NewerVersion, 4, name, detail);
        return f;
    }
    std::size_t at = kFileStartSize;
    std::uint32_t lastMs = 0;
    bool ended = false;
    while (at < size) {
        const std::size_t left = size - at;
        if (left < kRecordHeadSize) {
            Break(f, ReadProblem::CutShort, at, name);
            break;
        }
        const std::uint32_t length = GetU32(data + at);
        const std::uint32_t crc = GetU32(data + at + 4);
        // A zero length cannot hold even the kind byte. Checking the limit before the room left
        // makes a garbled huge length report BadLength, not CutShort.
        if (length == 0 || length > kMaxRecordBody) {
            Break(f, ReadProblem::BadLength, at, name);
            break;
        }
        // left is at least kRecordHeadSize here, so the subtraction cannot wrap.
        if (left - kRecordHeadSize < length) {
            Break(f, ReadProblem::CutShort, at, name);
            break;
        }
        const std::uint8_t* body = data + at + kRecordHeadSize;
        if (Crc32(body, length) != crc) {
            Break(f, ReadProblem::BadChecksum, at, name);
            break;
        }
        BodyReader r(body, length);
        std::uint8_t kind = 0;
        // length is at least 1, so this read always succeeds.
        r.U8(kind);
        bool good = false;
        // The first record must be a header. Any other kind first, a second header later, or an
        // unknown kind leaves good false and ends as BadRecord.
        if (!f.hasHeader) {
            good = kind == static_cast<std::uint8_t>(RecordKind::Header) && ParseHeader(r, f.header);
            f.hasHeader = good;
        } else if (kind == static_cast<std::uint8_t>(RecordKind::Frame)) {
            RecordedFrame fr;
            // Times never go back: a frame's time is at least its predecessor's.
            good = r.U32(fr.atMs) && r.Left() > 0 && fr.atMs >= lastMs && !ended;
            if (good) {
                // The smallest record: a frame of one byte. Room for as many as the
                // image could hold is asked for once; only what is used is touched.
                if (f.frames.empty()) f.frames.reserve(size / (kRecordHeadSize + 1 + 4 + 1));
                // The pointer stays valid because f holds the image and the image is never
                // changed.
                fr.data = r.Here();
                fr.length = static_cast<std::uint32_t>(r.Left());
                lastMs = fr.atMs;
                f.frames.push_back(std::move(fr));
            }
        } else if (kind == static_cast<std::uint8_t>(RecordKind::End)) {
            std::uint32_t endMs = 0;
            // An End record carries exactly its time and may not go back before the last frame.
            good = r.U32(endMs) && r.Left() == 0 && endMs >= lastMs;
            if (good) {
                lastMs = endMs;
                ended = true;
            }
        }
        if (!good) {
            Break(f, ReadProblem::BadRecord, at, name);
            break;
        }
        // Move on to the next record, past its 8-byte head and its body.
        at += kRecordHeadSize + length;
    }
    // A file that holds only its 8-byte start reaches here with no problem and no header, and is
    // reported as CutShort.
    if (f.problem == ReadProblem::None && !f.hasHeader) Break(f, ReadProblem::CutShort, at, name, "no header");
    // endMs is the End record's time, else the last frame's, and 0 when neither was read.
    f.endMs = lastMs;
    return f;
}

}  // namespace

ReplayFile ParseReplay(const std::uint8_t* data, std::size_t size, const std::string& name) {
    // The bytes are copied into an image of their own, so the caller's buffer may be freed once
    // this returns.
    return ParseImage(std::make_shared<const std::vector<std::uint8_t>>(data, data + size), name);
}

ReplayFile ReadReplayFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ReplayFile f;
        f.problem = ReadProblem::CannotOpen;
        f.message = path + ": " + ProblemText(f.problem);
        return f;
    }
    // The whole file at once where its size is known: no doubling of the buffer on the way.
    struct stat st {};
    // A size of 0, or an fstat failure, only skips the reserve; reading still proceeds.
    if (fstat(fileno(file), &st) == 0 && st.st_size > 0) {
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxReplayFileBytes));
    }
    constexpr std::size_t kChunk = 1u << 16;
    // A 64 KiB buffer on the stack is refilled on each pass.
    std::uint8_t chunk[kChunk];
    // fread returns 0 at end of file and on an error alike, and both end the loop. The last chunk
    // can pass the limit by less than 64 KiB, which the resize below trims.
    while (bytes.size() < kMaxReplayFileBytes) {
        const std::size_t n = std::fread(chunk, 1, kChunk, file);
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    if (bytes.size() > kMaxReplayFileBytes) bytes.resize(kMaxReplayFileBytes);
    // The path stands as the name in any message.
    return ParseImage(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), path);
}

}  // namespace replay
