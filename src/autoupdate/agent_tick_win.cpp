#include "autoupdate/agent_tick.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "autoupdate/agent_shot.h"
#include "autoupdate/agent_trace.h"
#include "dialogs/msgbox_font.h"
#include "package/agent_settings.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "window/agent_state.h"

namespace kv {
namespace {

bool g_inTick = false;
uint32_t g_tickNumber = 0;

// Held for one tick: the nested message pumps of a check deliver further
// ticks, which must return at once.
class TickGuard {
public:
    TickGuard() { g_inTick = true; }
    ~TickGuard() { g_inTick = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;
};


void LogTick(const AgentTickPlan& plan) {
    std::string line = Concat({"Tick ", IntToStr(g_tickNumber), ": AutoUpdateTimerCount=", IntToStr(plan.timerCount)});
    if (plan.shutdownCountdown >= 0) line += " ShutDownIn=" + IntToStr(plan.shutdownCountdown);
    if (plan.testCycleState != TestCycleNone) line += " TestCycle=" + IntToStr(plan.testCycleState);
    if (plan.quit) line += " Quit";
    LogLine(line);
}

}  // namespace

void AgentTimerTick() {
    if (g_inTick) {
        // A shot is under way (its boxes and downloads pump messages): the
        // tick passes, and says so, so that the timer is seen to go on.
        TraceProcessLine({"AutoUpdateTimer: busy"});
        return;
    }
    const TickGuard guard;
    ++g_tickNumber;

    if (AgentInfoFileOnly()) {
        TraceLine("-------------- JustDownloadInfoFile ---------------");
        SetAgentInfoFileOnly(false);
        JustDownloadInfoFile();
        SetAgentActivity(AgentIdle);
        return;
    }

    // The boxes of this tick speak in the installed product's font.
    SetMessageBoxFont(MsgBoxFontName(), int(MsgBoxFontSize()), int(MsgBoxCharSet()));

    const AgentTickPlan plan = AdvanceAgentTick();
    if (plan.quit) PostQuitMessage(0);
    TraceProcessLine({"AutoUpdateTimerCount=", IntToStr(plan.timerCount)});
    if (RunLogEnabled() && TickWorthLogging(g_tickNumber, plan)) LogTick(plan);

    if (plan.checkDue) RunAgentShot();
    FinishAgentTick();
}

}  // namespace kv
