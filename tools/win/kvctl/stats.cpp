/*
 * Gathers what the agent's process holds of the system and formats it as one text line. AgentStats
 * opens the process and asks the system for its handle count, memory counters and GUI object
 * counts. When the per-process handle count is 0, ListedHandles counts the process's entries in
 * the system-wide handle list instead. Windows are counted by walking every top-level window and,
 * for those owned by the process, all their children. Any count the system cannot give stays 0 in
 * the line.
 */
#include "stats.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "util/win/owners_win.h"

namespace kvctl {
namespace {

// The system's handle list (SystemHandleInformation), for systems whose
// per-process count says 0 (Wine counts no handles per process but lists
// them all).
constexpr ULONG kSystemHandleInformation = 16;
// NtQuerySystemInformation returns this status when the buffer is too small for the whole list.
constexpr LONG kInfoLengthMismatch = LONG(0xC0000004);

// Read record by record at a stride of sizeof(SystemHandleEntry), so this layout must match the
// system's record layout exactly.
struct SystemHandleEntry {
    ULONG pid;
    BYTE objectType;
    BYTE flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
};

// Returns the number of listed handles whose owner is pid. It returns 0 when ntdll or its query
// cannot be found, when the query fails, or when no entry matches.
DWORD ListedHandles(DWORD pid) {
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto query = ntdll ? reinterpret_cast<Query>(reinterpret_cast<void*>(
                                   GetProcAddress(ntdll, "NtQuerySystemInformation")))
                             : nullptr;
    if (query == nullptr) return 0;
    std::vector<char> buffer(1 << 16);
    ULONG length = 0;
    LONG status = 0;
    // Starts at 64 KiB and doubles while the list does not fit, up to 64 MiB. If the list is still
    // too big, the last status is nonzero and the result is 0.
    while ((status = query(kSystemHandleInformation, buffer.data(), ULONG(buffer.size()), &length)) ==
               kInfoLengthMismatch &&
           buffer.size() < (64u << 20))
        buffer.resize(buffer.size() * 2);
    if (status != 0) return 0;
    ULONG count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    // The entries start one pointer width after the leading count, that is 8 bytes in a 64-bit
    // build.
    const size_t first = sizeof(ULONG_PTR);  // the entries are aligned after the count
    DWORD mine = 0;
    // Stops at the listed count or at the end of the buffer, whichever comes first, so a count
    // larger than the data is never read past.
    for (ULONG i = 0; i < count && first + (i + 1) * sizeof(SystemHandleEntry) <= buffer.size(); ++i) {
        SystemHandleEntry e;
        std::memcpy(&e, buffer.data() + first + i * sizeof e, sizeof e);
        mine += e.pid == pid;
    }
    return mine;
}

struct WindowCount {
    DWORD pid;
    DWORD count;
};

// Passed to EnumChildWindows, which walks all descendants, so nested children are counted too,
// whatever their own process.
BOOL CALLBACK CountChild(HWND, LPARAM param) {
    ++reinterpret_cast<WindowCount*>(param)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM param) {
    auto* c = reinterpret_cast<WindowCount*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == c->pid) {
        ++c->count;
        EnumChildWindows(window, CountChild, param);
    }
    return TRUE;
}

}  // namespace

// Both queries must succeed or the call fails with the system error. The GUI object counts are
// asked inside the snprintf call and print 0 if the system cannot give them.
bool AgentStats(const AgentWindow& agent, std::string& line, std::string& error) {
    const kv::KernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, agent.pid));
    if (!process) {
        error = "cannot open process " + std::to_string(agent.pid) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD handles = 0;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessHandleCount(process.get(), &handles) ||
        !GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        error = "cannot ask process " + std::to_string(agent.pid) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // A per-process count of 0 falls back to the system-wide list.
    if (handles == 0) handles = ListedHandles(agent.pid);
    // The commit charge: Windows gives it twice, Wine only as the page
    // file use.
    const SIZE_T privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    // The WindowCount travels through LPARAM to CountTopLevel, which adds each top-level window of
    // the agent and its children.
    WindowCount windows{agent.pid, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    char text[200];
    std::snprintf(text, sizeof text, "handles=%lu gdi=%lu user=%lu private=%lu windows=%lu workingset=%lu",
                  static_cast<unsigned long>(handles),
                  static_cast<unsigned long>(GetGuiResources(process.get(), GR_GDIOBJECTS)),
                  static_cast<unsigned long>(GetGuiResources(process.get(), GR_USEROBJECTS)),
                  static_cast<unsigned long>(privateBytes), static_cast<unsigned long>(windows.count),
                  static_cast<unsigned long>(memory.WorkingSetSize));
    line = text;
    return true;
}

}  // namespace kvctl
