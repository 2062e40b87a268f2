/*
 * Parses a leading decimal integer the way atoi reads one: blanks skipped, an optional sign, then
 * digits up to the first non-digit. No digits yields 0, and out-of-range values saturate to the
 * int32 limits.
 */
#include "wire/decimal.h"

#include <limits>

namespace net {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t ParseDecimal(std::string_view text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // 2147483648, one past kMax, so "-2147483648" parses exactly.
    constexpr std::int64_t kMinMagnitude = -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::int64_t limit = negative ? kMinMagnitude : kMax;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Past the limit every further digit only grows it: stop there.
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace net
