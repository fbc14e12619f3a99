// Whether files and folders exist, and making folders with their parents.
#include <windows.h>

#include "util/files/file_exists.h"
#include "util/text/path_text.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// Trailing backslashes are stripped, so "C:\Games\" and "C:\Games" name the same folder for the
// checks below.
std::string WithoutTrailingBackslash(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// This returns INVALID_FILE_ATTRIBUTES both when the path cannot be converted and when nothing is
// there, so both tests below answer false.
DWORD Attributes(const std::string& path) {
    const WidePath wide(path);
    return wide ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool FileExists(const std::string& path) {
    const DWORD attr = Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
    const DWORD attr = Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFolderWithParents(const std::string& folder) {
    const std::string dir = WithoutTrailingBackslash(folder);
    // "C:\" trims to "C:", whose length is 2, so the climb stops there and returns true; only an
    // empty path returns false.
    if (dir.size() < 3 || FolderExists(dir)) return !dir.empty();
    const std::string parent = ExtractFilePath(dir);
    // The parent's result is ignored; CreateDirectoryW below fails if the parent is still missing.
    if (!parent.empty() && parent != dir) MakeFolderWithParents(parent);
    const WidePath wide(dir);
    // A folder that already exists after a failed create, for example one made meanwhile, still
    // counts as success.
    return (wide && CreateDirectoryW(wide.c_str(), nullptr) != 0) || FolderExists(dir);
}

}  // namespace kv
