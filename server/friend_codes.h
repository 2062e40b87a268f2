// The friend codes of the open private tables: handed out at random among the free
// ones, four digits while any four-digit code is free, then five. Taking and giving
// back a code costs the same however many are in use (a pool of the free codes per
// length, each code knowing its place in it); the five-digit pool is only made once
// the four-digit one has run out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace server {

inline constexpr std::int32_t kFourDigitCodeMin = 1000;     // 1000 .. 9999
inline constexpr std::int32_t kFourDigitCodes = 9000;
inline constexpr std::int32_t kFiveDigitCodeMin = 10000;    // 10000 .. 99999
inline constexpr std::int32_t kFiveDigitCodes = 90000;
// Private tables that can be open at once.
inline constexpr std::int32_t kFriendCodeSpan = kFourDigitCodes + kFiveDigitCodes;

class FriendCodes {
public:
    // A free code, now in use; 0 when every code is taken.
    std::int32_t Take();
    // The code is free again (a code not in use is ignored).
    void Give(std::int32_t code);
    // Taken and not given back.
    std::size_t InUse() const { return inUse_; }

private:
    struct Pool {
        std::int32_t min = 0;
        std::int32_t count = 0;
        std::vector<std::int32_t> free;    // the free codes, in no order
        std::vector<std::int32_t> place;   // each code's index in free; -1 when taken
        bool made = false;
    };
    static void Make(Pool& pool);
    std::array<Pool, 2> pools_{Pool{kFourDigitCodeMin, kFourDigitCodes, {}, {}, false},
                               Pool{kFiveDigitCodeMin, kFiveDigitCodes, {}, {}, false}};
    std::size_t inUse_ = 0;
};

}  // namespace server
