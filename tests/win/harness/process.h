#pragma once
// Child processes and top-level windows, with deadlines (see harness.h).
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/win/owners_win.h"

namespace kv::test {

// Quotes one command-line argument the way the C runtime splits them.
std::string QuoteArg(const std::string& arg);

// A started process; terminated (and waited for) on destruction if it is
// still running.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&&) = default;
    // Ends a process this one still owns before taking the other's.
    ChildProcess& operator=(ChildProcess&& other);

    // CreateProcessW with the command line as given (UTF-8, as every
    // text of the tests) (the first token names
    // the program); an empty folder means the test's own. False when the
    // process could not be started (or one is already owned).
    bool Start(const std::string& commandLine, const std::string& currentDir = std::string());
    // The same, with the standard output and error written to these files
    // (created or emptied; readable while the process runs, see
    // ReadWholeFile) and no standard input.
    bool StartWithOutput(const std::string& commandLine, const std::string& currentDir, const std::string& outPath,
                         const std::string& errPath);
    bool Started() const { return static_cast<bool>(process_); }
    // True when the process has ended by the deadline.
    bool Wait(unsigned deadline_ms);
    bool Running() const;
    // The exit code once it has ended; false while running or not started.
    bool ExitCode(uint32_t& code) const;
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_.get(); }
    // Ends the process now and waits (bounded) until it is gone.
    bool Terminate(uint32_t exitCode = 1);

private:
    bool Launch(const std::string& commandLine, const std::string& currentDir, STARTUPINFOW& si, bool inherit);

    KernelHandle process_;
    DWORD pid_ = 0;
};

// Starts a process and waits for it: true when it ended before the
// deadline, with its exit code (a process still running then is ended).
bool RunProcess(const std::string& commandLine, const std::string& currentDir, unsigned timeout_ms,
                uint32_t& exitCode);

// Closes the handles CreateProcess gave for a host (Unix) program the
// harness starts through Wine. Wine starts such a program without filling
// in the handles and ids: the fields keep whatever its stack held, at
// times the value of a live handle of this process (a worker's thread,
// a file). Closing that would close someone else's handle, and its owner
// would later close whatever took the freed value. Only handles that
// prove to be the started process and thread are closed.
void CloseHostStartHandles(const PROCESS_INFORMATION& started);

// The first top-level window of the class (and, when given, the title)
// that appears by the deadline; null when none does.
HWND FindTopWindow(const std::string& className, unsigned deadline_ms, const std::string& title = std::string());

}  // namespace kv::test
