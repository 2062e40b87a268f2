// The submit of each form: the length conditions, the one request it sends, and the
// fields it empties afterwards. Return and a click on a submit box come here.
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "core/screen.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "screens/text_field.h"

namespace screens {
namespace {

constexpr std::size_t kMobileMinLength = 11;     // mobile and e-wallet numbers
constexpr std::size_t kNicknameMinLength = 3;
constexpr std::size_t kCodeMinLength = 4;        // one-time, referral, friend codes and user IDs
constexpr std::uint8_t kFriendJoinMode = 0;      // F1/03 byte 7 of a friend-code join
constexpr std::uint8_t kFriendJoinKey = 0;       // F1/03 byte 8
constexpr std::uint8_t kFriendJoinFlag = 1;      // F1/03 byte 9

// The field of the current screen with this focus number (list order).
TextField* FieldOf(std::int32_t screen, std::uint8_t focusId) {
    for (auto& f : Fields().TextFields) {
        if (f->screen == screen && f->focusId == focusId) return f.get();
    }
    return nullptr;
}

// The leading decimal number of a text as the C library reads it (white space, a
// sign, digits up to the first non-digit; no number gives 0), but clamped to the
// 32-bit range instead of undefined past it.
std::int32_t ToInt32(const std::string& text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMax + 1) break;   // past the range either way: stop before it can overflow
    }
    if (negative) value = -value;
    if (value > kMax) return static_cast<std::int32_t>(kMax);
    if (value < kMin) return static_cast<std::int32_t>(kMin);
    return static_cast<std::int32_t>(value);
}

// Both fields of a two-input screen, or nothing when the list lacks one.
struct Pair {
    TextField* first;
    TextField* second;
};
Pair PairOf(std::int32_t screen) { return {FieldOf(screen, 0), FieldOf(screen, 1)}; }

void SubmitAddECoins() {
    const Pair p = PairOf(core::kScreenAddECoins);
    if (p.first && p.second && p.first->text.size() >= kCodeMinLength && !p.second->text.empty()) {
        net::SendPacket(net::BuildAddECoins(ToInt32(p.first->text), ToInt32(p.second->text)));
        p.second->text.clear();
        p.first->text.clear();
    }
    // Always back where the screen was opened from; the two screens swap, so Escape
    // returns here.
    core::ChangeScreen(core::Screen().PreviousState);
}

}  // namespace

void SubmitFields() {
    const std::int32_t screen = core::Screen().CurrentState;
    TextField* first = FieldOf(screen, 0);
    switch (screen) {
        case core::kScreenMobile:
            if (first && first->text.size() >= kMobileMinLength) {
                net::SendPacket(net::BuildMobileSignIn(first->text));
                first->text.clear();
            }
            break;
        case core::kScreenNickname:
            if (first && first->text.size() >= kNicknameMinLength) {
                net::SendPacket(net::BuildSetNickname(first->text));
                first->text.clear();
            }
            break;
        case core::kScreenOtp:
            if (first && first->text.size() >= kCodeMinLength) {
                net::SendPacket(net::BuildOneTimeCode(ToInt32(first->text)));
                first->text.clear();
            }
            break;
        case core::kScreenReferral:
            if (first && first->text.size() >= kCodeMinLength) {
                net::SendPacket(net::BuildReferralId(ToInt32(first->text)));
                first->text.clear();
            }
            break;
        case core::kScreenCashIn: {
            const Pair p = PairOf(screen);
            if (p.first && p.second && p.first->text.size() >= kCodeMinLength && !p.second->text.empty()) {
                net::SendPacket(net::BuildCashIn(ToInt32(p.first->text), ToInt32(p.second->text)));
                p.first->text.clear();
                p.second->text.clear();
            }
            break;
        }
        case core::kScreenFriendCode:
            // The code stays in the field for the next join.
            if (first && first->text.size() >= kCodeMinLength) {
                net::SendPacket(
                    net::BuildTableRequest(kFriendJoinMode, kFriendJoinKey, kFriendJoinFlag, ToInt32(first->text)));
            }
            break;
        case core::kScreenAddECoins: SubmitAddECoins(); break;
        case core::kScreenCashOut: {
            const Pair p = PairOf(screen);
            if (p.first && p.second && p.first->text.size() >= kMobileMinLength && !p.second->text.empty()) {
                net::SendPacket(net::BuildCashOut(p.first->text, ToInt32(p.second->text)));
                p.first->text.clear();
                p.second->text.clear();
            }
            break;
        }
        default: break;
    }
}

}  // namespace screens
