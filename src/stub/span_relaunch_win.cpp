// The span relaunch: a multi-disk setup runs from a copy in the temp
// folder, so that the drive it was started from is free for disk changes.
#include <windows.h>

#include <string>

#include "package/run_package.h"
#include "setup/stub_setup.h"
#include "setup/temp_folder.h"
#include "stub/span_relaunch.h"
#include "util/files/file_ops.h"
#include "util/process/cmdline.h"
#include "util/process/process_start_win.h"
#include "util/text/encoding.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/win/last_error_win.h"

namespace kv {
namespace {

// The copy that should have run the setup could not: the user is told why.
void ReportRelaunchFailed(const std::string& copy, const char* what) {
    // Before anything else sets the system's error code anew.
    const std::string cause = LastErrorText();
    const std::string shown = PathForText(copy);
    TraceProcessLine({"==== span relaunch failed: ", shown, " - ", cause});
    ReportSetupError(RunPackage(), Concat({shown, "<P><P>", what, "<P><P>", cause}));
}

}  // namespace

void RunSpanRelaunch() {
    const std::string& stub = CommandLineProgramPath();
    // Removed again unless the copy runs from it (the copy removes it at
    // its end).
    ScopedTempFolder owned = MakeSetupTempFolder();
    const std::string folder = owned.Path();
    // The copy goes only into a plain folder made for it, never through a
    // link planted at the folder's name.
    if (folder.empty()) {
        ReportSetupFailed(RunPackage(), std::string());
        return;
    }
    const std::string copy = YCopyPath(folder, stub);
    if (!CopyFileOver(stub, copy)) {
        ReportRelaunchFailed(copy, "Unable to copy the setup!");
        return;
    }
    const std::string commandLine = YCopyCommandLine(copy, ArgumentText(), stub);
    TraceProcessLine({"==== span relaunch >>", PathForText(commandLine), "<<"});
    if (!StartProcess(copy, commandLine, SW_HIDE)) {
        ReportRelaunchFailed(copy, "Unable to start the setup!");
        return;
    }
    owned.Keep();
}

}  // namespace kv
