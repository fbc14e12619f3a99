#pragma once
// When the agent probes the update server next: the rules that spare the
// server when a million agents share it. Portable: the agent plans with
// them at every tick, and the fleet bench (bench/fleet) runs the same
// rules for simulated agents.
//
// Each agent draws once, from the system's random source, an offset: its
// own place within the probe interval. An agent that never probed yet
// waits for that place before its first timed probe, so that agents
// installed together (one deployment, one image) do not probe together
// from then on. Each probe
// of the interval is then spread by up to a tenth of the interval, a share
// that follows from the offset and the last probe (the same plan after a
// restart of the agent, and for kvctl). Failed probes back off: the
// interval doubles for each failure in a row, up to a day (never below the
// interval), spread the same way; a success resets it. A server that answers 429 or 503 with
// Retry-After sets a time before which no timed probe comes; the probe
// then comes at the agent's own place after that time (or at the end of
// the back-off, when later), so that the agents a server sent away do not
// all return at the same second. A requested
// check ignores all this and probes at once.
#include <cstdint>
#include <string>

namespace kv {

constexpr int64_t kProbeDaySeconds = 86400;
// The offset is kept in millionths of the interval: 0 .. 999999.
constexpr int64_t kProbeOffsetScale = 1000000;
// Interval probes come up to interval / kProbeSpreadDivisor late.
constexpr int64_t kProbeSpreadDivisor = 10;
// Failures in a row are counted up to this (the back-off is a day long
// well before).
constexpr int32_t kProbeMaxFailures = 64;

// What the agent keeps of its schedule in its installed settings.
struct ProbeState {
    int64_t last = 0;        // ProbeSecondsLast: the last probe
    int64_t notBefore = 0;   // ProbeNotBefore: no timed probe before; 0 none
    int32_t failures = 0;    // ProbeFailures: failed probes in a row
    int64_t offset = 0;      // ProbeOffset: millionths of the interval
};

// Which rules apply (the bench turns them off for its baseline).
struct ProbeRules {
    bool spread = true;    // the offset and the spread
    bool backOff = true;   // the back-off after failures
};

// Why the next timed probe comes when it does (kvctl prints the number).
enum class ProbeReason : int32_t {
    None = 0,          // no timed probe: the interval is -1, or the one probe of a start was made
    Interval = 1,      // the interval since the last probe
    Spread = 2,        // the interval and this probe's share of the spread
    BackOff = 3,       // failed probes in a row: the interval doubled for each
    RetryAfter = 4,    // the server's Retry-After, then the agent's own place
    Offset = 5,        // the agent's own place, taken when it drew its offset
    OncePerStart = 6,  // the interval is 0: one probe after each start
    TestMode = 7,      // the test mode's interval
};

struct ProbePlan {
    int64_t due = 0;   // the time of the next timed probe (agent seconds)
    ProbeReason reason = ProbeReason::None;
};

// The next timed probe for the interval `interval` (ProbeSecondsInterval)
// at time `now`: never before the last probe + the interval (more after
// failures, with the spread), never before a not-before time that lies at
// most a day (or an interval, if longer) ahead of now (one further ahead
// was not written by these rules and is not followed). With the interval
// -1 there is none; with 0 it is the last probe itself (the start decides,
// agent_shot.h), or the not-before time.
ProbePlan PlanTimedProbe(int64_t interval, const ProbeState& state, int64_t now, const ProbeRules& rules);
// The test mode probes every `testInterval` seconds, whatever the state.
ProbePlan PlanTestModeProbe(int64_t testInterval, const ProbeState& state);

// This probe's share of the spread: 0 .. interval / 10, from the offset
// and the last probe.
int64_t ProbeSpread(int64_t interval, int64_t offset, int64_t last);

// The first time at or after `time` that is at the agent's own place in
// the interval (offset millionths of it past a multiple of it).
int64_t AtOwnPlace(int64_t time, int64_t interval, int64_t offset);

// Whether a stored offset can be used; any other is drawn anew.
bool ValidProbeOffset(int64_t offset);

// The state after a probe at `now`: a success clears the failures and any
// not-before time; a failure counts, and a Retry-After (`retryAfter`
// seconds, -1 when the answer carried none that counts) sets the
// not-before time.
ProbeState AfterProbe(const ProbeState& state, int64_t now, bool succeeded, int64_t retryAfter);

// The state once an offset is drawn: an agent that never probed (its last
// probe is 0) waits for its own place after now before its first timed
// probe (when the interval is positive).
ProbeState WithDrawnOffset(const ProbeState& state, int64_t offset, int64_t interval, int64_t now);

// "interval", "spread", "back-off", "retry-after", "offset", "once per
// start", "test mode" or "none".
const char* ProbeReasonText(ProbeReason reason);

}  // namespace kv
