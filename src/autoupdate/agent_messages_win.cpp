// The three private messages as the running agent receives them.
#include "autoupdate/agent_messages.h"

#include <windows.h>

#include <string>

#include "autoupdate/agent_commands.h"
#include "autoupdate/agent_schedule.h"
#include "autoupdate/agent_shot.h"
#include "autoupdate/agent_trace.h"
#include "util/trace/trace_channel.h"
#include "package/agent_settings.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "window/agent_notify.h"
#include "window/agent_state.h"
#include "window/main_window_win.h"
#include "window/private_messages.h"

namespace kv {
namespace {

// The commands' view of the settings files beside the running agent.
class InstalledSettings final : public AgentSettings {
public:
    // Each override forwards to the free function of the same name. The kv:: qualification is
    // needed because the unqualified name inside the class would find the member itself and call
    // it again.
    int32_t VersionOriginal() override { return kv::VersionOriginal(); }
    int32_t VersionNew() override { return kv::VersionNew(); }
    int64_t ProbeSecondsInterval() override { return kv::ProbeSecondsInterval(); }
    int64_t ReAskSecondsInterval() override { return kv::ReAskSecondsInterval(); }
    int64_t ProbeSecondsLast() override { return kv::ProbeSecondsLast(); }
    int64_t ReAskSecondsLast() override { return kv::ReAskSecondsLast(); }
    void WriteProbeSecondsInterval(int64_t seconds) override { kv::WriteProbeSecondsInterval(seconds); }
    void WriteReAskSecondsInterval(int64_t seconds) override { kv::WriteReAskSecondsInterval(seconds); }
    void WriteProbeSecondsLast(int64_t time) override { kv::WriteProbeSecondsLast(time); }
    void WriteReAskSecondsLast(int64_t time) override { kv::WriteReAskSecondsLast(time); }
    std::string RolloutBucketText() override { return kv::RolloutBucketText(); }
    // The one probe of a start, once made, is no plan.
    ProbePlan NextProbePlan() override { return ProbeArmed() ? CurrentProbePlan() : ProbePlan(); }
    ProbeState ProbeScheduleState() override { return CurrentShotClock(false).schedule; }
};


// Formats a call for the logs: Call("wm_ShutDown", 5, 0) gives wm_ShutDown(5, 0).
std::string Call(const char* name, int64_t a, int64_t b) {
    return Concat({name, "(", IntToStr(a), ", ", IntToStr(b), ")"});
}

void OnShutDown(int32_t countdown) {
    SetAgentShutdownCountdown(countdown);
    LogLine(Call("wm_ShutDown", countdown, 0));
}

// The listener is stored before the two notices are posted. The first notice carries the main
// window's handle and the second the number of wm_AgentMsg, so the listener learns which window
// takes commands and which message carries them.
void OnLocalMsg(uintptr_t window, uint32_t message) {
    SetNotifyListener(window, message);
    LogLine(Call("wm_LocalMsg", int64_t(window), message));
    // Handles of the system's windows fit in 32 bits.
    PostNotify(NotifyRegistered, int32_t(reinterpret_cast<uintptr_t>(MainWindowHandle())));
    PostNotify(NotifyCommandMessage, int32_t(wm_AgentMsg));
}

// A fresh InstalledSettings serves each message, since it holds no state of its own. Every call is
// traced with its result whatever its kind, and only afterwards does the kind decide what reaches
// the log.
int32_t OnAgentMsg(uint32_t code, int32_t argument) {
    InstalledSettings settings;
    const int32_t result = RunAgentCommand(code, argument, settings);
    const AgentCommandKind kind = KindOfAgentCommand(code);
    const std::string call = Call("wm_AgentMsg", code, argument);
    TraceProcessLine({call, "=", IntToStr(result)});
    // Reads are polled and change nothing: only what changes is logged.
    if (kind == AgentCommandKind::Write || kind == AgentCommandKind::Control) {
        LogLine(call);
        // An override write also logs the whole override list as it stands after the change.
        if (code >= AgentCmdFirstOverride && code <= AgentCmdLastOverride)
            LogLine("OverrideList=" + OverrideListText());
    }
    return result;
}

}  // namespace

// wParam is cut to 32 bits for wm_ShutDown and wm_AgentMsg but passed whole as the listener's
// window for wm_LocalMsg. A command's int32 result widens to intptr_t with its sign kept.
intptr_t OnAgentControlMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The parameters travel as 32-bit values.
    switch (message) {
        case wm_ShutDown:
            OnShutDown(int32_t(wParam));
            return 0;
        case wm_LocalMsg:
            OnLocalMsg(wParam, uint32_t(lParam));
            return 0;
        case wm_AgentMsg:
            return OnAgentMsg(uint32_t(wParam), int32_t(lParam));
        default:
            return 0;
    }
}

}  // namespace kv
