#include "setup/engine_launch_win.h"

#include <vector>

#include "package/agent_settings.h"
#include "package/run_package.h"
#include "package/unpack.h"
#include "setup/engine_cmdline.h"
#include "setup/exit_code.h"
#include "util/files/file_exists.h"
#include "util/files/file_ops.h"
#include "util/process/cmdline.h"
#include "util/process/process.h"
#include "util/process/process_start_win.h"
#include "util/text/encoding.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "util/win/owners_win.h"
#include "window/main_window.h"

namespace kv {
namespace {

constexpr int64_t kSettleMs = 1000;


void RemoveShortcut(bool asked, const std::string& link) {
    if (asked && !link.empty() && FileExists(link)) DeleteFileAt(link);
}

}  // namespace

bool RunEngine(const std::string& tempFolder, const std::string& engineCommand, const std::string& extraArguments,
               bool foreground) {
    // The unpacker refuses such a package already; whatever the command's
    // source, no program outside the folder is ever started.
    if (!IsPlainFileName(EngineProgramName(engineCommand))) {
        TraceProcessLine({"==== engine name refused >>", PathForText(engineCommand), "<<"});
        SetRunExitCode(kExitSetupFailed);
        return false;
    }
    EngineLaunchInput in;
    in.tempFolder = tempFolder;
    in.engineCommand = engineCommand;
    in.extraArguments = extraArguments;
    in.token = HandOverToken(GetCurrentThreadId());
    in.stubPath = CommandLineProgramPath();
    in.autoUpdateProgram = ThisIs_AutoUpdateProg();
    // Read before the engine runs: the engine may rewrite the settings.
    const std::string startUpLink = StartUpLink();
    const std::string updateLink = CheckforNewUpdateLink();
    const std::string commandLine = EngineCommandLine(in);
    TraceProcessLine({"==== WinExec(Engine.exe) >>", PathForText(commandLine), "<<"});

    const std::string atomName = HandOverAtomName(in.token);
    GlobalAtom atom = AddGlobalAtom(atomName);
    const KernelHandle process = StartProcess(EngineProgramPath(in), commandLine, foreground ? SW_SHOW : SW_HIDE);
    HideMainWindow();
    WaitMs(0, kSettleMs);
    WaitForProcessEnd(process.get());
    DWORD code = 0;
    if (!process)
        SetRunExitCode(kExitSetupFailed);
    else if (GetExitCodeProcess(process.get(), &code))
        SetRunExitCode(code);
    WaitWindowGone(EngineDialogClass(in.token), std::string());
    WaitMs(0, kSettleMs);

    // An atom that could not be added cannot tell of a successful end.
    const bool handedOver = atom && GlobalFindAtomA(atomName.c_str()) == 0;
    // The engine deleted our reference at its end; deleting by the kept
    // number again could hit an atom that now has that number.
    if (handedOver)
        atom.release();
    else
        atom.close();
    if (handedOver) {
        RemoveShortcut(RemoveStartUpShortcut(), startUpLink);
        RemoveShortcut(RemoveCheckForNewUpdateShortcut(), updateLink);
    }
    return handedOver;
}

}  // namespace kv
