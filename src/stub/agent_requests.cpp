/*
 * Turns the parsed agent switches into an ordered list of messages and log lines for the X_ copy,
 * without posting any. The order is stop, then local message, then test and its follow-up
 * shutdown.
 */
#include "stub/agent_requests.h"

#include "util/text/field_list.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "window/private_messages.h"

namespace kv {
namespace {

void Add(std::vector<AgentRequest>& requests, uint32_t message, uint32_t wParam, int32_t lParam,
         std::string logLine) {
    requests.push_back(AgentRequest{message, wParam, lParam, std::move(logLine)});
}

}  // namespace

std::vector<AgentRequest> AgentRequestsFor(const AgentSwitches& switches, const std::string& xCopyPath,
                                           bool xCopyFileExists, bool xExeWasRunning) {
    std::vector<AgentRequest> requests;
    if (!xCopyFileExists) return requests;
    const std::string_view to = xCopyPath;

    // A count of 0 is still present, so "/STOP=0" sends wm_ShutDown with wParam 0.
    if (switches.stop)
        Add(requests, wm_ShutDown, uint32_t(*switches.stop), 0, Concat({"PostProcessMessage(wm_ShutDown) to: ", to}));

    if (!switches.wmMsg.empty()) {
        // For "/WM_MSG=12:34", field 0 gives the wParam 12 and field 1 gives the lParam 34.
        const std::string fields = Enclose(switches.wmMsg, ':', false);
        const int64_t window = FieldList::GetInt64(fields, 0, 0);
        const int64_t message = FieldList::GetInt64(fields, 1, 0);
        // Both values are narrowed by cast to 32 bits, the lParam as signed.
        Add(requests, wm_LocalMsg, uint32_t(window), int32_t(message),
            Concat({"PostProcessMessage(wm_LocalMsg) to: ", to, " - ", fields}));
    }

    if (switches.test) {
        const int64_t test = *switches.test;
        Add(requests, wm_AgentMsg, AgentCmdCheckNow, int32_t(test),
            Concat({"PostProcessMessage(wm_AgentMsg) to: ", to, " - AU_PerformUpdateCycle (", IntToStr(test), ")"}));
        // With "/TEST=0", the check is sent but no shutdown follows.
        if (!xExeWasRunning && test > 0)
            Add(requests, wm_ShutDown, TestCopyShutdownTicks, 0, std::string());
    }
    return requests;
}

}  // namespace kv
