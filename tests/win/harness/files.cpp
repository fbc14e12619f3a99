#include "harness/files.h"

#include <windows.h>

#include <algorithm>

#include "harness/deadline.h"
#include "harness/wide_text.h"
#include "util/win/owners_win.h"

namespace kv::test {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(f.get(), buf, sizeof buf, &n, nullptr)) return false;
        if (n == 0) return true;
        bytes.append(buf, n);
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    return ReadWholeFile(path, bytes) ? bytes : std::string();
}

std::string ChangesOthersMade(const std::string& path, const std::string& scratchFolder) {
    std::string made;
    const HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    if (writer != INVALID_HANDLE_VALUE) {
        made += " write";
        CloseHandle(writer);
    }
    if (DeleteFileA(path.c_str())) made += " delete";
    const std::string moved = scratchFolder + "\\kv_moved_away";
    if (MoveFileA(path.c_str(), moved.c_str())) {
        made += " rename";
        MoveFileA(moved.c_str(), path.c_str());
    }
    const std::string planted = scratchFolder + "\\kv_planted";
    if (WriteWholeFile(planted, "planted") &&
        MoveFileExA(planted.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        made += " replace";
    DeleteFileA(planted.c_str());
    return made.empty() ? made : made.substr(1);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 20));
        if (!::WriteFile(f.get(), bytes.data() + done, want, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

bool CopyFileTo(const std::string& from, const std::string& to) {
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != 0;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    const HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8(fd.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

bool WaitForFile(const std::string& path, unsigned deadline_ms) {
    const Deadline deadline(deadline_ms);
    for (;;) {
        if (FileExists(path)) return true;
        if (deadline.Passed()) return false;
        Sleep(20);
    }
}

}  // namespace kv::test
