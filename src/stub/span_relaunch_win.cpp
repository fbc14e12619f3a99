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
#include "util/trace/trace_channel.h"

namespace kv {

void RunSpanRelaunch() {
    const std::string stub = CommandLineProgramPath();
    ScopedTempFolder owned = MakeSetupTempFolder();
    // The copy runs from the folder and removes it at its end.
    const std::string folder = owned.Path();
    owned.Keep();
    // The copy goes only into a plain folder made for it, never through a
    // link planted at the folder's name.
    if (folder.empty()) {
        ReportSetupFailed(RunPackage(), std::string());
        return;
    }
    const std::string copy = YCopyPath(folder, stub);
    // A failed copy is not reported: the start below then fails as well
    // and this process ends in any case.
    CopyFileOver(stub, copy);
    const std::string commandLine = YCopyCommandLine(copy, ArgumentText(), stub);
    TraceLine(ProcessIdText() + " ==== span relaunch >>" + PathForText(commandLine) + "<<");
    StartProcess(copy, commandLine, SW_HIDE);
}

}  // namespace kv
