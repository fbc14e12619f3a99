/*
 * Maps 64 random bits onto an inclusive range.
 */
#include "util/crypto/random.h"

namespace kv {

int64_t RandomRange64(int64_t low, int64_t high) {
    if (high < low) {
        const int64_t t = low;
        low = high;
        high = t;
    }
    // Unsigned wrapping: -5..5 gives span 11; INT64_MIN..INT64_MAX wraps to 0, so r is used whole.
    const uint64_t span = uint64_t(high) - uint64_t(low) + 1;  // 0: the whole range
    const uint64_t r = RandomBits64();
    return int64_t(uint64_t(low) + (span == 0 ? r : r % span));
}

}  // namespace kv
