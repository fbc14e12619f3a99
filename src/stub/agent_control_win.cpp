// HandleParamOK: the plain agent turns its switches into messages to the
// running X_ copy.
#include "stub/agent_control.h"

#include <optional>
#include <string>

#include "package/agent_settings_override.h"
#include "stub/agent_requests.h"
#include "stub/x_copy.h"
#include "util/files/file_exists.h"
#include "util/process/cmdline.h"
#include "util/process/process_win.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"

namespace kv {
namespace {

// The number n >= 0 of a switch; none when the switch is absent, not a
// number or negative.
std::optional<int64_t> CountSwitch(const char* name) {
    const int64_t n = GetSwitchInt64(name, -1);
    if (n < 0) return std::nullopt;
    return n;
}

}  // namespace

bool HandleParamOK(bool xExeIsRunning) {
    LogLine("HandleParamOK() --- Start");
    const std::string xCopy = XCopyPath(CommandLineProgramPath());
    AgentSwitches switches;
    switches.stop = CountSwitch("/STOP=");
    switches.wmMsg = GetSwitch("/WM_MSG=");
    switches.test = CountSwitch("/TEST=");

    bool posted = false;
    for (const AgentRequest& r : AgentRequestsFor(switches, xCopy, FileExists(xCopy), xExeIsRunning)) {
        if (!r.logLine.empty()) LogLine(r.logLine);
        // Only the copy at this very path is meant, not another product's
        // agent of the same name.
        if (PostProcessMessage(xCopy, true, r.message, WPARAM(r.wParam), LPARAM(r.lParam))) posted = true;
    }

    ApplyTransientSwitch();
    LogLine("HandleParamOK() --- End");
    return posted;
}

void ApplyTransientSwitch() {
    const std::string list = GetSwitch("/TRANSIENTx=");
    if (list.empty()) return;
    ApplyOverrideList(list);
    LogLine(std::string("TRANSIENTx=").append(list).append(" OverrideList=").append(OverrideListText()));
}

}  // namespace kv
