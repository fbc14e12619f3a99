/*
 * The Win32 side of the run log: appending bytes to a log file, reading the local clock and giving
 * the calling thread's id.
 */
#include <windows.h>

#include "util/runlog.h"
#include "util/win_handle.h"

namespace kv {

// Creates the file if it is missing and shares it for reading and writing, so other writers and
// readers can keep it open. Success means every byte was written at the end.
bool AppendLogFile(const std::string& path, const std::string& bytes) {
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // INVALID_SET_FILE_POINTER can also be a valid position's low part, so only a set last error
    // counts as failure.
    if (SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

LogClock LocalClockNow() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return {st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute, st.wSecond};
}

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace kv
