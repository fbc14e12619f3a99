/*
 * Each function converts its UTF-8 paths to wide paths and calls the matching system function; a
 * path that cannot be converted returns false.
 */
#include "util/files/file_ops.h"

#include <windows.h>

#include "util/win/wide_path_win.h"

namespace kv {

bool DeleteFileAt(const std::string& path) {
    const WidePath wide(path);
    return wide && DeleteFileW(wide.c_str()) != 0;
}

bool CopyFileOver(const std::string& from, const std::string& to) {
    const WidePath source(from), target(to);
    // FALSE here allows an existing target to be overwritten.
    return source && target && CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
}

bool MoveFileOver(const std::string& from, const std::string& to) {
    const WidePath source(from), target(to);
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
    return source && target && MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace kv
