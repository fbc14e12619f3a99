/*
 * Starts and owns child processes for the tests, with bounded waits. ChildProcess holds one
 * process handle. Start and StartWithOutput fill in the startup information and pass it to Launch,
 * which refuses while a process is still owned. Wait, Running, ExitCode and Terminate all query
 * that handle, and destruction or move assignment terminates a process that is still running.
 * RunProcess and FindTopWindow are one-shot helpers built on the same deadlines.
 */
#include "harness/process.h"

#include <utility>
#include <vector>

#include "harness/deadline.h"
#include "harness/wide_text.h"

namespace kv::test {
namespace {

constexpr DWORD kTerminateWaitMs = 10000;
constexpr DWORD kPollMs = 20;

}  // namespace

std::string QuoteArg(const std::string& arg) {
    // An argument with no space, tab or quote passes unchanged. An empty one becomes "" so it
    // still counts as an argument.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes matter only before a quote. A run of n backslashes before a quote becomes
        // 2n+1 so the quote stays literal, e.g. a"b gives "a\"b"; backslashes anywhere else are
        // kept as they are.
        if (c == '"') out.append(backslashes * 2 + 1, '\\');
        else out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

ChildProcess::~ChildProcess() {
    // A child that is still running is not left behind when its owner goes out of scope.
    if (Running()) Terminate();
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) {
    if (this != &other) {
        if (Running()) Terminate();
        process_ = std::move(other.process_);
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

bool ChildProcess::Start(const std::string& commandLine, const std::string& currentDir) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    return Launch(commandLine, currentDir, si, false);
}

bool ChildProcess::StartWithOutput(const std::string& commandLine, const std::string& currentDir,
                                   const std::string& outPath, const std::string& errPath) {
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof sa;
    // The handles are made inheritable and Launch is called with inherit true, so the child
    // receives them as its standard handles.
    sa.bInheritHandle = TRUE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const FileHandle out(CreateFileW(Wide(outPath).c_str(), GENERIC_WRITE, share, &sa, CREATE_ALWAYS, 0, nullptr));
    const FileHandle err(CreateFileW(Wide(errPath).c_str(), GENERIC_WRITE, share, &sa, CREATE_ALWAYS, 0, nullptr));
    // Standard input reads from NUL, so a child that reads input sees end of file at once.
    const FileHandle in(CreateFileA("NUL", GENERIC_READ, share, &sa, OPEN_EXISTING, 0, nullptr));
    if (!out || !err || !in) return false;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in.get();
    si.hStdOutput = out.get();
    si.hStdError = err.get();
    // The child keeps its own copies; these close when the start returns.
    return Launch(commandLine, currentDir, si, true);
}

bool ChildProcess::Launch(const std::string& commandLine, const std::string& currentDir, STARTUPINFOW& si,
                          bool inherit) {
    if (process_) return false;
    // CreateProcessW may write into the command line, so it gets a writable, null-terminated copy.
    std::wstring cmd = Wide(commandLine);
    cmd.push_back(L'\0');
    const std::wstring dir = Wide(currentDir);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, inherit ? TRUE : FALSE, 0, nullptr,
                        currentDir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        return false;
    }
    // The primary thread's handle is not needed, so it is closed when thread goes out of scope.
    KernelHandle thread(pi.hThread);
    process_.reset(pi.hProcess);
    pid_ = pi.dwProcessId;
    return true;
}

bool ChildProcess::Wait(unsigned deadline_ms) {
    return process_ && WaitForSingleObject(process_.get(), deadline_ms) == WAIT_OBJECT_0;
}

bool ChildProcess::Running() const {
    // This is a zero-timeout wait: WAIT_TIMEOUT means the process has not ended yet.
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

bool ChildProcess::ExitCode(uint32_t& code) const {
    DWORD c = 0;
    // GetExitCodeProcess reports STILL_ACTIVE for a live process, so a running process gives false
    // instead of that value.
    if (Running() || !process_ || !GetExitCodeProcess(process_.get(), &c)) return false;
    code = c;
    return true;
}

bool ChildProcess::Terminate(uint32_t exitCode) {
    if (!process_) return false;
    TerminateProcess(process_.get(), exitCode);
    // True only when the process is gone within kTerminateWaitMs. A process that has already ended
    // returns at once.
    return WaitForSingleObject(process_.get(), kTerminateWaitMs) == WAIT_OBJECT_0;
}

void CloseHostStartHandles(const PROCESS_INFORMATION& started) {
    // Each handle is closed only when the id it names matches the id that CreateProcess returned.
    if (started.hProcess != nullptr && started.dwProcessId != 0 &&
        GetProcessId(started.hProcess) == started.dwProcessId)
        CloseHandle(started.hProcess);
    if (started.hThread != nullptr && started.dwThreadId != 0 && GetThreadId(started.hThread) == started.dwThreadId)
        CloseHandle(started.hThread);
}

bool RunProcess(const std::string& commandLine, const std::string& currentDir, unsigned timeout_ms,
                uint32_t& exitCode) {
    ChildProcess child;
    if (!child.Start(commandLine, currentDir)) return false;
    // On a timeout the child's destructor terminates the process.
    if (!child.Wait(timeout_ms)) return false;  // the owner ends it
    return child.ExitCode(exitCode);
}

HWND FindTopWindow(const std::string& className, unsigned deadline_ms, const std::string& title) {
    const Deadline deadline(deadline_ms);
    for (;;) {
        const HWND w = FindWindowA(className.c_str(), title.empty() ? nullptr : title.c_str());
        // The deadline is checked after each search, so even a zero deadline gets one attempt;
        // otherwise the search repeats every kPollMs.
        if (w != nullptr || deadline.Passed()) return w;
        Sleep(kPollMs);
    }
}

}  // namespace kv::test
