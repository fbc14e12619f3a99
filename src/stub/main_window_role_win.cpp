#include "stub/main_window_role.h"

#include <windows.h>

#include <string>

#include "autoupdate/agent_messages.h"
#include "autoupdate/agent_tick.h"
#include "autoupdate/update_cycle.h"
#include "inet/wininet_module.h"
#include "package/agent_names.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "setup/stub_setup.h"
#include "setup/temp_folder.h"
#include "stub/agent_control.h"
#include "util/files/delete_files.h"
#include "util/process/cmdline.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "window/main_window.h"

namespace kv {
namespace {

void OnTimer() {
    if (ThisIs_AutoUpdateProg())
        AgentTimerTick();
    else
        RunSetupFlow();
}

// Nothing may be extracted in vain: a window closed during a setup takes
// the setup's folder with it. While the setup flow runs, the unpacker may
// still be writing into the folder; the flow stops it and removes the
// folder itself once it has returned. The agent's update cycle does the
// same with the folder of the update it runs.
void OnDestroy() {
    if (SetupFlowRunning() || UpdateCycleRunning()) return;
    const std::string& folder = KeptSetupTempFolder();
    if (!folder.empty()) DeleteTree(folder, false);
}

MainWindowLook LookOf(const TGFileInfo& package) {
    MainWindowLook look;
    look.caption = package.LangText("s0", DefaultMainCaption);
    look.charset = package.LangCharset();
    look.fontName = package.LangFontName();
    look.fontSize = package.LangFontSize();
    return look;
}

}  // namespace

void InstallMainWindowHooks() {
    MainWindowHooks hooks;
    hooks.onTimer = OnTimer;
    hooks.onDestroy = OnDestroy;
    hooks.onTeardown = UnloadWinINet;
    hooks.onPrivateMessage = OnAgentControlMessage;
    SetMainWindowHooks(hooks);
}

void RunStubMainWindow() {
    InstallMainWindowHooks();
    // With "/SleepX=" (applied by the window), the switches an agent takes
    // from its own command line.
    if (ThisIs_AutoUpdateProg()) ApplyTransientSwitch();
    std::string failure;
    if (RunMainWindow(WindowClassNameFor(ThisIs_AutoUpdateProg(), CommandLineProgramPath()), LookOf(RunPackage()),
                      failure))
        return;
    // Nothing ran: the run ends as a failed setup, and says why.
    TraceLine(std::to_string(GetCurrentProcessId()) + " ==== main window failed: " + failure);
    LogLine("ERROR: " + failure);
    ReportSetupError(RunPackage(), failure);
}

}  // namespace kv
