// The submit of each form: the length conditions, the one request it sends, and the
// fields it empties afterwards. Return and a click on a submit box come here.
//
// A submit the client refuses sends nothing and says why beside the field, and the
// text stays for correction: a number too short, an empty amount, a user ID or amount
// that is not all digits, 0 or past the 32-bit range. Money does not leave on the submit:
// cash-out and cash-in ask first with the amount and where it goes (screens/money_ask.h),
// and their fields are emptied when the player says yes. The sign-in forms keep their
// text after sending too: a number, code or nickname the server refuses can be mended,
// and the next screen starts blank anyway. The one-time code keeps its leading-number
// reading; a friend code or referral ID that is not all digits sends nothing.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "core/screen.h"
#include "net/send.h"
#include "wire/nickname.h"
#include "wire/packets_out.h"
#include "screens/money_ask.h"
#include "screens/text_field.h"

namespace screens {
namespace {

constexpr std::size_t kMobileMinLength = 11;     // mobile and e-wallet numbers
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

// Whether a text is digits and nothing else (a code; its length is checked apart).
bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A user ID or amount: digits only, from 1 to the largest 32-bit number; nothing else.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kMax) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

constexpr std::size_t kHintBufferSize = 100;

std::string Format(const char* format, std::int32_t value) {
    char text[kHintBufferSize];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}
constexpr char kNotANumber[] = "Digits only, from 1 to %d.";
constexpr char kMobileTooShort[] = "A mobile number has 11 or 12 digits.";
// Our server's codes have six digits; a server that sends four is still served.
constexpr char kCodeTooShort[] = "The code has 4 to 6 digits.";
constexpr char kReferralTooShort[] = "A referral ID has 4 or 5 digits.";
constexpr char kFriendCodeTooShort[] = "A friend code has 4 to 6 digits.";
constexpr char kUserIdTooShort[] = "A user ID has at least 4 digits.";
constexpr char kNoAmount[] = "Type an amount.";

// Says why beside the field; the field keeps its text. False, for the caller's test.
bool Refuse(TextField* f, const char* why) {
    if (f != nullptr) f->hint = why;
    return false;
}

// Whether the field holds at least min bytes; otherwise says why.
bool LongEnough(TextField* f, std::size_t min, const char* why) {
    if (f == nullptr) return false;
    return f->text.size() >= min || Refuse(f, why);
}

// The number of a field, or why it holds none beside it.
std::optional<std::int32_t> NumberOf(TextField& f) {
    std::optional<std::int32_t> n = WholeNumber(f.text);
    if (!n) {
        char text[kHintBufferSize];
        std::snprintf(text, sizeof text, kNotANumber, std::numeric_limits<std::int32_t>::max());
        f.hint = text;
    }
    return n;
}

// Both numbers of a wallet form; each bad one has its notice.
struct Numbers {
    std::optional<std::int32_t> first;
    std::optional<std::int32_t> second;
    bool Valid() const { return first && second; }
};
Numbers NumbersOf(TextField& first, TextField& second) { return {NumberOf(first), NumberOf(second)}; }

// Both fields of a two-input screen, or nothing when the list lacks one.
struct Pair {
    TextField* first;
    TextField* second;
};
Pair PairOf(std::int32_t screen) { return {FieldOf(screen, 0), FieldOf(screen, 1)}; }

// Both fields of a wallet form long enough (each refused one says why).
bool PairLongEnough(const Pair& p, std::size_t minFirst, const char* whyFirst) {
    const bool first = LongEnough(p.first, minFirst, whyFirst);
    const bool second = LongEnough(p.second, 1, kNoAmount);
    return first && second;
}

void SubmitAddECoins() {
    const Pair p = PairOf(core::kScreenAddECoins);
    if (p.first && p.second && p.first->text.size() >= kCodeMinLength && !p.second->text.empty()) {
        const Numbers n = NumbersOf(*p.first, *p.second);
        // A bad number keeps the screen, so it can be mended; Escape still leaves.
        if (!n.Valid()) return;
        net::SendPacket(net::BuildAddECoins(*n.first, *n.second));
        p.second->text.clear();
        p.first->text.clear();
    }
    // Always back where the screen was opened from; the two screens swap, so Escape
    // returns here.
    core::ChangeScreen(core::Screen().PreviousState);
}

}  // namespace

void SubmitFields() {
    // A question about money is up: only its own buttons answer it.
    if (MoneyAskShown()) return;
    const std::int32_t screen = core::Screen().CurrentState;
    TextField* first = FieldOf(screen, 0);
    switch (screen) {
        case core::kScreenMobile:
            if (LongEnough(first, kMobileMinLength, kMobileTooShort)) {
                net::SendPacket(net::BuildMobileSignIn(first->text));
            }
            break;
        case core::kScreenNickname:
            // The server's own rule, in its words; a nickname it refuses (taken) stays to be mended.
            if (first != nullptr && (wire::IsValidNickname(first->text) || Refuse(first, wire::kNicknameRule))) {
                net::SendPacket(net::BuildSetNickname(first->text));
            }
            break;
        case core::kScreenOtp:
            if (LongEnough(first, kCodeMinLength, kCodeTooShort)) {
                net::SendPacket(net::BuildOneTimeCode(ToInt32(first->text)));
            }
            break;
        case core::kScreenReferral:
            if (LongEnough(first, kCodeMinLength, kReferralTooShort) &&
                (AllDigits(first->text) || Refuse(first, kReferralTooShort))) {
                net::SendPacket(net::BuildReferralId(ToInt32(first->text)));
            }
            break;
        case core::kScreenCashIn: {
            const Pair p = PairOf(screen);
            if (PairLongEnough(p, kCodeMinLength, kUserIdTooShort)) {
                const Numbers n = NumbersOf(*p.first, *p.second);
                if (!n.Valid()) break;
                AskBeforeSending(Format("Cash in %d eCoins?", *n.second),
                                 {Format("%d eCoins from your agent eCoins go to the player", *n.second),
                                  Format("with user ID %d.", *n.first)},
                                 "Cash In", net::BuildCashIn(*n.first, *n.second));
            }
            break;
        }
        case core::kScreenFriendCode:
            // The code stays in the field for the next join. A code that is not all digits
            // is no code: nothing is sent (it once went out as its leading number, often 0).
            if (LongEnough(first, kCodeMinLength, kFriendCodeTooShort) &&
                (AllDigits(first->text) || Refuse(first, kFriendCodeTooShort))) {
                net::SendPacket(
                    net::BuildTableRequest(kFriendJoinMode, kFriendJoinKey, kFriendJoinFlag, ToInt32(first->text)));
            }
            break;
        case core::kScreenAddECoins: SubmitAddECoins(); break;
        case core::kScreenCashOut: {
            const Pair p = PairOf(screen);
            if (PairLongEnough(p, kMobileMinLength, kMobileTooShort)) {
                const std::optional<std::int32_t> amount = NumberOf(*p.second);
                if (!amount) break;
                AskBeforeSending(Format("Cash out %d eCoins?", *amount),
                                 {Format("%d eCoins leave your balance", *amount),
                                  "for the e-wallet of mobile number " + p.first->text + "."},
                                 "Cash Out", net::BuildCashOut(p.first->text, *amount));
            }
            break;
        }
        default: break;
    }
}

}  // namespace screens
