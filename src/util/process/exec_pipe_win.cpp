#include "util/process/exec_pipe.h"

#include <windows.h>

#include <vector>

#include "util/process/process_start_win.h"
#include "util/system/system_folders.h"
#include "util/text/text_utils.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"
#include "util/win/owners_win.h"

namespace kv {
namespace {

constexpr DWORD kStillActive = 259;
constexpr DWORD kCancelledExitCode = 255;
constexpr DWORD kMaxRead = 30000;
// Termination is asynchronous; its exit code shows once it is done.
constexpr DWORD kTerminateWaitMs = 5000;

// Both ends of one anonymous pipe; the child gets one of them. Only the
// child's end is inheritable: an inherited copy of our end would keep the
// pipe open after the child has gone, and no end of the pipe would ever
// report its close.
struct Pipe {
    KernelHandle read;
    KernelHandle write;

    bool Create(bool childReads) {
        HANDLE r = nullptr, w = nullptr;
        if (!CreatePipe(&r, &w, nullptr, 0)) return false;
        read.reset(r);
        write.reset(w);
        return SetHandleInformation(childReads ? r : w, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
    }
};

// Reads what is waiting on the pipe into `text`; true when more was
// waiting than one read takes.
bool ReadWaiting(const Pipe& pipe, std::string& text, const CaptureEvent& onOutput, bool& cancel) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe.read.get(), nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return false;
    std::vector<char> buffer(kMaxRead + 1, '\0');
    DWORD got = 0;
    if (!ReadFile(pipe.read.get(), buffer.data(), waiting < kMaxRead ? waiting : kMaxRead, &got, nullptr)) got = 0;
    buffer[got] = '\0';
    // Console programs write in the OEM code page; the rest of the system
    // reads ANSI.
    OemToCharBuffA(buffer.data(), buffer.data(), got);
    const std::string piece(buffer.data());  // up to the first zero byte
    text += piece;
    if (onOutput) onOutput(piece, cancel);
    return got < waiting;
}

// The file to start: the command without its quotes; a bare name is taken
// from the system folder, never searched for beside this program.
std::string CapturedProgram(const std::string& command) {
    const std::string program = Unquote(command, false);
    return IsFullPath(program) ? program : SystemFolder(true) + program;
}

}  // namespace

bool RunCaptured(const std::string& command, const std::string& parameters, int showState, uint32_t& exitCode,
                 std::string& output, std::string& errorOutput, uint32_t waitAfterMs, const CaptureEvent& onOutput) {
    output.clear();
    errorOutput.clear();
    const std::string commandLine = CapturedCommandLine(command, parameters);

    Pipe in, out, err;
    KernelHandle process;
    if (in.Create(true) && out.Create(false) && err.Create(false) && commandLine.size() <= kMaxCommandLine) {
        ProcessStart start;
        start.program = CapturedProgram(command);
        start.commandLine = commandLine;
        start.showState = showState;
        start.creationFlags = IDLE_PRIORITY_CLASS;
        start.stdInput = in.read.get();
        start.stdOutput = out.write.get();
        start.stdError = err.write.get();
        start.startupFeedback = true;
        process = StartProcess(start);
    }
    if (!process) {
        exitCode = kCaptureStartFailed;
        errorOutput = CaptureStartFailureText(commandLine, LastErrorText());
        bool ignored = false;
        if (onOutput) onOutput(errorOutput + "\r\n", ignored);
        return false;
    }
    // The child has its copies; ours would keep its output pipes open.
    in.read.close();
    out.write.close();
    err.write.close();
    // Nothing is ever written to the child: a program that reads its
    // input meets the end at once instead of waiting for us for ever.
    in.write.close();

    DWORD interval = onOutput ? 1 : 100;
    DWORD code = kStillActive;
    bool cancel = false;
    bool more = false;
    do {
        WaitForSingleObject(process.get(), interval);
        const bool moreOut = ReadWaiting(out, output, onOutput, cancel);
        const bool moreErr = ReadWaiting(err, errorOutput, onOutput, cancel);
        more = moreOut || moreErr;
        if (cancel) {
            TerminateProcess(process.get(), kCancelledExitCode);
            WaitForSingleObject(process.get(), kTerminateWaitMs);
            cancel = false;
        }
        // Whether it has ended first, then its code: a program that ended
        // between the two would otherwise leave the code of a running one,
        // 259, as its result. A program may also end with 259 itself.
        const bool ended = WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT;
        if (!GetExitCodeProcess(process.get(), &code)) code = 0;
        interval = NextPollInterval(interval, !output.empty());
        if (ended && !more) break;
    } while (code == kStillActive || more);

    WaitMs(0, waitAfterMs);
    ReadWaiting(out, output, onOutput, cancel);
    ReadWaiting(err, errorOutput, onOutput, cancel);
    exitCode = code;
    return code == 0;
}

}  // namespace kv
