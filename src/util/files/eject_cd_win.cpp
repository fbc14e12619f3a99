// Ejecting the medium of a CD-ROM drive, so that the next disk of a
// spanned setup can be inserted.
#include <windows.h>
#include <winioctl.h>

static_assert(IOCTL_STORAGE_EJECT_MEDIA == 0x2D4808, "storage eject-media request");

#include "util/files/eject_cd.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// Opens an existing device by name and lets others read and write it; the checks below treat a
// handle that tests false as a failed open.
FileHandle OpenDevice(const std::string& device, DWORD access) {
    return FileHandle(CreateFileW(WidePath(device).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
}

// The raw handle value as decimal text, so that the trace lines show which open succeeded or
// failed.
std::string HandleText(const FileHandle& h) { return IntToStr(int64_t(intptr_t(h.get()))); }

}  // namespace

bool EjectCD(const std::string& path) {
    if (path.empty()) return false;
    // Only the first character is taken as the drive letter: "d:\setup" gives 'D', while a path
    // starting with '\' falls outside A to Z and returns false.
    const char letter = UpperCase(path.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') return false;
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeW(WidePath(root).c_str()) != DRIVE_CDROM) return false;

    // "\\.\D:" names the drive's device rather than its root folder, which is what the eject
    // request needs.
    const std::string device = std::string("\\\\.\\") + letter + ":";
    FileHandle h = OpenDevice(device, GENERIC_READ | GENERIC_WRITE);
    TraceLine("EjectCD-2: " + device + " " + HandleText(h));
    // Read and write access may be refused, so the device is opened again for reading only.
    if (!h) {
        h = OpenDevice(device, GENERIC_READ);
        TraceLine("EjectCD-3: " + device + " " + HandleText(h));
    }
    if (!h) return false;
    DWORD returned = 0;
    const bool ok =
        DeviceIoControl(h.get(), IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
    // The handle is closed before returning; the result is that of the eject request alone.
    h.close();
    return ok;
}

}  // namespace kv
