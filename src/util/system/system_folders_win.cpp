// The program's path and the system's folders, from the system's wide
// calls, in UTF-8.
#include "util/system/system_folders.h"

#include <windows.h>

#include "util/text/path_text.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// What one of the system's folder calls writes: `call(size, buffer)` gives
// the length written, or the size needed when the buffer was too small.
template <class Call>
std::string SystemPath(Call call) {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (int round = 0; round < 2; ++round) {
        const DWORD n = call(DWORD(buffer.size()), &buffer[0]);
        if (n == 0) return std::string();
        if (n < buffer.size()) return Utf8FromWide(buffer.data(), int(n));
        buffer.resize(n + 1);
    }
    return std::string();
}

}  // namespace

std::string ModulePath() {
    // Paths may be longer than MAX_PATH; the call cuts them silently.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) return Utf8FromWide(path.data(), int(n));
        path.resize(path.size() * 2);
    }
}

std::string ModuleProgramPath(bool nameOnly) {
    const std::string path = ModulePath();
    return TrailingBackslashRule(nameOnly ? FileNameWithoutExt(path, false) : path, false);
}

std::string ProgramFolder(bool trailing) { return TrailingBackslashRule(ExtractFilePath(ModulePath()), trailing); }

std::string WindowsFolder(bool trailing) {
    return TrailingBackslashRule(SystemPath([](DWORD size, wchar_t* buffer) { return GetWindowsDirectoryW(buffer, size); }),
                                 trailing);
}

std::string SystemFolder(bool trailing) {
    return TrailingBackslashRule(SystemPath([](DWORD size, wchar_t* buffer) { return GetSystemDirectoryW(buffer, size); }),
                                 trailing);
}

std::string TempFolder(bool trailing) {
    return TrailingBackslashRule(SystemPath([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); }),
                                 trailing);
}

}  // namespace kv
