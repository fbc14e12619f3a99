#pragma once
// A tool-help snapshot of the running processes, closed by its owner.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {

// A failed snapshot is INVALID_HANDLE_VALUE, like a file handle.
using SnapshotHandle = FileHandle;

inline SnapshotHandle ProcessSnapshot() { return SnapshotHandle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)); }

// Calls visit(entry) for each process of the snapshot until it returns
// false; false when the snapshot holds no entry.
template <class Visit>
bool ForEachProcess(const SnapshotHandle& snapshot, Visit&& visit) {
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot.get(), &entry)) return false;
    do {
        if (!visit(static_cast<const PROCESSENTRY32W&>(entry))) break;
        entry.dwSize = sizeof entry;
    } while (Process32NextW(snapshot.get(), &entry));
    return true;
}

// The executable the entry names, in UTF-8 like every path.
inline std::string ExeFileOf(const PROCESSENTRY32W& entry) { return Utf8FromWide(entry.szExeFile); }

}  // namespace kv
