#pragma once
// The one place that starts processes. The program is always named by its
// full path as the application name, so the system never searches for it
// and never tries a prefix of a path with blanks ("C:\Program.exe" for
// "C:\Program Files\..."), whatever the command line says; the command
// line reaches the program exactly as given.
#include <windows.h>

#include <string>

#include "util/win/owners_win.h"

namespace kv {

// Both texts are UTF-8 (paths and the arguments given with them) and reach
// the program as wide text.
struct ProcessStart {
    std::string program;      // full path of the executable
    std::string commandLine;  // what the program reads as its command line
    int showState = SW_SHOWNORMAL;
    DWORD creationFlags = 0;
    // With all three set, the child gets them as its standard streams (they
    // must be inheritable) and inherits every inheritable handle of this
    // process, so the caller keeps its own ends of the pipes
    // non-inheritable; otherwise nothing is inherited.
    HANDLE stdInput = nullptr;
    HANDLE stdOutput = nullptr;
    HANDLE stdError = nullptr;
    bool startupFeedback = false;  // the start-up feedback cursor
};

// The process handle, or an empty one (last error set) when it could not
// be started. The thread handle is closed at once.
KernelHandle StartProcess(const ProcessStart& start);
// The common case: no inherited handles, flags 0, shown as asked.
KernelHandle StartProcess(const std::string& program, const std::string& commandLine, int showState);

// Whether the path names a file from a drive root or a network share, so
// that it can be an application name ("C:\x.exe", "\\server\share\x.exe").
bool IsFullPath(const std::string& path);

// Pumps messages in rounds of 500 ms (at least one) until the process has
// ended or its exit code can no longer be read; a process whose own exit
// code is 259 has ended all the same.
void WaitForProcessEnd(HANDLE process);

}  // namespace kv
