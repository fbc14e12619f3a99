#pragma once
// The one random source of the system: the operating system's generator,
// so that no value drawn here can be predicted from the clock.
#include <cstdint>

namespace kv {

// 64 random bits from the system's generator.
uint64_t RandomBits64();

// A number from `low` to `high`, both included (the bounds may come in
// either order).
int64_t RandomRange64(int64_t low, int64_t high);

}  // namespace kv
