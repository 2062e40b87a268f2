/*
 * Fills buffers with bytes from getrandom, handing whatever is still unfilled to /dev/urandom when
 * getrandom fails. On top of that it draws uniform numbers below a bound and builds session tokens
 * from 62 letters and digits.
 */
#include "random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "log.h"

namespace server {
namespace {

constexpr char kTokenAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Leaves out the terminating NUL, so the count is 62.
constexpr std::uint32_t kAlphabetSize = sizeof kTokenAlphabet - 1;

bool FromUrandom(void* out, std::size_t count) {
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (!f) return false;
    const bool ok = std::fread(out, 1, count, f) == count;
    std::fclose(f);
    return ok;
}

}  // namespace

bool RandomBytes(void* out, std::size_t count) {
    auto* p = static_cast<unsigned char*>(out);
    std::size_t got = 0;
    while (got < count) {
        // getrandom may return fewer bytes than asked, so it is called again for the rest until
        // count bytes are in; EINTR retries.
        const ssize_t n = getrandom(p + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FromUrandom(p + got, count - got);
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t RandomBelow(std::uint32_t bound) {
    // Rejection sampling: values past the last whole multiple of bound are drawn again.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        std::uint32_t v = 0;
        if (!RandomBytes(&v, sizeof v)) {
            Log(1, "no randomness from the system");
            std::abort();
        }
        // For bound 62, limit is 4294967292, a whole multiple of 62. The three highest values are
        // redrawn so that each residue is equally likely.
        if (v < limit) return v % bound;
    }
}

std::string NewToken() {
    std::string token(kTokenChars, '0');
    for (char& c : token) c = kTokenAlphabet[RandomBelow(kAlphabetSize)];
    return token;
}

}  // namespace server
