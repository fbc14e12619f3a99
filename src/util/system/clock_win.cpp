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

uint32_t TickCountMs() { return GetTickCount(); }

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
