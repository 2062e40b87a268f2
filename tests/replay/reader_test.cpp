// The replay reader against broken files: each case says what is wrong and where,
// and the frames before the break still play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "replay/format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kFrames = 5;
constexpr std::size_t kFrameLength = 12;

void Add(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

replay::SessionHeader Header() {
    replay::SessionHeader h;
    h.clientVersion = replay::kClientVersion;
    h.startedAt = 1800000000;
    h.tableType = "Club";
    h.localSeat = 1;
    h.names = {"Alma", "Ben", "Cy"};
    h.seed = 99;
    return h;
}

// A good file of kFrames frames and an end record; offsets[i] is where record i
// (0 = header) begins.
Bytes GoodFile(std::vector<std::size_t>* offsets = nullptr) {
    Bytes out = replay::EncodeFileStart();
    if (offsets) offsets->push_back(out.size());
    Add(out, replay::EncodeHeader(Header()));
    for (std::size_t i = 0; i < kFrames; ++i) {
        if (offsets) offsets->push_back(out.size());
        Bytes frame(kFrameLength, static_cast<std::uint8_t>(i));
        frame[0] = 0xC1;
        Add(out, replay::EncodeFrame(static_cast<std::uint32_t>(100 * i), frame.data(), frame.size()));
    }
    if (offsets) offsets->push_back(out.size());
    Add(out, replay::EncodeEnd(1000));
    return out;
}

TEST(ReplayReader, AGoodFileReadsWhole) {
    const Bytes file = GoodFile();
    const replay::ReplayFile f = replay::ParseReplay(file.data(), file.size(), "good.kvr");
    EXPECT_EQ(f.problem, replay::ReadProblem::None);
    EXPECT_TRUE(f.message.empty());
    EXPECT_EQ(f.header, Header());
    ASSERT_EQ(f.frames.size(), kFrames);
    EXPECT_EQ(f.frames[3].atMs, 300u);
    EXPECT_EQ(Bytes(f.frames[3].Bytes().begin(), f.frames[3].Bytes().end()), Bytes({0xC1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(f.endMs, 1000u);
}

// The frames' bytes stay in the file's image, which outlives the caller's buffer and is
// shared by a copy of the file that outlives the original.
TEST(ReplayReader, FramesLieInTheFilesImageWhichItsCopiesShare) {
    std::optional<replay::ReplayFile> copy;
    {
        Bytes file = GoodFile();
        const replay::ReplayFile f = replay::ParseReplay(file.data(), file.size(), "good.kvr");
        ASSERT_TRUE(f.image);
        const std::uint8_t* begin = f.image->data();
        const std::uint8_t* end = begin + f.image->size();
        for (const replay::RecordedFrame& fr : f.frames) {
            EXPECT_TRUE(fr.data >= begin && fr.data + fr.length <= end) << "a frame outside the image";
        }
        copy = f;
        std::fill(file.begin(), file.end(), 0);   // the caller's buffer is not what the frames read
    }
    ASSERT_EQ(copy->frames.size(), kFrames);
    EXPECT_EQ(Bytes(copy->frames[3].Bytes().begin(), copy->frames[3].Bytes().end()),
              Bytes({0xC1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
}

struct BrokenCase {
    const char* name;
    replay::ReadProblem problem;
    std::size_t framesLeft;                        // good frames before the break
    std::size_t record;                            // the record (0 = header) the message names; SIZE_MAX: none
    Bytes (*make)(const std::vector<std::size_t>& at);
};

Bytes Cut(std::size_t n) {
    Bytes b = GoodFile();
    b.resize(n);
    return b;
}

const BrokenCase kCases[] = {
    {"empty file", replay::ReadProblem::Empty, 0, SIZE_MAX, [](const auto&) { return Bytes{}; }},
    {"wrong magic", replay::ReadProblem::BadMagic, 0, SIZE_MAX,
     [](const auto&) {
         Bytes b = GoodFile();
         b[0] = 'X';
         return b;
     }},
    {"newer version", replay::ReadProblem::NewerVersion, 0, SIZE_MAX,
     [](const auto&) {
         Bytes b = GoodFile();
         b[4] = replay::kFormatVersion + 1;
         return b;
     }},
    // Version 0 was never written: the file start is damaged, not from the future.
    {"version zero", replay::ReadProblem::NoSuchVersion, 0, SIZE_MAX,
     [](const auto&) {
         Bytes b = GoodFile();
         b[4] = 0;
         b[5] = 0;
         return b;
     }},
    {"cut inside the third frame", replay::ReadProblem::CutShort, 2, 3,
     [](const auto& at) { return Cut(at[3] + 11); }},
    {"cut inside a record head", replay::ReadProblem::CutShort, 4, 5, [](const auto& at) { return Cut(at[5] + 3); }},
    {"flipped byte in the second frame", replay::ReadProblem::BadChecksum, 1, 2,
     [](const auto& at) {
         Bytes b = GoodFile();
         b[at[2] + replay::kRecordHeadSize + 6] ^= 0x20;
         return b;
     }},
    {"2 GB length prefix on the fourth frame", replay::ReadProblem::BadLength, 3, 4,
     [](const auto& at) {
         Bytes b = GoodFile();
         const std::uint32_t huge = 0x80000000u;
         std::memcpy(&b[at[4]], &huge, sizeof huge);
         return b;
     }},
    {"a header that is no header", replay::ReadProblem::BadRecord, 0, 0,
     [](const auto&) {
         Bytes b = replay::EncodeFileStart();
         const std::uint8_t frame[] = {0xC1, 0, 8, 0, 0xF1, 0, 1, 0};
         Add(b, replay::EncodeFrame(0, frame, sizeof frame));
         return b;
     }},
};

TEST(ReplayReader, EachBrokenFileSaysWhatAndWhereAndKeepsWhatIsGood) {
    std::vector<std::size_t> at;
    GoodFile(&at);
    for (const BrokenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make(at);
        const replay::ReplayFile f = replay::ParseReplay(file.data(), file.size(), "case.kvr");
        EXPECT_EQ(f.problem, c.problem);
        EXPECT_EQ(f.frames.size(), c.framesLeft);
        EXPECT_NE(f.message.find("case.kvr"), std::string::npos) << f.message;
        EXPECT_NE(f.message.find(replay::ProblemText(c.problem)), std::string::npos) << f.message;
        if (c.record != SIZE_MAX) {
            EXPECT_EQ(f.problemAt, at[c.record]);
            EXPECT_NE(f.message.find("at byte " + std::to_string(at[c.record])), std::string::npos) << f.message;
        }
        for (std::size_t i = 0; i < f.frames.size(); ++i) EXPECT_EQ(f.frames[i].atMs, 100 * i);
    }
}

TEST(ReplayReader, EveryPrefixOfAFileReadsWithoutGoingPastIt) {
    // Each prefix goes in a buffer of its own size, so ASan sees any read beyond it.
    std::vector<std::size_t> at;
    const Bytes file = GoodFile(&at);
    std::size_t before = 0;
    for (std::size_t n = 0; n <= file.size(); ++n) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        const replay::ReplayFile f = replay::ParseReplay(prefix.data(), prefix.size(), "prefix.kvr");
        // A longer prefix never plays fewer frames; one that ends inside a record says so.
        EXPECT_GE(f.frames.size(), before) << n;
        before = f.frames.size();
        const bool onBoundary = std::find(at.begin(), at.end(), n) != at.end() || n == file.size();
        if (!onBoundary) {
            EXPECT_NE(f.problem, replay::ReadProblem::None) << n;
        }
    }
    EXPECT_EQ(before, kFrames);
}

}  // namespace
