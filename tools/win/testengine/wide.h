#pragma once
// The engine keeps every text in UTF-8 and reaches the system through its
// wide calls, as a real engine must: its path, its command line and the
// files it names may hold any letter. The system's own conversion is used
// here, independent of the stub's, so that the record shows what the
// engine really received.
#include <windows.h>

#include <string>

namespace kv::testengine {

inline std::string Utf8Of(const wchar_t* text, int size = -1) {
    if (text == nullptr || size == 0) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, size, &out[0], n, nullptr, nullptr);
    // With size -1 the terminating zero was converted too.
    if (size < 0 && !out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

inline std::wstring WideOf(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], n);
    return out;
}

}  // namespace kv::testengine
