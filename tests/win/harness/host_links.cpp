#include "harness/host_links.h"

#include <windows.h>

#include "harness/files.h"
#include "harness/paths.h"
#include "harness/process.h"

namespace kv::test {
namespace {

// A host path in single quotes for the host's shell (the paths of the
// tests hold no quote of their own).
std::string ShellQuoted(const std::string& unixPath) { return "'" + unixPath + "'"; }

// Runs a host shell command and waits until it has left its mark: Wine
// hands back no process handle for a host program, so the command itself
// writes the marker file once it has done its work.
bool RunHostShell(const std::string& command, const std::string& marker, unsigned deadline_ms) {
    const std::string unixMarker = UnixPath(marker);
    if (unixMarker.empty()) return false;
    DeleteFileA(marker.c_str());
    const std::string script = command + " && : > " + ShellQuoted(unixMarker);
    const std::string line = QuoteArg(WinPath("/bin/sh")) + " -c " + QuoteArg(script);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string mutableLine = line;
    if (!CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return false;
    CloseHostStartHandles(pi);
    const bool done = WaitForFile(marker, deadline_ms);
    DeleteFileA(marker.c_str());
    return done;
}

}  // namespace

bool MakeHostLink(const std::string& link, const std::string& target, unsigned deadline_ms) {
    const std::string unixLink = UnixPath(link);
    const std::string unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty()) return false;
    return RunHostShell("ln -s " + ShellQuoted(unixTarget) + " " + ShellQuoted(unixLink), link + ".made",
                        deadline_ms);
}

bool RemoveHostLink(const std::string& link, unsigned deadline_ms) {
    const std::string unixLink = UnixPath(link);
    if (unixLink.empty()) return false;
    // Only a link: a real folder or file of that name stays.
    const std::string quoted = ShellQuoted(unixLink);
    return RunHostShell("{ [ ! -L " + quoted + " ] || rm -f " + quoted + "; }", link + ".gone", deadline_ms);
}

}  // namespace kv::test
