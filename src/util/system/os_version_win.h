#pragma once
// The running system's version record in the system's own form.
#include <windows.h>

#include "util/system/os_version.h"

namespace kv {

// The version record (148 bytes), corrected as GetOsVersion; cached.
OSVERSIONINFOA GetOSVersionInfo();

}  // namespace kv
