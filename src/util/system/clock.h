#pragma once
// The system's clocks: the millisecond tick, the high-resolution counter
// and the local date and time.
#include <cstdint>

namespace kv {

// Milliseconds since the system started, as a 32-bit count that wraps
// about every 49.7 days: compare two ticks by their unsigned difference.
uint32_t TickCountMs();

// Milliseconds of the high-resolution counter.
int64_t MillisecondsNow();

// The local date and time now as a time value (util/text/text_dates.h).
double NowValue();

// Seconds since 1 January 1970, UTC: the clock of HTTP dates.
int64_t UnixSecondsNow();

}  // namespace kv
