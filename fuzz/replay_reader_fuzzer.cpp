// Arbitrary bytes as a replay file: the reader must never read past them nor trust
// a length, and whatever it accepts must play through the replay's own packet table.
//
// Besides the sanitizers, the harness checks what the reader promises: accepted
// frames are non-empty, no longer than a record may be and in time order; a file
// read without a problem carries no message and one with a problem names it; and
// what was accepted, written out again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/log.h"
#include "replay/format.h"
#include "replay/packet_table.h"
#include "shell/reset.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "replay_reader_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::SetLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const replay::ReplayFile f = replay::ParseReplay(data, size, "fuzz.kvr");
    Check((f.problem == replay::ReadProblem::None) == f.message.empty(), "message and problem disagree");
    std::uint32_t last = 0;
    for (const replay::RecordedFrame& fr : f.frames) {
        Check(fr.length > 0 && fr.length < replay::kMaxRecordBody, "frame size out of bounds");
        Check(fr.atMs >= last, "frame times go back");
        last = fr.atMs;
    }
    if (f.hasHeader) {
        std::vector<std::uint8_t> again = replay::EncodeFileStart();
        const auto h = replay::EncodeHeader(f.header);
        again.insert(again.end(), h.begin(), h.end());
        for (const replay::RecordedFrame& fr : f.frames) {
            const auto r = replay::EncodeFrame(fr.atMs, fr.data, fr.length);
            again.insert(again.end(), r.begin(), r.end());
        }
        const replay::ReplayFile g = replay::ParseReplay(again.data(), again.size(), "again.kvr");
        Check(g.problem == replay::ReadProblem::None && g.header == f.header && g.frames.size() == f.frames.size(),
              "what was accepted does not read back");
    }
    {
        for (const replay::RecordedFrame& fr : f.frames) replay::ShowFrame(fr.data, fr.length);
    }
    shell::ResetClientState();
    return 0;
}
