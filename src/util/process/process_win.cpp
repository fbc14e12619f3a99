/*
 * Finds another program's running process by its executable's path and acts on it: posting a
 * message to its main window, ending it, or waiting until it is gone. The process id comes from
 * one of several lists, picked by system version: the toolhelp snapshot, the PSAPI id list, the
 * output of tasklist.exe or the shared process list. Each compares the full path, the file name or
 * the path's short form. FindProcessMainWindow turns that id into a window by collecting the
 * process's top-level windows into a MainWindowPicker, gathering facts on each and letting the
 * picker score them.
 */
#include "util/process/process_win.h"

#include <memory>

#include "util/files/short_path.h"
#include "util/process/exec_pipe.h"
#include "util/process/main_window_picker.h"
#include "util/process/process_list.h"
#include "util/process/process_snapshot_win.h"
#include "util/process/psapi_win.h"
#include "util/system/clock.h"
#include "util/system/os_version.h"
#include "util/system/system_folders.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/ui/message_pump.h"
#include "util/ui/window_helpers_win.h"
#include "util/win/owners_win.h"

namespace kv {
namespace {

// Fixed parameters sent along with the WM_CLOSE and WM_QUIT posts below.
constexpr WPARAM kPostWParam = 15;
constexpr LPARAM kPostLParam = 255;
// Interval between checks in WaitProcessGone and WaitWindowGone.
constexpr int64_t kPollMs = 100;

// FindWindowA takes a null class or title as "any", so an empty text leaves that criterion out of
// the search.
const char* NullIfEmpty(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// EnumWindows callback: `param` carries the picker, and returning TRUE keeps the walk going over
// every top-level window, including those of other processes.
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM param) {
    auto& picker = *reinterpret_cast<MainWindowPicker*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Windows beyond the capacity are ignored, the walk goes on.
    if (pid == picker.ProcessId) picker.Add(reinterpret_cast<uintptr_t>(window));
    return TRUE;
}

// Windows 8 and later ask tasklist, which compares only the file name and so ignores
// `fullPathOnly`; other NT systems use PSAPI; the 9x family uses the toolhelp snapshot.
uint32_t MainWindowSourcePid(const std::string& path, bool fullPathOnly, bool firstMatch) {
    if (IsWin8OrLater()) return TasklistPid(path, firstMatch);
    if (IsNT()) return PsapiPid(path, fullPathOnly, firstMatch);
    return ToolhelpPid(path, fullPathOnly, firstMatch);
}

}  // namespace

// kNoShortForm marks a path without a short form, so callers can skip looking up short forms that
// could never match.
std::string ShortFormOf(const std::string& path) {
    const std::string shortPath = ShortPathOf(path);
    return shortPath.empty() ? std::string(kNoShortForm) : shortPath;
}

// The callback returns true to go on; on a match it stops only with `firstMatch`, otherwise the
// walk continues and the last matching process in the snapshot wins. An empty path gives 0 at
// once.
uint32_t ToolhelpPid(const std::string& path, bool fullPathOnly, bool firstMatch) {
    if (path.empty()) return 0;
    const std::string pathShort = ShortFormOf(path);
    uint32_t result = 0;
    ForEachProcess(ProcessSnapshot(), [&](const PROCESSENTRY32W& e) {
        const std::string exe = ExeFileOf(e);
        // Without a short form of the path, no other short form can match.
        const std::string exeShort = pathShort == kNoShortForm ? std::string(kNoShortForm) : ShortFormOf(exe);
        if (!ExeMatchesPath(path, pathShort, exe, ExtractFileName(exe), exeShort, fullPathOnly)) return true;
        result = e.th32ProcessID;
        return !firstMatch;
    });
    return result;
}

// Starts with a 1024-byte buffer (256 ids) and grows it while the list fills it.
std::vector<uint32_t> EnumProcessIds() { return PsapiLibrary().ProcessIds(1024, true); }

uint32_t PsapiPid(const std::string& path, bool fullPathOnly, bool firstMatch) {
    if (path.empty()) return 0;
    const PsapiLibrary psapi;
    const std::vector<uint32_t> ids = psapi.ProcessIds(1024, true);
    if (ids.empty()) return 0;
    const std::string pathShort = ShortFormOf(path);
    uint32_t result = 0;
    // From the end, so that without `firstMatch` the first hit is the last
    // process of the list; with it, earlier hits overwrite later ones.
    for (size_t i = ids.size(); i-- > 0;) {
        if (result != 0 && !firstMatch) break;
        std::string full, base;
        // Processes that cannot be opened or read, such as those of other users or the system, are
        // skipped rather than ending the search.
        if (!psapi.ExeNames(ids[i], full, base)) continue;
        const std::string fullShort = pathShort == kNoShortForm ? std::string(kNoShortForm) : ShortFormOf(full);
        if (ExeMatchesPath(path, pathShort, full, base, fullShort, fullPathOnly)) result = ids[i];
    }
    return result;
}

// Only the file name is compared, since the tasklist output names processes without their folders;
// a path without a file name gives 0.
uint32_t TasklistPid(const std::string& path, bool firstMatch) {
    const std::string fileName = ExtractFileName(path);
    if (fileName.empty()) return 0;
    // From the system folder by full path: a "tasklist.exe" beside the
    // setup or in the current folder would otherwise be started first.
    uint32_t code = 0;
    std::string output, errors;
    // The exit code and the error text are not looked at; whatever was captured is parsed.
    RunCaptured(SystemFolder(true) + "tasklist.exe", "/FO csv", SW_HIDE, code, output, errors, 1);
    // The list is 8-bit text; the names in it are compared as paths.
    return TasklistPidFromOutput(Utf8FromAnsi(output), fileName, firstMatch);
}

// With `fullPaths` false, or on systems other than XP, only the file name of `path` is looked for;
// ShortFormOf is handed on so the list can also compare short forms.
uint32_t ListPid(const std::string& path, bool fullPaths, bool keepDuplicates) {
    if (path.empty()) return 0;
    // Where the list names processes by their whole paths (the
    // process-status list with full paths), a file name would match none
    // of them: the whole path is compared there.
    const bool listHasPaths = fullPaths && IsXP();
    const std::string name = listHasPaths ? path : ExtractFileName(path);
    return ListPidFromList(ProcessList(fullPaths, true), name, keepDuplicates, ShortFormOf);
}

// The window is chosen in four steps: get the pid, collect that process's top-level windows,
// record each one's top owner, title and visibility, then let the picker score them. The picker is
// cleared before its ProcessId is set, because the callback reads that id.
HWND FindProcessMainWindow(const std::string& path, bool fullPathOnly, bool firstMatch) {
    const uint32_t pid = MainWindowSourcePid(path, fullPathOnly, firstMatch);
    if (pid == 0) return nullptr;
    const auto picker = std::make_unique<MainWindowPicker>();
    picker->Clear();
    picker->ProcessId = pid;
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(picker.get()));
    // Facts line up index for index with picker->Windows, up to the picker's Count.
    std::vector<MainWindowPicker::Facts> facts(size_t(picker->Count));
    for (size_t i = 0; i < facts.size(); ++i) {
        const HWND w = reinterpret_cast<HWND>(picker->Windows[i]);
        facts[i].topOwner = reinterpret_cast<uintptr_t>(TopOwnerWindow(w));
        facts[i].titled = GetWindowTextLengthA(w) > 0;
        facts[i].visible = IsWindowVisible(w) != 0;
    }
    picker->Score(facts);
    return reinterpret_cast<HWND>(picker->Best());
}

// Returns true as soon as a window is found, whatever PostMessageA returns; the search takes the
// last matching process (firstMatch false).
bool PostProcessMessage(const std::string& path, bool fullPathOnly, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = FindProcessMainWindow(path, fullPathOnly, false);
    if (window == nullptr) return false;
    PostMessageA(window, message, wParam, lParam);
    return true;
}

// The wait runs even when nothing was posted. The result only says whether the message went out,
// not whether the process ended.
bool PostCloseToProcess(const std::string& path, bool fullPathOnly, uint32_t waitMs) {
    const bool posted = PostProcessMessage(path, fullPathOnly, WM_CLOSE, kPostWParam, kPostLParam);
    if (waitMs > 0) WaitProcessGone(path, waitMs);
    return posted;
}

bool PostQuitToProcess(const std::string& path, bool fullPathOnly) {
    return PostProcessMessage(path, fullPathOnly, WM_QUIT, kPostWParam, kPostLParam);
}

// Ends the process with exit code 0. Returns false when no process matches, when it cannot be
// opened with terminate rights, or when TerminateProcess fails.
bool TerminateProcessByPath(const std::string& path, bool fullPathOnly) {
    const uint32_t pid = IsNT() ? ListPid(path, fullPathOnly, false) : ToolhelpPid(path, fullPathOnly, false);
    if (pid == 0) return false;
    const KernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    return process && TerminateProcess(process.get(), 0) != 0;
}

// Quotes around the path are removed, and only the file name counts (fullPaths false), so a
// same-named program in another folder also answers true.
bool IsProcessRunning(const std::string& path) {
    const std::string p = Unquote(path, false);
    return (IsNT() ? ListPid(p, false, false) : ToolhelpPid(p, false, false)) != 0;
}

// A timeout of 0 means 1000 ms. The process is checked at least once. With timeoutMs 250, checks
// fall at about 0, 100 and 200 ms; after the wait that follows, 300 ms exceeds 250 and the loop
// ends.
void WaitProcessGone(const std::string& path, uint32_t timeoutMs) {
    const std::string p = Unquote(path, false);
    const int64_t start = MillisecondsNow();
    const int64_t limit = timeoutMs == 0 ? 1000 : int64_t(timeoutMs);
    do {
        if (!IsProcessRunning(p)) break;
        WaitMs(0, kPollMs);
    } while (start + limit >= MillisecondsNow());
}

// Has no time limit: it pumps messages for 100 ms per turn for as long as any matching top-level
// window exists; with both texts empty, any top-level window keeps it waiting.
void WaitWindowGone(const std::string& className, const std::string& title) {
    while (FindWindowA(NullIfEmpty(className), NullIfEmpty(title)) != nullptr) ProcessMessages(kPollMs);
}

}  // namespace kv
