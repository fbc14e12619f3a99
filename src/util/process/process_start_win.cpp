/*
 * Starts processes from a full path and waits for their end: StartProcess refuses any program
 * IsFullPath rejects, hands program and command line as wide text to CreateProcessW and returns
 * only the process handle, which WaitForProcessEnd can then watch while pumping messages.
 */
#include "util/process/process_start_win.h"

#include "util/ui/message_pump.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

constexpr int64_t kExitPollMs = 500;

}  // namespace

bool IsFullPath(const std::string& path) {
    // Only a drive root such as "C:\" or a leading "\\" counts; "C:x.exe", "\x.exe" and relative
    // names are refused.
    const bool driveRoot = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    const bool share = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
    return driveRoot || share;
}

KernelHandle StartProcess(const ProcessStart& start) {
    if (!IsFullPath(start.program)) {
        // A bare or relative name would be searched for, beside this
        // program first.
        SetLastError(ERROR_BAD_PATHNAME);
        return KernelHandle();
    }
    // Both as wide text: the program receives its path and every argument
    // exactly, whatever their letters.
    const WidePath program(start.program, WidePath::Form::AsWritten);
    WidePath line(start.commandLine, WidePath::Form::AsWritten);
    if (!program || !line) return KernelHandle();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(start.showState);
    if (start.startupFeedback) si.dwFlags |= STARTF_FORCEONFEEDBACK;
    // All three streams or none: with any one missing, no handle is passed and nothing is
    // inherited.
    const bool streams = start.stdInput != nullptr && start.stdOutput != nullptr && start.stdError != nullptr;
    if (streams) {
        si.dwFlags |= STARTF_USESTDHANDLES;
        si.hStdInput = start.stdInput;
        si.hStdOutput = start.stdOutput;
        si.hStdError = start.stdError;
    }
    // CreateProcessW may write into the command line.
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), &line.Text()[0], nullptr, nullptr, streams ? TRUE : FALSE,
                        start.creationFlags, nullptr, nullptr, &si, &pi))
        return KernelHandle();
    // Holding the thread handle in a KernelHandle closes it when the function returns.
    const KernelHandle thread(pi.hThread);
    return KernelHandle(pi.hProcess);
}

KernelHandle StartProcess(const std::string& program, const std::string& commandLine, int showState) {
    ProcessStart start;
    start.program = program;
    start.commandLine = commandLine;
    start.showState = showState;
    return StartProcess(start);
}

void WaitForProcessEnd(HANDLE process) {
    for (;;) {
        // The pump comes before the first check, so even an already ended process costs one round.
        WaitMs(0, kExitPollMs);
        DWORD code = 0;
        if (!GetExitCodeProcess(process, &code) || code != STILL_ACTIVE) return;
        // An exit code of 259 alone does not prove the process runs; the zero wait confirms it.
        if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT) return;
    }
}

}  // namespace kv
