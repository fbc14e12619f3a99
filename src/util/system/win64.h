#pragma once
// Whether this 32-bit process runs on a 64-bit Windows.

namespace kv {

// A 32-bit process on a 64-bit Windows: every probe (GetNativeSystemInfo,
// IsWow64Process, the WOW64 redirection pair, GetSystemWow64DirectoryA,
// RegDeleteKeyExA) found by name and answering yes (cached).
bool Is64BitWindows();

}  // namespace kv
