// The running program removes its own file: a generated batch file keeps
// trying to delete it until the process has ended.
#include <windows.h>

#include "util/files/delete_self.h"
#include "util/files/file_ops.h"
#include "util/files/file_write.h"
#include "util/files/links.h"
#include "util/files/short_path.h"
#include "util/process/process_start_win.h"
#include "util/system/system_folders.h"
#include "util/text/encoding.h"
#include "util/trace/trace_channel.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// A path as the script names it. The command interpreter reads the script
// in the OEM code page: a path with letters that code page lacks is named
// by its short form (or, with `shortForm`, every path is). False when
// the path has no such form at all: the script could not name it.
bool ScriptPath(const std::string& path, bool shortForm, std::string& oem) {
    if (!shortForm && OemFromUtf8(path, oem)) return true;
    const std::string shortPath = ShortPathOf(path);
    return !shortPath.empty() && OemFromUtf8(shortPath, oem);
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
    const WidePath wide(batchPath);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileAt(batchPath);
}

}  // namespace

void DeleteSelf(bool removeFolder, bool shortNames) {
    const std::string tempFolder = TempFolder(true);
    const std::string batchPath = tempFolder + SelfDeleteBatchName;
    const std::string programPath = ModuleProgramPath(false);
    // Short names hold no blanks: the script then needs no quotes.
    const std::string quote = shortNames ? "" : "\"";
    std::string scriptProgram, scriptFolder, scriptTemp;
    // The batch's own name is a short name already; its folder exists.
    if (!ScriptPath(programPath, shortNames, scriptProgram) ||
        !ScriptPath(ProgramFolder(false), shortNames, scriptFolder) ||
        !ScriptPath(tempFolder, shortNames, scriptTemp)) {
        TraceLine("DeleteSelf: no form of " + PathForText(programPath) + " a batch script can name");
        return;
    }
    if (!ClearBatchName(batchPath)) return;

    const std::string script =
        SelfDeleteScript(scriptProgram, scriptFolder, scriptTemp + SelfDeleteBatchName, quote, removeFolder);
    // The batch inherits this folder as its own; it must not be the one it
    // is about to remove.
    SetCurrentDirectoryW(WidePath(TempFolder(false), WidePath::Form::AsWritten).c_str());
    // Elevated, this process must run no batch but the one it has just
    // written in full: one it could not write may hold anybody's commands.
    if (WriteNewFile(batchPath, script)) StartBatchHidden(batchPath);
}

}  // namespace kv
