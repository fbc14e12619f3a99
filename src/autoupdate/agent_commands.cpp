/*
 * Maps each wm_AgentMsg command code to a kind and runs it against an AgentSettings, so the same
 * table works on the installed settings and on a test table. KindOfAgentCommand and
 * RunAgentCommand switch over the same codes and must be kept in step: the message handler runs a
 * command first and then uses its kind to decide what to log. Reads return a value, while writes,
 * control commands and unknown codes all return 0.
 */
#include "autoupdate/agent_commands.h"

#include <algorithm>

#include "autoupdate/rollout.h"
#include "package/agent_settings_override.h"
#include "window/agent_state.h"
#include "window/private_messages.h"

namespace kv {
namespace {

// A time never lies before 1899: the 32 bits of the argument count
// forward, as the low 32 bits of a read do.
int64_t TimeArgument(int32_t argument) { return int64_t(uint32_t(argument)); }

// Marks a cycle as requested and raises the timer count to at least 1, leaving a larger count as
// it is. Only the argument TestCycleRequested also sets the test-cycle state; any other argument
// leaves that state alone.
void RequestCheck(int32_t argument) {
    SetAgentCycleRequested(true);
    SetAgentTimerCount(std::max<int32_t>(1, AgentTimerCount()));
    if (argument == TestCycleRequested) SetAgentTestCycleState(TestCycleRequested);
}

}  // namespace

// Codes outside the named cases fall to the override range, whose two bounds are both inclusive.
// Anything else is None, which RunAgentCommand answers with 0 and no change.
AgentCommandKind KindOfAgentCommand(uint32_t code) {
    switch (code) {
        case AgentCmdVersionOriginal:
        case AgentCmdVersionNew:
        case AgentCmdActivity:
        case AgentCmdProbeInterval:
        case AgentCmdReAskInterval:
        case AgentCmdProbeLast:
        case AgentCmdReAskLast:
        case AgentCmdRolloutBucket:
        case AgentCmdNextProbe:
        case AgentCmdNextProbeReason:
        case AgentCmdProbeFailures:
        case AgentCmdProbeOffset:
        case AgentCmdProbeNotBefore:
            return AgentCommandKind::Read;
        case AgentCmdSetProbeInterval:
        case AgentCmdSetReAskInterval:
        case AgentCmdSetProbeLast:
        case AgentCmdSetReAskLast:
            return AgentCommandKind::Write;
        case AgentCmdShutDown:
        case AgentCmdCheckNow:
        case AgentCmdInfoFileOnly:
            return AgentCommandKind::Control;
        default:
            if (code >= AgentCmdFirstOverride && code <= AgentCmdLastOverride) return AgentCommandKind::Write;
            return AgentCommandKind::None;
    }
}

// Reads return at once, their 64-bit values cut to 32 bits, so a stored time above 2147483647
// comes back negative. Every other case breaks out to the final return 0.
int32_t RunAgentCommand(uint32_t code, int32_t argument, AgentSettings& settings) {
    switch (code) {
        case AgentCmdVersionOriginal: return settings.VersionOriginal();
        case AgentCmdVersionNew: return settings.VersionNew();
        case AgentCmdActivity: return CurrentAgentActivity();
        case AgentCmdProbeInterval: return int32_t(settings.ProbeSecondsInterval());
        case AgentCmdReAskInterval: return int32_t(settings.ReAskSecondsInterval());
        case AgentCmdProbeLast: return int32_t(settings.ProbeSecondsLast());
        case AgentCmdReAskLast: return int32_t(settings.ReAskSecondsLast());
        case AgentCmdRolloutBucket: return StoredRolloutBucket(settings.RolloutBucketText());
        case AgentCmdNextProbe: return int32_t(settings.NextProbePlan().due);
        case AgentCmdNextProbeReason: return int32_t(settings.NextProbePlan().reason);
        case AgentCmdProbeFailures: return settings.ProbeScheduleState().failures;
        case AgentCmdProbeOffset: return int32_t(settings.ProbeScheduleState().offset);
        case AgentCmdProbeNotBefore: return int32_t(settings.ProbeScheduleState().notBefore);
        case AgentCmdSetProbeInterval: settings.WriteProbeSecondsInterval(argument); break;
        case AgentCmdSetReAskInterval: settings.WriteReAskSecondsInterval(argument); break;
        // Times go through TimeArgument while intervals take the argument as it is: an argument of
        // -1 writes the interval -1 but the time 4294967295.
        case AgentCmdSetProbeLast: settings.WriteProbeSecondsLast(TimeArgument(argument)); break;
        case AgentCmdSetReAskLast: settings.WriteReAskSecondsLast(TimeArgument(argument)); break;
        case AgentCmdShutDown: SetAgentShutdownCountdown(argument); break;
        case AgentCmdCheckNow: RequestCheck(argument); break;
        case AgentCmdInfoFileOnly: SetAgentInfoFileOnly(true); break;
        default:
            // The code's offset into the range picks the entry, and only the argument's low byte
            // is stored: AgentCmdFirstOverride + 3 with argument 257 writes 1 to entry 3.
            if (code >= AgentCmdFirstOverride && code <= AgentCmdLastOverride)
                SetOverrideEntry(int(code - AgentCmdFirstOverride), uint8_t(argument));
            break;
    }
    return 0;
}

}  // namespace kv
