// The running system's version record and kind.
#include "util/system/os_version_win.h"

#include <cstring>

#include "util/files/exe_version.h"
#include "util/system/system_folders.h"
#include "util/system/win64.h"

namespace kv {
namespace {

enum class TriState { Unknown, No, Yes };

// The service-pack text is measured with strnlen bounded by the field's size, so a field filled to
// its end without a zero byte still stops at the field's end.
OsVersion FromRecord(const OSVERSIONINFOA& r) {
    OsVersion v;
    v.major = r.dwMajorVersion;
    v.minor = r.dwMinorVersion;
    v.build = r.dwBuildNumber;
    v.platformId = r.dwPlatformId;
    v.servicePack.assign(r.szCSDVersion, strnlen(r.szCSDVersion, sizeof r.szCSDVersion));
    return v;
}

const OSVERSIONINFOA& CachedRecord() {
    static OSVERSIONINFOA record;
    static bool filled = false;
    if (!filled) {
        filled = true;
        // The call reads dwOSVersionInfoSize to learn which record form it is asked to fill, so
        // the size must be set before the call.
        std::memset(&record, 0, sizeof record);
        record.dwOSVersionInfoSize = sizeof record;
        GetVersionExA(&record);
        OsVersion v = FromRecord(record);
        if (MayUnderReport(v)) {
            v = CorrectedOsVersion(v, GetProductVersion(SystemFolder(true) + "kernel32.dll", 1, 4));
            record.dwMajorVersion = v.major;
            record.dwMinorVersion = v.minor;
            record.dwBuildNumber = v.build;
        }
    }
    return record;
}

}  // namespace

// The header promises callers these exact record sizes.
static_assert(sizeof(OSVERSIONINFOA) == 148, "the version record is 148 bytes");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "the extended version record is 156 bytes");

OSVERSIONINFOA GetOSVersionInfo() { return CachedRecord(); }

OsVersion GetOsVersion() { return FromRecord(CachedRecord()); }

bool IsNT() { return IsNTVersion(GetOsVersion()); }

bool IsXP() {
    static TriState cache = TriState::Unknown;
    // The answer is worked out once and kept in the tri-state, so later calls do not fetch the
    // version again.
    if (cache == TriState::Unknown) cache = IsXPVersion(GetOsVersion()) ? TriState::Yes : TriState::No;
    return cache == TriState::Yes;
}

bool IsWin8OrLater() { return IsWin8OrLaterVersion(GetOsVersion()); }

// A nonzero SM_SERVERR2 counts as a server at once. Otherwise the extended record is asked for
// fresh on each call, without the cache. A failed call answers false, and a domain controller
// counts as a server.
bool IsServer() {
    if (GetSystemMetrics(SM_SERVERR2) != 0) return true;
    OSVERSIONINFOEXA ex;
    std::memset(&ex, 0, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    // The extended record starts with the basic record's fields, and its larger size field makes
    // the call fill the extra fields as well.
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) return false;
    return ex.wProductType == VER_NT_DOMAIN_CONTROLLER || ex.wProductType == VER_NT_SERVER;
}

OsDescription DescribeOS() {
    const OsVersion v = GetOsVersion();
    // The probes only matter on NT; they are cheap and cached anyway.
    return DescribeOSFrom(v, Is64BitWindows(), IsServer());
}

void DescribeOS(std::string& version, std::string& name, std::string& servicePack, uint32_t& kind,
                uint32_t& build) {
    const OsDescription d = DescribeOS();
    version = d.version;
    name = d.name;
    servicePack = d.servicePack;
    kind = d.kind;
    build = d.build;
}

// Builds the whole description on each call, server probe included, and keeps only the kind.
uint32_t GetOSKind() { return DescribeOS().kind; }

}  // namespace kv
