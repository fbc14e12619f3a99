#pragma once
// Finding another program's process by the path of its executable,
// telling whether it runs, posting to its main window, terminating it and
// waiting for it to end. The text rules (how a path is compared with what
// a process source reports, how the sources' lists are read) are portable
// and tested on the host; the rest is Win32. The process source depends
// on the system: the tool-help snapshot on Windows 95/98/Me, the
// process-status functions on NT, the system's task list on Windows 8 and
// later, and the list of processes that own top-level windows.
//
// A path matches a process when it is the same (trimmed, ignoring case)
// as the process's executable path or, unless `fullPathOnly`, its file
// name, or when both have the same short (8.3) form. `firstMatch` picks
// the first of several matching processes in the source's order, else the
// last. Nothing here reports to the user; a search that finds nothing
// gives 0, null or false.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {

// ---- Text rules -------------------------------------------------------------

// Stands in for a process's file name under the full-path flag, so that
// only its whole path can match.
inline constexpr char kNoFileName[] = "*X*";
// Stands in for the short (8.3) form of a path that has none; it matches
// nothing, not even itself.
inline constexpr char kNoShortForm[] = "*XX*";

// Whether the process whose executable is `exe` (a full path, or only a
// file name where the source gives no more), with file name `exeName` and
// short form `exeShort`, is the one asked for by `path` (short form
// `pathShort`). With `fullPathOnly` the file name does not count.
bool ExeMatchesPath(const std::string& path, const std::string& pathShort, const std::string& exe,
                    const std::string& exeName, const std::string& exeShort, bool fullPathOnly);

// The id of the process named `fileName` in the CSV output of the
// system's task list ("image","pid",... one line per process after a
// heading line): the first line with an id above 0, visiting the lines in
// order with `firstMatch`, otherwise from the last back to the second.
// 0 when none.
uint32_t TasklistPidFromOutput(const std::string& output, const std::string& fileName, bool firstMatch);

// The field of one process in the process-status list: its executable
// path (the file name only unless `fullPaths`), with "=" + id when
// `withIds`. The idle process (id 0) and the system process of NT 4 (id 2,
// `osKind` 8) and of Windows 2000 (id 8, `osKind` 16) are named by rule.
// Empty when the process stays nameless (it is left out).
std::string ProcessStatusField(uint32_t pid, const std::string& exePath, bool fullPaths, bool withIds,
                               uint32_t osKind);

// The id of the first process of `list` (name=id fields) named `fileName`
// or whose name's short form (`shortForm`, kNoShortForm when none) is the
// short form of the file name; 0 when none. Without `keepDuplicates` empty
// and repeated fields are dropped first.
uint32_t ListPidFromList(const std::string& list, const std::string& fileName, bool keepDuplicates,
                         const std::function<std::string(const std::string&)>& shortForm);

// ---- Process sources --------------------------------------------------------

// From a tool-help snapshot (the executable texts it reports).
uint32_t ToolhelpPid(const std::string& path, bool fullPathOnly, bool firstMatch);
// From the process-status functions (each process's first module).
uint32_t PsapiPid(const std::string& path, bool fullPathOnly, bool firstMatch);
// From the CSV output of the system folder's "tasklist.exe"; only the
// path's file name counts.
uint32_t TasklistPid(const std::string& path, bool firstMatch);
// The ids of all running processes from the process-status functions;
// empty when they are unavailable.
std::vector<uint32_t> EnumProcessIds();
// From ProcessList: the first process named like the path's file name
// (like the whole path where the list holds whole paths: `fullPaths` on
// Windows XP). Without `keepDuplicates` repeated entries are dropped first.
uint32_t ListPid(const std::string& path, bool fullPaths, bool keepDuplicates);

// The system's short (8.3) form of an existing path, or kNoShortForm.
std::string ShortFormOf(const std::string& path);

// ---- Windows, messages, termination -----------------------------------------

// Posts WM_CLOSE (15, 255); with `waitMs` above 0 then waits up to that
// long for the process to go. The result is that of the post.
bool PostCloseToProcess(const std::string& path, bool fullPathOnly, uint32_t waitMs);
// Posts WM_QUIT (15, 255) to the main window's thread queue.
bool PostQuitToProcess(const std::string& path, bool fullPathOnly);
// Terminates the process with exit code 0; false when none was found or
// the termination failed.
bool TerminateProcessByPath(const std::string& path, bool fullPathOnly);

// ---- Running and waiting ----------------------------------------------------

// Whether a process of that executable runs (enclosing double quotes
// stripped). On NT other than XP this sees only processes that own a
// top-level window.
bool IsProcessRunning(const std::string& path);
// Pumps messages in steps of 100 ms until the process is gone or
// `timeoutMs` (0 = 1000) has passed.
void WaitProcessGone(const std::string& path, uint32_t timeoutMs);
// Pumps messages in steps of 100 ms for as long as a top-level window of
// the class (and, when not empty, the title) exists. No time limit.
void WaitWindowGone(const std::string& className, const std::string& title);

}  // namespace kv
