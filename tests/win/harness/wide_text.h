#pragma once
// The tests keep paths in UTF-8, as the program does, and reach the system
// through its wide calls, so that a test can make, start and read back
// folders and files whose names hold any letter. The system's own
// conversion is used, independent of the program's under test.
#include <windows.h>

#include <string>

namespace kv::test {

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], n);
    return out;
}

inline std::string Utf8(const wchar_t* text, int size = -1) {
    if (text == nullptr) return std::string();
    const std::wstring whole = size < 0 ? std::wstring(text) : std::wstring(text, size_t(size));
    if (whole.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, whole.data(), int(whole.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, whole.data(), int(whole.size()), &out[0], n, nullptr, nullptr);
    return out;
}

inline bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The system's short (8.3) and long forms of an existing path; empty when
// it has none.
inline std::string ShortPath(const std::string& path) {
    wchar_t buf[32768];
    const DWORD n = GetShortPathNameW(Wide(path).c_str(), buf, 32768);
    return n == 0 || n >= 32768 ? std::string() : Utf8(buf, int(n));
}
inline std::string LongPath(const std::string& path) {
    wchar_t buf[32768];
    const DWORD n = GetLongPathNameW(Wide(path).c_str(), buf, 32768);
    return n == 0 || n >= 32768 ? std::string() : Utf8(buf, int(n));
}

}  // namespace kv::test
