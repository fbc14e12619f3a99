#pragma once
// The system's millisecond tick (the local date and time is NowValue in
// util/text_utils.h).
#include <cstdint>

namespace kv {

// Milliseconds since the system started, as a 32-bit count that wraps
// about every 49.7 days: compare two ticks by their unsigned difference.
uint32_t TickCountMs();

}  // namespace kv
