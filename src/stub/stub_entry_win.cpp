// The entry sequence and DoRunStubWin: open the package on the running
// file, decide the role, run it, end with the exit code of the last engine.
#include <windows.h>

#include <string>
#include <utility>

#include "autoupdate/test_mode.h"
#include "package/agent_names.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "setup/exit_code.h"
#include "stub/agent_control.h"
#include "stub/main_window_role.h"
#include "stub/run_mode.h"
#include "stub/span_relaunch.h"
#include "stub/stub_entry.h"
#include "stub/x_copy.h"
#include "util/files/delete_self.h"
#include "util/files/exe_version.h"
#include "util/process/cmdline.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"

namespace kv {
namespace {


// An empty class name counts as no window, so FindWindowA is never called with an empty class.
bool TopWindowOfClassExists(const std::string& className) {
    return !className.empty() && FindWindowA(className.c_str(), nullptr) != nullptr;
}

}  // namespace

void DoRunStubWin() {
    LogLine("DoRunStubWin() --- Start");
    const TGFileInfo& package = RunPackage();
    const std::string windowClass = WindowClassNameFor(ThisIs_AutoUpdateProg(), CommandLineProgramPath());

    // Checked before the role runs, so HandleParamOK is told whether an X_ agent was already
    // running at start, not whether CreateAndRun_X_Exe has just started one.
    const bool xExeIsRunning = TopWindowOfClassExists(XAgentWindowClass(package.AgentExeName()));
    const bool isPlainAgent = ThisIs_Plain_AutoUpdate_Exe();
    const std::pair<const char*, bool> facts[] = {{"X_ExeIsRunning=", xExeIsRunning},
                                                  {"ThisIs_Plain_AutoUpdate_Exe=", isPlainAgent},
                                                  {"ThisIs_X_AutoUpdate_Exe=", ThisIs_X_AutoUpdate_Exe()}};
    for (const auto& fact : facts) LogLine(fact.first + BoolText(fact.second));

    RoleInputs in;
    in.ownClassExists = TopWindowOfClassExists(windowClass);
    in.damagedPackage = RunPackageDamaged();
    in.isAgentPackage = ThisIs_AutoUpdateProg();
    in.fileName = ExtractFileName(CommandLineProgramPath());
    in.agentExeName = package.AgentExeName();
    in.isSpanned = package.IsSpanned();
    // Holds 1 when the switch is absent; a Y_ copy carries 2, and the MainWindow case below uses
    // that to call DeleteSelf.
    in.spanLevel = GetSwitchInt64("/SpanCdLvl=", 1);
    const RunRole role = DecideRole(in);

    switch (role) {
        case RunRole::AlreadyRunning:
            break;
        case RunRole::PlainAgent:
            CreateAndRun_X_Exe();
            break;
        case RunRole::XAgent:
            LogLine("CheckTestMode");
            CheckTestMode(true);
            LogLine("WinMain");
            RunStubMainWindow();
            LogLine("DeleteMySelf");
            DeleteSelf(false, false);
            break;
        case RunRole::SpanRelaunch:
            RunSpanRelaunch();
            break;
        case RunRole::MainWindow:
            RunStubMainWindow();
            // Only the Y_ copy of a spanned setup (level 2) calls DeleteSelf here, with other
            // flags than the X_ copy uses.
            if (in.spanLevel == 2) DeleteSelf(true, false);
            break;
    }

    // Runs for the plain agent whatever role was chosen, AlreadyRunning included.
    if (isPlainAgent) HandleParamOK(xExeIsRunning);
    LogLine("DoRunStubWin() --- End");
}

unsigned RunStubEntry() {
    const std::string& raw = RawCommandLine();
    const std::string& path = CommandLineProgramPath();
    TraceProcessLine({"==== STUB START ====> ", PathForText(raw), "<"});

    // Opened first, because the log setting and every later RunPackage() read depend on it.
    OpenRunPackage(path);
    // Only an agent package whose settings enable it writes the run log; a setup package never
    // does.
    SetRunLogEnabled(ThisIs_AutoUpdateProg() && RunPackage().AgentLogEnabled());
    if (ThisIs_X_AutoUpdate_Exe()) SetLogPrefix(" X ");

    LogLine("");
    LogLine("");
    LogLine("=== START === " + PathForText(path));
    LogLine("CommandLine=" + PathForText(raw));
    LogLine("Agent Version=" + GetExeVersion(std::string()));
    TraceProcessLine({"==== ThisIs_AutoUpdateProg=", BoolText(ThisIs_AutoUpdateProg())});

    DoRunStubWin();

    // Freed after whichever role ran; the exit code comes from RunExitCode, not from the role.
    FreeRunPackage();
    TraceProcessLine({"==== STUB END ====> ", PathForText(raw), "<"});
    TraceLine("");
    LogLine("=== EXIT === " + PathForText(path));
    LogLine("");
    return RunExitCode();
}

}  // namespace kv
