/*
 * The POSIX clocks: the real-time clock for the local date and for Unix seconds, the monotonic
 * clock for the tick and for milliseconds.
 */
#include <ctime>

#include "util/system/clock.h"
#include "util/text/text_dates.h"

namespace kv {

double NowValue() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // A leap second's 60 is clamped to 59; the millisecond comes from the nanoseconds, e.g.
    // 123456789 ns gives 123.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                          int(ts.tv_nsec / 1000000));
}

int64_t UnixSecondsNow() { return int64_t(time(nullptr)); }

uint32_t TickCountMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Cut to 32 bits like the Windows tick, so that it wraps the same way.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

int64_t MillisecondsNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic, so unaffected by changes to the wall clock; it counts from an unspecified start,
    // so only differences mean anything.
    return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
}

}  // namespace kv
