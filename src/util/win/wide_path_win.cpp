#include "util/win/wide_path_win.h"

#include <windows.h>

#include <cwchar>

#include "util/text/encoding.h"

static_assert(sizeof(wchar_t) == 2, "the system's wide texts are UTF-16");

namespace kv {
namespace {

// Below this length every wide call takes a path as it is; CreateDirectory
// is the first to refuse a longer one (MAX_PATH less room for an 8.3 name).
constexpr size_t kLongPath = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* start) {
    return text.compare(0, std::wcslen(start), start) == 0;
}

// With the prefix the system takes the path literally: it must already be
// the one it would have made of it.
bool Normalised(const std::wstring& path) {
    if (path.find(L'/') != std::wstring::npos) return false;
    const std::wstring padded = path + L'\\';
    return padded.find(L"\\.\\") == std::wstring::npos && padded.find(L"\\..\\") == std::wstring::npos;
}

void AddLongPathPrefix(std::wstring& path) {
    if (path.size() < kLongPath || !Normalised(path)) return;
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool share = StartsWith(path, L"\\\\") && !StartsWith(path, L"\\\\?\\") && !StartsWith(path, L"\\\\.\\");
    if (drive) path.insert(0, L"\\\\?\\");
    if (share) path.replace(0, 2, L"\\\\?\\UNC\\");
}

}  // namespace

WidePath::WidePath(const std::string& utf8, Form form) {
    ok_ = Utf16FromUtf8(utf8, text_);
    if (!ok_) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return;
    }
    if (form == Form::Object) AddLongPathPrefix(text_);
}

bool OemFromUtf8(const std::string& utf8, std::string& oem) {
    oem.clear();
    std::wstring wide;
    if (!Utf16FromUtf8(utf8, wide)) return false;
    if (wide.empty()) return true;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0,
                                      "?", &usedDefault);
    if (n <= 0) return false;
    oem.resize(size_t(n));
    WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), &oem[0], n, "?",
                        &usedDefault);
    return !usedDefault;
}

std::string Utf8FromWide(const wchar_t* text, int size) {
    std::string utf8;
    if (text == nullptr) return utf8;
    const size_t length = size < 0 ? std::wcslen(text) : size_t(size);
    if (!Utf8FromUtf16(text, length, utf8)) SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return utf8;
}

}  // namespace kv
