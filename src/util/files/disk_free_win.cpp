// Free disk space, through the extended query where the system has it.
#include <windows.h>

#include "util/files/disk_free.h"
#include "util/win/system_library_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

using GetDiskFreeSpaceExFn = BOOL(WINAPI*)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

enum class Presence { Unknown, Absent, Present };

Presence g_extended = Presence::Unknown;
GetDiskFreeSpaceExFn g_getDiskFreeSpaceEx = nullptr;

// The first Windows 95 release lacks the extended query, which is also the
// only one that reports more than 2 GB correctly.
bool ExtendedQueryPresent() {
    if (g_extended == Presence::Unknown) {
        const ModuleHandle kernel = LoadSystemLibrary("kernel32.dll");
        // Every process has kernel32 loaded from its start, so the address
        // stays valid after this extra reference is released.
        const FARPROC proc = kernel ? GetProcAddress(kernel.get(), "GetDiskFreeSpaceExW") : nullptr;
        g_getDiskFreeSpaceEx = reinterpret_cast<GetDiskFreeSpaceExFn>(reinterpret_cast<void (*)()>(proc));
        g_extended = g_getDiskFreeSpaceEx ? Presence::Present : Presence::Absent;
    }
    return g_extended == Presence::Present;
}

bool ExtendedFree(const std::string& path, double& bytes) {
    ULARGE_INTEGER avail{}, total{}, totalFree{};
    const WidePath wide(path);
    if (!wide || !g_getDiskFreeSpaceEx || !g_getDiskFreeSpaceEx(wide.OrNull(), &avail, &total, &totalFree))
        return false;
    bytes = double(avail.QuadPart);
    return true;
}

}  // namespace

double DiskFreeQuery(const std::string& path, bool extendedQuery) {
    if (extendedQuery && ExtendedQueryPresent()) {
        double bytes = 0;
        const std::string query = DiskFreeQueryPath(path, true);
        if (ExtendedFree(query, bytes)) return bytes;
        if (ExtendedFree(DriveRootOf(path), bytes)) return bytes;
        return -1;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    const WidePath root(DiskFreeQueryPath(path, false));
    if (!root ||
        !GetDiskFreeSpaceW(root.OrNull(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
        return -1;
    }
    const uint32_t clusterBytes = uint32_t(sectorsPerCluster * bytesPerSector);
    return double(clusterBytes) * double(freeClusters);
}

double DiskFree(const std::string& path) { return DiskFreeQuery(path, ExtendedQueryPresent()); }

}  // namespace kv
