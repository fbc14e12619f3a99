// The running program removes its own file: a generated batch file keeps
// trying to delete it until the process has ended.
#include <windows.h>

#include <vector>

#include "util/files/delete_self.h"
#include "util/files/file_write.h"
#include "util/files/links.h"
#include "util/process/process_start_win.h"
#include "util/system/system_folders.h"
#include "util/win/owners_win.h"

namespace kv {
namespace {

// The 8.3 form of an existing path; the path itself when it has none.
std::string ShortPath(const std::string& path) {
    const DWORD need = GetShortPathNameA(path.c_str(), nullptr, 0);
    if (need == 0) return path;
    std::vector<char> buf(need + 1);
    const DWORD n = GetShortPathNameA(path.c_str(), buf.data(), DWORD(buf.size()));
    return (n > 0 && n < buf.size()) ? std::string(buf.data(), n) : path;
}

// The batch runs under the system's command interpreter, named by its
// full path; the batch path is quoted (the outer pair is the one cmd /c
// strips), so a folder with blanks cannot run a prefix of it.
void StartBatchHidden(const std::string& batchPath) {
    ProcessStart start;
    start.program = SystemFolder(true) + "cmd.exe";
    start.commandLine = "cmd.exe /c \"\"" + batchPath + "\"\"";
    start.showState = SW_HIDE;
    start.creationFlags = CREATE_NO_WINDOW;
    StartProcess(start);
}

// Whatever an earlier run or another program left at the batch's name goes
// first, a link as a link: the batch is then written afresh, never through
// something planted there.
bool ClearBatchName(const std::string& batchPath) {
    if (IsLink(batchPath)) return RemoveLink(batchPath);
    if (GetFileAttributesA(batchPath.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    SetFileAttributesA(batchPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(batchPath.c_str()) != 0;
}

}  // namespace

void DeleteSelf(bool removeFolder, bool shortNames) {
    const std::string batchPath = TempFolder(true) + SelfDeleteBatchName;
    std::string scriptBatchPath = batchPath;
    std::string quote = "\"";
    std::string programPath = ModuleProgramPath(false);
    std::string programFolder = ProgramFolder(false);

    if (!ClearBatchName(batchPath)) return;
    if (shortNames) {
        // A short name exists only for a file that exists.
        if (!WriteNewFile(batchPath, "ABC\r\n")) return;
        quote.clear();
        scriptBatchPath = ShortPath(batchPath);
        programPath = ShortPath(programPath);
        programFolder = ShortPath(programFolder);
        DeleteFileA(batchPath.c_str());
    }

    const std::string script = SelfDeleteScript(programPath, programFolder, scriptBatchPath, quote, removeFolder);
    // The batch inherits this folder as its own; it must not be the one it
    // is about to remove.
    SetCurrentDirectoryA(TempFolder(false).c_str());
    // Elevated, this process must run no batch but the one it has just
    // written in full: one it could not write may hold anybody's commands.
    if (WriteNewFile(batchPath, script)) StartBatchHidden(batchPath);
}

}  // namespace kv
