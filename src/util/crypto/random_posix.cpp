/*
 * Reads 64 bits from /dev/urandom.
 */
#include <cstdio>

#include "util/crypto/random.h"

namespace kv {

uint64_t RandomBits64() {
    uint64_t bits = 0;
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        // A missing device or a short read returns 0.
        if (std::fread(&bits, sizeof bits, 1, f) != 1) bits = 0;
        std::fclose(f);
    }
    return bits;
}

}  // namespace kv
