/*
 * Runs the stub's main window for the running package. InstallMainWindowHooks gives the window
 * three callbacks: a timer callback that picks the agent tick or the setup flow from the package
 * kind, a teardown callback and a private-message callback. RunStubMainWindow installs them,
 * builds the window's look from the package's caption text and language font, and runs the window.
 * A window that cannot run is traced, logged and reported as a setup error.
 */
#include "stub/main_window_role.h"

#include <windows.h>

#include <string>

#include "autoupdate/agent_messages.h"
#include "autoupdate/agent_tick.h"
#include "inet/wininet_module.h"
#include "package/agent_names.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "setup/stub_setup.h"
#include "stub/agent_control.h"
#include "util/process/cmdline.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "window/main_window.h"

namespace kv {
namespace {

// The choice is made on every tick, so one set of hooks serves both an agent package and a setup
// package.
void OnTimer() {
    if (ThisIs_AutoUpdateProg())
        AgentTimerTick();
    else
        RunSetupFlow();
}

MainWindowLook LookOf(const TGFileInfo& package) {
    MainWindowLook look;
    look.caption = PackageText(package, "s0", DefaultMainCaption);
    look.charset = package.LangCharset();
    look.fontName = package.LangFontName();
    look.fontSize = package.LangFontSize();
    return look;
}

}  // namespace

void InstallMainWindowHooks() {
    MainWindowHooks hooks;
    hooks.onTimer = OnTimer;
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
    // This is the same class name DoRunStubWin looks for with FindWindowA, so a running window of
    // it makes a later start of this file end as AlreadyRunning.
    if (RunMainWindow(WindowClassNameFor(ThisIs_AutoUpdateProg(), CommandLineProgramPath()), LookOf(RunPackage()),
                      failure))
        return;
    // Nothing ran: the run ends as a failed setup, and says why.
    TraceProcessLine({"==== main window failed: ", failure});
    LogLine("ERROR: " + failure);
    ReportSetupError(RunPackage(), failure);
}

}  // namespace kv
