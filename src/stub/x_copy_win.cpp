// CreateAndRun_X_Exe: the plain agent writes its X_ copy beside itself
// and starts it; the copy runs the agent.
#include <windows.h>

#include <cstdint>
#include <string>

#include "package/agent_names.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "stub/x_copy.h"
#include "util/files/file_ops.h"
#include "util/process/cmdline.h"
#include "util/process/process_start_win.h"
#include "util/system/clock.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"

namespace kv {
namespace {


bool TopWindowOfClassExists(const std::string& className) {
    return FindWindowA(className.c_str(), nullptr) != nullptr;
}

// A top-level window of the class owned by the process.
bool ProcessHasWindowOfClass(DWORD pid, const std::string& className) {
    for (HWND w = FindWindowExA(nullptr, nullptr, className.c_str(), nullptr); w != nullptr;
         w = FindWindowExA(nullptr, w, className.c_str(), nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) return true;
    }
    return false;
}

bool ProcessEnded(HANDLE process) { return WaitForSingleObject(process, 0) != WAIT_TIMEOUT; }

// The requests that follow are posted to the copy's main window: they are
// lost unless that window exists, so the wait is for the window, not
// merely for the process. A copy that ends at once (another copy already
// runs) ends the wait too.
void WaitForCopyWindow(HANDLE process, const std::string& className) {
    const DWORD pid = GetProcessId(process);
    const uint32_t start = TickCountMs();
    for (;;) {
        WaitMs(0, XCopyWindowPollMs);
        const uint32_t waited = TickCountMs() - start;
        if (ProcessHasWindowOfClass(pid, className)) {
            LogLine(Concat({"X_ window up after ", IntToStr(waited), " ms"}));
            return;
        }
        if (ProcessEnded(process)) {
            LogLine(Concat({"X_ process ended after ", IntToStr(waited), " ms"}));
            return;
        }
        if (waited >= XCopyWindowWaitMs) {
            LogLine(Concat({"X_ window not up after ", IntToStr(waited), " ms"}));
            return;
        }
    }
}

void MakeAndStartXCopy(const std::string& xClass) {
    TraceProcessLine({"CreateAndRun_X_Exe-2"});
    const int64_t waitSeconds = GetSwitchInt64("/WAIT=", 0);
    LogLine(std::string("Wait ").append(IntToStr(waitSeconds)).append(" SEC"));
    // A restart gives the copy being replaced this long to end.
    if (waitSeconds > 0) WaitMs(0, waitSeconds * 1000);

    const std::string xCopy = XCopyPath(CommandLineProgramPath());
    // A copy still in use (an old X_ agent has not ended) cannot be
    // replaced: the existing file is started unchanged.
    const bool copied = CopyFileOver(CommandLineProgramPath(), xCopy);
    const std::string why = copied ? std::string() : LastErrorText();
    LogLine("Create X_ File ");
    if (!copied) LogLine("Create X_ File failed: " + why);

    const std::string commandLine =
        XCopyCommandLine(xCopy, XCopyArguments(GetSwitch("/TRANSIENT="), GetSwitch("/DELAY=")));
    LogLine("WinExec: " + PathForText(commandLine));
    const KernelHandle process = StartProcess(xCopy, commandLine, SW_HIDE);
    if (!process) {
        LogLine("WinExec failed: " + LastErrorText());
        return;
    }
    // Requests to forward: the copy must be able to take them.
    if (!ArgumentText().empty()) WaitForCopyWindow(process.get(), xClass);
}

}  // namespace

void CreateAndRun_X_Exe() {
    LogLine("CreateAndRun_X_Exe() --- Start");
    const std::string zz = GetSwitch("/_ZZ=");
    TraceProcessLine({"CreateAndRun_X_Exe-1 ", zz});
    const std::string agentExeName = RunPackage().AgentExeName();
    const std::string xClass = XAgentWindowClass(agentExeName);
    // An X_ agent already runs and nobody asked for a restart ("99").
    const bool keepRunningCopy = TopWindowOfClassExists(xClass) && zz != "99";
    if (ThisIs_AutoUpdateProg() && !keepRunningCopy &&
        IsPlainAgentName(true, ExtractFileName(CommandLineProgramPath()), agentExeName))
        MakeAndStartXCopy(xClass);
    LogLine("CreateAndRun_X_Exe() --- End");
}

}  // namespace kv
