// The prize wheel's requests: F2/07 kind 4 offers a spin (F2/0D), kind 8 starts it,
// and F2/08 reports the colour under the pointer, which the server turns into a
// prize, credits and announces.
#include <cstdio>
#include <memory>

#include "log.h"
#include "wire/packets.h"
#include "random.h"
#include "service.h"
#include "wheel.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace tx = net::tx;

}  // namespace

bool Service::OnWheelRequest(Session& s, const wire::FrameReader& f) {
    using namespace tx::wheel_request;
    std::uint8_t kind = 0;
    if (!f.U8(kKind, kind)) return false;
    const std::optional<Account> a = SignedInAccount(s);
    // A player who is not signed in gets no reply at all.
    if (!a) return true;
    if (kind == kOpen) {
        if (IsPlaying(a->userId)) {
            // A spin lowers the balance a table's settlement counts on.
            Notice(s, "You cannot spin the wheel while seated at a table.");
            return true;
        }
        // The mode is free when the last free spin was on another day, paid when eCoins reach
        // kSpinCost, and otherwise not eligible.
        s.wheelMode = SpinMode(a->lastFreeSpinDay, Today(), a->eCoins);
        // A fresh offset is chosen for each offer, from kWheelOffsetMin upward within
        // kWheelOffsetSpan values; the stop's report is decoded with it.
        s.wheelOffset = static_cast<std::uint8_t>(kWheelOffsetMin + RandomBelow(kWheelOffsetSpan));
        s.wheelOpen = s.wheelMode != kSpinNotEligible;
        s.wheelSpinning = false;
        Send(s, BuildSpinResult(s.wheelMode, s.wheelOffset, static_cast<std::uint32_t>(kSpinCost)));
    } else if (kind == kSpin) {
        // A start counts only after an eligible offer; any other start is ignored.
        if (s.wheelOpen) s.wheelSpinning = true;
    }
    return true;
}

bool Service::OnWheelStop(Session& s, const wire::FrameReader& f) {
    using namespace tx::wheel_stop;
    std::int32_t value = 0;
    if (!f.I32(kValue, value)) return false;
    const std::optional<Account> a = SignedInAccount(s);
    if (!a || !s.wheelSpinning) return true;   // a stop without a spin the server offered
    // Both flags are cleared before anything is checked, so one offer leads to at most one charged
    // stop.
    s.wheelSpinning = false;
    s.wheelOpen = false;
    if (IsPlaying(a->userId)) {
        Notice(s, "You cannot spin the wheel while seated at a table.");
        return true;
    }
    // The prize is the server's draw; what the client says it landed on is only logged.
    const int segment = DrawSegment();
    // Only used in the log line below; -1 is logged when the colour matches no segment.
    const std::optional<int> reported = SegmentOfPixel(PixelFromReport(value, s.wheelOffset));
    const std::int32_t prize = SegmentPrize(segment);
    // The cost follows the offer's mode. The store's SpinWheel can still refuse, as NotAllowed or
    // Insufficient, and the notices below report that.
    const std::int64_t cost = s.wheelMode == kSpinFree ? 0 : kSpinCost;
    const std::int64_t user = a->userId;
    // The day is taken at the stop and passed to the store along with the charge.
    const std::int64_t day = Today();
    auto t = std::make_shared<Transfer>(Transfer::Failed);
    Write(
        s, [user, day, cost, prize, t](AccountStore& st) { *t = st.SpinWheel(user, day, cost, prize); },
        [this, user, segment, reported, prize, cost, t](Session& session) {
            char text[kMaxNoticeText];
            switch (*t) {
                case Transfer::Done: std::snprintf(text, sizeof text, "The wheel gives you %d eCoins!", prize); break;
                case Transfer::Insufficient:
                    std::snprintf(text, sizeof text, "A spin costs %lld eCoins: your balance is too low.",
                                  static_cast<long long>(kSpinCost));
                    break;
                case Transfer::HouseShort:
                    std::snprintf(text, sizeof text, "The house cannot pay prizes just now. Nothing was charged.");
                    break;
                case Transfer::NotAllowed:
                    std::snprintf(text, sizeof text, "Your free spin of today is used already.");
                    break;
                // Failed and any other outcome mean the write did not go through, and the notice
                // says nothing was charged.
                default: std::snprintf(text, sizeof text, "The server is busy: nothing was charged. Try again."); break;
            }
            Notice(session, text);
            Log(kLogInfo, "user %lld: wheel drew segment %d (the client reported %d), prize %d, cost %lld: %s",
                static_cast<long long>(user), segment, reported.value_or(-1), prize, static_cast<long long>(cost),
                *t == Transfer::Done ? "paid" : "refused");
            // Only a spin that was paid resends the profile with the new balance.
            if (*t == Transfer::Done)
                if (const std::optional<Account> after = store_.ById(user)) SendProfile(session, *after);
        });
    return true;
}

}  // namespace server
