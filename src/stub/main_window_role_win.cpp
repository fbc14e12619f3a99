#include "stub/main_window_role.h"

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
#include "window/main_window.h"

namespace kv {
namespace {

void OnTimer() {
    if (ThisIs_AutoUpdateProg())
        AgentTimerTick();
    else
        RunSetupFlow();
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
    hooks.onTeardown = UnloadWinINet;
    hooks.onPrivateMessage = OnAgentControlMessage;
    SetMainWindowHooks(hooks);
}

void RunStubMainWindow() {
    InstallMainWindowHooks();
    // With "/SleepX=" (applied by the window), the switches an agent takes
    // from its own command line.
    if (ThisIs_AutoUpdateProg()) ApplyTransientSwitch();
    RunMainWindow(WindowClassNameFor(ThisIs_AutoUpdateProg(), CommandLineProgramPath()), LookOf(RunPackage()));
}

}  // namespace kv
