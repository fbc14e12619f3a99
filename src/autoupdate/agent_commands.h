#pragma once
// The command table of wm_AgentMsg (codes in window/private_messages.h):
// reads of the settings files and of the agent's activity, writes of the
// probe and re-ask settings, the override entries and the control state.
// Portable: the settings come through AgentSettings.
#include <cstdint>
#include <string>

#include "autoupdate/probe_schedule.h"

namespace kv {

// The settings the commands read and write (package/agent_settings.h in the
// agent; a table in tests).
class AgentSettings {
public:
    virtual ~AgentSettings() = default;
    virtual int32_t VersionOriginal() = 0;
    virtual int32_t VersionNew() = 0;
    virtual int64_t ProbeSecondsInterval() = 0;
    virtual int64_t ReAskSecondsInterval() = 0;
    virtual int64_t ProbeSecondsLast() = 0;
    virtual int64_t ReAskSecondsLast() = 0;
    virtual void WriteProbeSecondsInterval(int64_t seconds) = 0;
    virtual void WriteReAskSecondsInterval(int64_t seconds) = 0;
    // With their readable twins.
    virtual void WriteProbeSecondsLast(int64_t time) = 0;
    virtual void WriteReAskSecondsLast(int64_t time) = 0;
    // RolloutBucket as stored; empty when none.
    virtual std::string RolloutBucketText() = 0;
    // The probe schedule: the plan of the next timed probe and the state it
    // rests on (none by default).
    virtual ProbePlan NextProbePlan() { return ProbePlan(); }
    virtual ProbeState ProbeScheduleState() { return ProbeState(); }
};

enum class AgentCommandKind {
    None,     // no command: returns 0, changes nothing
    Read,     // returns a value, changes nothing
    Write,    // writes a setting or an override entry, returns 0
    Control,  // changes the agent control state, returns 0
};

AgentCommandKind KindOfAgentCommand(uint32_t code);

// Runs command `code` on `argument` and returns the message result: a
// read's value as its low 32 bits, 0 for everything else. Intervals take
// the argument sign-extended (-1 is meaningful); times take it as an
// unsigned 32-bit number, so that any time up to 2036 can be written.
int32_t RunAgentCommand(uint32_t code, int32_t argument, AgentSettings& settings);

}  // namespace kv
