#pragma once
// Owner of a directory search handle: FindFirstFile's handle is closed
// with FindClose, and its "none" is INVALID_HANDLE_VALUE.
#include <windows.h>

#include <string>
#include <utility>

#include "util/win/wide_path_win.h"

namespace kv {

class FindHandle {
public:
    FindHandle() = default;
    explicit FindHandle(HANDLE h) : h_(h) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    FindHandle(FindHandle&& o) noexcept : h_(o.release()) {}
    FindHandle& operator=(FindHandle&& o) noexcept {
        if (this != &o) { close(); h_ = o.release(); }
        return *this;
    }
    ~FindHandle() { close(); }

    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    explicit operator bool() const { return valid(); }
    bool close() {
        const bool ok = !valid() || FindClose(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }
    HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Starts a search for the pattern (a UTF-8 path); the first entry goes to
// `data` (its name through Utf8FromWide).
inline FindHandle FindFirst(const std::string& pattern, WIN32_FIND_DATAW& data) {
    const WidePath wide(pattern);
    return wide ? FindHandle(FindFirstFileW(wide.c_str(), &data)) : FindHandle();
}

}  // namespace kv
