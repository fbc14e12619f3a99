// The program's path and the system's folders.
#include "util/system/system_folders.h"

#include <windows.h>

#include "util/text/path_text.h"

namespace kv {
namespace {

constexpr DWORD kPathBuffer = 261;

std::string FromBuffer(const char* buffer, DWORD length) {
    return (length > 0 && length < kPathBuffer) ? std::string(buffer, length) : std::string();
}

}  // namespace

std::string ModulePath() {
    // Paths may be longer than MAX_PATH; the call cuts them silently.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, &path[0], DWORD(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ModuleProgramPath(bool nameOnly) {
    const std::string path = ModulePath();
    return TrailingBackslashRule(nameOnly ? FileNameWithoutExt(path, false) : path, false);
}

std::string ProgramFolder(bool trailing) { return TrailingBackslashRule(ExtractFilePath(ModulePath()), trailing); }

std::string WindowsFolder(bool trailing) {
    char buffer[kPathBuffer];
    return TrailingBackslashRule(FromBuffer(buffer, GetWindowsDirectoryA(buffer, kPathBuffer)), trailing);
}

std::string SystemFolder(bool trailing) {
    char buffer[kPathBuffer];
    return TrailingBackslashRule(FromBuffer(buffer, GetSystemDirectoryA(buffer, kPathBuffer)), trailing);
}

std::string TempFolder(bool trailing) {
    char buffer[kPathBuffer];
    return TrailingBackslashRule(FromBuffer(buffer, GetTempPathA(kPathBuffer, buffer)), trailing);
}

}  // namespace kv
