// The ANSI code page of the system the program runs on.
#include <windows.h>

#include "util/text/encoding.h"

namespace kv {
namespace {

bool IsAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string Utf8FromAnsi(const std::string& ansi) {
    // The same bytes in every ANSI code page, and in UTF-8.
    if (IsAscii(ansi) || GetACP() == CP_UTF8) return ansi;
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &wide[0], n);
    std::string utf8;
    // A code page's letters are never unpaired surrogates.
    Utf8FromUtf16(wide.data(), wide.size(), utf8);
    return utf8;
}

bool AnsiFromUtf8(const std::string& utf8, std::string& ansi) {
    const bool valid = IsUtf8(utf8);
    if (IsAscii(utf8) || (valid && GetACP() == CP_UTF8)) {
        ansi = utf8;
        return true;
    }
    // Letter by letter, so that each byte that is not UTF-8 stands as one
    // '?' of its own.
    std::wstring wide;
    for (size_t at = 0; at < utf8.size();) {
        const int32_t c = DecodeUtf8At(utf8.data(), utf8.size(), at);
        if (c < 0) {
            wide += L'?';
            ++at;
        } else if (c < 0x10000) {
            wide += wchar_t(c);
        } else {
            wide += wchar_t(0xD800 + ((c - 0x10000) >> 10));
            wide += wchar_t(0xDC00 + (c & 0x3FF));
        }
    }
    // No best fit: "Ł" must not come out as an "L" that names another file.
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0, "?",
                                      &usedDefault);
    ansi.assign(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), &ansi[0], n, "?",
                            &usedDefault);
    return valid && !usedDefault && (n > 0 || wide.empty());
}

}  // namespace kv
