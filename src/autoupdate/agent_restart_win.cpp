// ReStartAutoUpdateExe: after a successful update the agent starts anew
// through its plain program, which replaces the X_ copy (perhaps by the
// one the update brought) and hands it this run's override list.
#include <windows.h>

#include <cstdint>
#include <string>

#include "autoupdate/agent_restart.h"
#include "autoupdate/update_cycle.h"
#include "package/agent_settings.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "util/process/process_start_win.h"
#include "util/text/encoding.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"
#include "window/agent_state.h"
#include "window/main_window_win.h"

namespace kv {
namespace {

// The plain agent is started first; this copy then gives it a moment
// before it ends.
constexpr int64_t kBeforeEndMs = 1000;

}  // namespace

void ReStartAutoUpdateExe() {
    LogLine(".. ReStartAutoUpdateExe() - Start");
    if (AgentRestartAllowed(AgentShutdownCountdown())) {
        const std::string program = RunPackageFolder() + Utf8FromAnsi(Trim(RunPackage().AgentExeName()));
        const std::string command = AgentRestartCommandLine(program, OverrideListText());
        LogLine(".. WinExec - " + PathForText(command));
        if (!StartProcess(program, command, SW_HIDE)) LogLine(".. WinExec failed: " + LastErrorText());
        WaitMs(0, kBeforeEndMs);
        LogLine(".. PostMessage(WM_DESTROY)");
        PostMessageA(MainWindowHandle(), WM_DESTROY, 0, 0);
    }
    LogLine(".. ReStartAutoUpdateExe() - End");
}

}  // namespace kv
