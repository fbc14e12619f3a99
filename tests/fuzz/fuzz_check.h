#pragma once
// What the fuzz targets share: a check that names what failed before it
// aborts (libFuzzer then keeps the input), and a cheap deterministic
// number drawn from an input, for choices that must repeat with it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kv::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

// FNV-1a over the bytes.
inline uint32_t Hash(const std::string& bytes) {
    uint32_t h = 2166136261u;
    for (const char c : bytes) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

}  // namespace kv::fuzz

#define FUZZ_CHECK(cond) ((cond) ? void(0) : ::kv::fuzz::Fail(#cond, __FILE__, __LINE__))
