/*
 * The Win32 clocks: the local time for date values, the system file time for Unix seconds,
 * GetTickCount and the performance counter.
 */
#include <windows.h>

#include "util/system/clock.h"
#include "util/text/text_dates.h"

namespace kv {

double NowValue() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                          st.wMilliseconds);
}

int64_t UnixSecondsNow() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    // 100-ns steps since 1601; 1970 is 11644473600 s later.
    const uint64_t steps = uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
    // For example, 11644473600 seconds' worth of steps, 116444736000000000, is 1 January 1970 and
    // gives 0.
    return int64_t(steps / 10000000u) - 11644473600LL;
}

uint32_t TickCountMs() { return GetTickCount(); }

// The factor is computed once. A frequency of 10000000 gives 0.0001, so a counter of 25000000
// reads as 2500 ms. Without a counter the factor is 0, and every result is 0.
int64_t MillisecondsNow() {
    static const double factor = [] {
        LARGE_INTEGER frequency{};
        return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? 1000.0 / double(frequency.QuadPart)
                                                                                 : 0.0;
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<int64_t>(double(counter.QuadPart) * factor);
}

}  // namespace kv
