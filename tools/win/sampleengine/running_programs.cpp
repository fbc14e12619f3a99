/*
 * Follows programs by their path. ProgramRunning is the only test, and WaitProgramGone repeats it
 * every kPollMs until a deadline. CloseProduct asks the product to end by the recorded method and
 * then always waits up to kProgramEndMs. StopAgent runs the plain agent program with "/STOP=0",
 * waits for that process and then, separately, for the agent's "X_" copy to end.
 */
#include "running_programs.h"

#include <windows.h>

#include "util/process/process.h"
#include "util/process/process_start_win.h"
#include "util/system/clock.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"

namespace sampleengine {
namespace {

constexpr int64_t kPollMs = 100;

}  // namespace

bool ProgramRunning(const std::string& path) { return kv::IsProcessRunning(path); }

bool WaitProgramGone(const std::string& path, unsigned ms) {
    const int64_t deadline = kv::MillisecondsNow() + ms;
    while (ProgramRunning(path)) {
        // The deadline is checked only while the program still runs, so a program already gone
        // gives true even when `ms` is 0.
        if (kv::MillisecondsNow() >= deadline) return false;
        kv::WaitMs(0, kPollMs);
    }
    return true;
}

bool CloseProduct(const std::string& path, const std::string& method, const std::string& productName, bool quiet,
                  EngineLog& log) {
    // Nothing running: true at once, and nothing is logged.
    if (!ProgramRunning(path)) return true;
    log.Line("closing " + path + " (" + method + ")");
    // Any other method, "Don't Shut Down" included, and a message box under `quiet`, ask nothing
    // and only wait below.
    if (method == "Using WM_CLOSE") kv::PostCloseToProcess(path, true, 0);
    else if (method == "Using WM_QUIT") kv::PostQuitToProcess(path, true);
    else if (method == "Using Terminate Process") kv::TerminateProcessByPath(path, true);
    else if (method == "Issue a Message Box" && !quiet) {
        const std::string text = "Please close " + productName + " to go on.";
        while (ProgramRunning(path)) {
            // Cancel stops the asking; the final wait still decides the result.
            if (MessageBoxA(nullptr, text.c_str(), productName.c_str(), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
                break;
            // After each OK the program gets up to 2 seconds to end before the box shows again.
            WaitProgramGone(path, 2000);
        }
    }
    return WaitProgramGone(path, kProgramEndMs);
}

bool StartProgram(const std::string& path, EngineLog& log) {
    // The path is quoted on the command line, so a folder with spaces works; the program is
    // started, not waited for.
    const kv::KernelHandle process = kv::StartProcess(path, "\"" + path + "\"", SW_SHOWNORMAL);
    if (!process) {
        log.Line("cannot start " + path + ": " + kv::LastErrorText());
        return false;
    }
    log.Line("started " + path);
    return true;
}

// For example, folder "C:\P" and agent "Agent.exe" give "C:\P\X_Agent.exe".
std::string AgentCopyPath(const std::string& folder, const std::string& agent) { return folder + "\\X_" + agent; }

bool StopAgent(const std::string& folder, const std::string& agent, bool& wasRunning, EngineLog& log) {
    const std::string copy = AgentCopyPath(folder, agent);
    wasRunning = ProgramRunning(copy);
    // Without a running copy the plain program would start one first.
    if (!wasRunning) return true;
    const std::string plain = folder + "\\" + agent;
    log.Line("stopping the agent: " + plain + " /STOP=0");
    const kv::KernelHandle process = kv::StartProcess(plain, "\"" + plain + "\" /STOP=0", SW_HIDE);
    if (!process) {
        log.Line("cannot start " + plain + ": " + kv::LastErrorText());
        return false;
    }
    const int64_t deadline = kv::MillisecondsNow() + kProgramEndMs;
    // The stopping program gets up to kProgramEndMs, and the copy gets another kProgramEndMs
    // below, so a stop can take about a minute in the worst case.
    while (WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT && kv::MillisecondsNow() < deadline)
        kv::WaitMs(0, kPollMs);
    // The result rests on the copy ending, not on how the stopping program ended.
    if (!WaitProgramGone(copy, kProgramEndMs)) {
        log.Line("the agent's copy " + copy + " still runs");
        return false;
    }
    log.Line("the agent has stopped");
    return true;
}

}  // namespace sampleengine
