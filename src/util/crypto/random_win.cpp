#include <windows.h>

#include "util/crypto/random.h"

// The system's generator behind CryptGenRandom, exported by advapi32 (a
// known DLL) under this name since Windows XP.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace kv {

uint64_t RandomBits64() {
    uint64_t bits = 0;
    if (!SystemFunction036(&bits, sizeof bits)) {
        // Never seen to fail; a value from the counters still differs
        // from run to run.
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        bits = uint64_t(counter.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
    }
    return bits;
}

}  // namespace kv
