/*
 * Reads the system clock: the local time as an encoded date value, and the raw millisecond tick.
 */
#include <windows.h>

#include "util/clock.h"
#include "util/text/text_dates.h"

namespace kv {

double NowValue() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return EncodeDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                          st.wMilliseconds);
}

uint32_t TickCountMs() { return GetTickCount(); }

}  // namespace kv
