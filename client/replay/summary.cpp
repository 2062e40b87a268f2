/*
 * Turns a parsed replay file into a row of the Replays list. ReasonOf maps the reader's problem to
 * a short phrase, with the byte offset formatted by WithThousands. Summarise counts round results
 * and tracks the local seat's balance from first to last. ReadSummary reads a path and runs both.
 */
#include "replay/summary.h"

#include "wire/frame.h"
#include "wire/packets.h"

namespace replay {

// Puts a comma before each digit whose count of remaining digits is a multiple of three. 1234567
// has 7 digits, so commas go before index 1 (6 left) and index 4 (3 left).
std::string WithThousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string ReasonOf(const ReplayFile& file) {
    switch (file.problem) {
        // A file the reader accepted but that lacks a header still gets a reason, since it cannot
        // play.
        case ReadProblem::None: return file.hasHeader ? "" : "no session header";
        case ReadProblem::Empty: return "empty file";
        case ReadProblem::BadMagic: return "not a replay";
        case ReadProblem::NewerVersion: return "made by a newer version";
        case ReadProblem::NoSuchVersion: return "damaged file start (version 0)";
        case ReadProblem::CannotOpen: return "cannot be read";
        case ReadProblem::CutShort: return "cut short at byte " + WithThousands(file.problemAt);
        case ReadProblem::BadLength: return "impossible length at byte " + WithThousands(file.problemAt);
        case ReadProblem::BadChecksum: return "damaged at byte " + WithThousands(file.problemAt);
        case ReadProblem::BadRecord: return "unreadable record at byte " + WithThousands(file.problemAt);
    }
    return "damaged";
}

SessionSummary Summarise(const ReplayFile& file) {
    using namespace net;
    SessionSummary s;
    s.startedAt = file.header.startedAt;
    s.tableType = file.header.tableType;
    s.problem = file.message;
    // Depends on the header alone, so a damaged file still plays up to its break.
    s.playable = file.hasHeader;
    s.reason = ReasonOf(file);
    s.read = true;
    bool haveFirst = false;
    std::uint32_t first = 0, last = 0;
    for (const RecordedFrame& f : file.frames) {
        const std::span<const std::uint8_t> b = f.Bytes();
        const FrameCode c = CodeOf(f);
        if (c.Is(op::kSignal, rx::round_result::kSub)) ++s.rounds;
        // Only seat_balance frames that hold the fixed part and name the header's localSeat count.
        // value starts at 0, so a read that fills nothing is skipped like a zero.
        if (c.Is(op::kLobby, rx::seat_balance::kSub) && b.size() >= rx::seat_balance::kRule.fixed &&
            b[rx::seat_balance::kSeat] == file.header.localSeat) {
            std::uint32_t value = 0;
            wire::FrameReader(b.data(), b.size()).U32(rx::seat_balance::kBalance, value);
            // A zero goes before a large balance so the plate's jump rule lets it
            // through; it is no balance of its own.
            if (value == 0) continue;
            last = value;
            if (!haveFirst) first = last;
            haveFirst = true;
        }
    }
    // Signed difference of two unsigned balances: a first of 5000 and a last of 4200 give -800.
    // With no balance seen, both are 0.
    s.netECoins = static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first);
    return s;
}

SessionSummary ReadSummary(const std::string& path) {
    SessionSummary s = Summarise(ReadReplayFile(path));
    s.path = path;
    return s;
}

}  // namespace replay
