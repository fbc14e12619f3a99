/*
 * Gets the system's short form of a path, and picks an 8-bit text that names a path: the path
 * itself when ANSI holds it, else its short form.
 */
#include "util/files/short_path.h"

#include <windows.h>

#include "util/text/encoding.h"
#include "util/win/wide_path_win.h"

namespace kv {

std::string ShortPathOf(const std::string& path) {
    const WidePath wide(path, WidePath::Form::AsWritten);
    if (!wide || path.empty()) return std::string();
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetShortPathNameW(wide.c_str(), &buffer[0], DWORD(buffer.size()));
    // Too small: n is the size needed, terminating zero included.
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = GetShortPathNameW(wide.c_str(), &buffer[0], DWORD(buffer.size()));
    }
    // A failing second call, or a name that grew between the calls so that n still fills the
    // buffer, gives the empty string.
    return n > 0 && n < buffer.size() ? Utf8FromWide(buffer.data(), int(n)) : std::string();
}

bool AnsiPathOf(const std::string& path, std::string& ansi) {
    if (AnsiFromUtf8(path, ansi)) return true;
    const std::string shortPath = ShortPathOf(path);
    if (!shortPath.empty() && AnsiFromUtf8(shortPath, ansi)) return true;
    ansi.clear();
    return false;
}

}  // namespace kv
