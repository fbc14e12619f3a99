// A file's date in the packed form the package entries carry.
#include <windows.h>

#include "util/files/file_date.h"
#include "util/win/wide_path_win.h"

namespace kv {

int32_t FileDosDateTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    WORD date = 0, time = 0;
    const WidePath wide(path);
    if (!wide || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return 0;
    return int32_t(uint32_t(date) << 16 | time);
}

}  // namespace kv
