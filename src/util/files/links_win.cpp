// Links (junctions, symbolic links, other reparse points) told apart from
// plain folders, and removed as themselves.
#include <windows.h>

#include "util/files/links.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

bool Has(DWORD attributes, DWORD flag) { return attributes != INVALID_FILE_ATTRIBUTES && (attributes & flag) != 0; }

DWORD Attributes(const std::string& path) {
    const WidePath wide(path);
    return wide ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool IsLink(const std::string& path) {
    return Has(Attributes(path), FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsPlainFolder(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return Has(attributes, FILE_ATTRIBUTE_DIRECTORY) && !Has(attributes, FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RemoveLink(const std::string& path) {
    // Opened as itself (not what it points at), and deleted through that
    // handle only when the handle shows a reparse point: a system that
    // resolves links when opening them (Wine does) hands back the target,
    // and a link swapped for a real folder after the caller looked must
    // not be deleted either.
    const WidePath wide(path);
    if (!wide) return false;
    FileHandle link(CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!link) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(link.get(), &info)) return false;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        SetLastError(ERROR_NOT_A_REPARSE_POINT);
        return false;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(link.get(), FileDispositionInfo, &disposition, sizeof disposition)) return false;
    // The entry goes when its last handle is closed.
    return link.close();
}

}  // namespace kv
