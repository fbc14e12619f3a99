#include <windows.h>

#include <cstdint>
#include <string>

#include "util/trace/run_log.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// How long a writer waits for another to finish its line; after that it
// writes all the same rather than hang the agent.
constexpr DWORD kLockWaitMs = 2000;

// The name of the lock of one log file: the same path in every process,
// case ignored, hashed into a name the system accepts.
std::string LockName(const std::string& path) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        hash = (hash ^ u) * 1099511628211ull;
    }
    char name[40];
    wsprintfA(name, "kv.runlog.%08lX%08lX", static_cast<unsigned long>(hash >> 32),
              static_cast<unsigned long>(hash & 0xFFFFFFFFu));
    return name;
}

// One writer at a time per log file, across processes: the plain agent and
// its X_ copy write the same log at the same time, and a move to the end
// followed by a write would let one overwrite the other's line.
class LogFileLock {
public:
    explicit LogFileLock(const std::string& path) : mutex_(CreateMutexA(nullptr, FALSE, LockName(path).c_str())) {
        if (!mutex_) return;
        const DWORD r = WaitForSingleObject(mutex_.get(), kLockWaitMs);
        held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
    ~LogFileLock() {
        if (held_) ReleaseMutex(mutex_.get());
    }
    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

private:
    KernelHandle mutex_;
    bool held_ = false;
};

}  // namespace

bool AppendLogFile(const std::string& path, const std::string& bytes) {
    const LogFileLock lock(path);
    FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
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
