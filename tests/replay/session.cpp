#include "session.h"

#include "game/table_game.h"

namespace replaytest {
namespace {

constexpr std::uint64_t kStepMs = 100;                  // the server's tick, as the host drives it
constexpr std::uint64_t kLimitMs = 4ull * 60 * 60 * 1000;   // simulated: far more than the rounds take
constexpr std::int64_t kBalance = 100000;

}  // namespace

std::vector<TimedFrame> MakeSession(int rounds, std::uint64_t seed) {
    game::TableGame t({0, seed});
    t.Sit(0, {"Alma", false, kBalance});
    t.Sit(1, {"Bot Ben", true, kBalance});
    t.Sit(2, {"Bot Cy", true, kBalance});
    std::vector<TimedFrame> out;
    auto take = [&](std::uint64_t now) {
        for (auto& o : t.TakeOutgoing()) {
            if (o.seat == 0) out.push_back({now, std::move(o.frame)});
        }
        t.TakeSettlements();
    };
    std::uint64_t now = 0;
    t.Start(now);
    take(now);
    for (now = kStepMs; now < kLimitMs && t.RoundsPlayed() < rounds; now += kStepMs) {
        t.Tick(now);
        take(now);
    }
    // Between rounds the result stays up for the countdown; the table closes just before
    // the next deal, so what the last plays set moving (a fight label, a card) has come to
    // rest by the end even when a replay plays it eight times as fast.
    now += game::kNextRoundMs - 5 * kStepMs;
    t.Tick(now);
    take(now);
    t.Close();
    take(now);
    return out;
}

std::vector<std::uint8_t> StreamOf(const std::vector<TimedFrame>& frames) {
    std::vector<std::uint8_t> out;
    for (const TimedFrame& f : frames) out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    return out;
}

}  // namespace replaytest
