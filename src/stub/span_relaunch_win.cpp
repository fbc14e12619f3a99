// The span relaunch: a multi-disk setup runs from a copy in the temp
// folder, so that the drive it was started from is free for disk changes.
#include <windows.h>

#include <string>

#include "package/run_package.h"
#include "setup/stub_setup.h"
#include "setup/temp_folder.h"
#include "stub/span_relaunch.h"
#include "util/files/delete_files.h"
#include "util/process/cmdline.h"
#include "util/process/process_start_win.h"
#include "util/trace/trace_channel.h"
#include "util/win/last_error_win.h"

namespace kv {
namespace {

// The copy that should have run the setup could not: the user is told why,
// and what was made for it goes.
void ReportRelaunchFailed(const std::string& folder, const std::string& copy, const char* what) {
    // Before anything else sets the system's error code anew.
    const std::string cause = LastErrorText();
    TraceLine(std::to_string(GetCurrentProcessId()) + " ==== span relaunch failed: " + copy + " - " + cause);
    ReportSetupError(RunPackage(), copy + "<P><P>" + what + "<P><P>" + cause);
    DeleteTree(folder, false);
}

}  // namespace

void RunSpanRelaunch() {
    const std::string stub = CommandLineProgramPath();
    const std::string folder = SetupTempFolder();
    // The copy goes only into a plain folder made for it, never through a
    // link planted at the folder's name.
    if (folder.empty()) {
        ReportSetupFailed(RunPackage(), std::string());
        return;
    }
    const std::string copy = YCopyPath(folder, stub);
    if (!CopyFileA(stub.c_str(), copy.c_str(), FALSE)) {
        ReportRelaunchFailed(folder, copy, "Unable to copy the setup!");
        return;
    }
    const std::string commandLine = YCopyCommandLine(copy, ArgumentText(), stub);
    TraceLine(std::to_string(GetCurrentProcessId()) + " ==== span relaunch >>" + commandLine + "<<");
    if (!StartProcess(copy, commandLine, SW_HIDE)) ReportRelaunchFailed(folder, copy, "Unable to start the setup!");
}

}  // namespace kv
