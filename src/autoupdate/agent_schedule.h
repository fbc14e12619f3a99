#pragma once
// The running agent's probe schedule (autoupdate/probe_schedule.h) as its
// installed settings keep it: read at every tick, the offset drawn from
// the system's random source and stored the first time (an older settings
// file has none), and brought up to date after every probe from the
// server's answer. Main thread only.
#include "autoupdate/agent_shot.h"
#include "autoupdate/probe_schedule.h"

namespace kv {

// The stored state (ProbeSecondsLast, ProbeNotBefore, ProbeFailures,
// ProbeOffset). Without a valid offset one is drawn and stored (with the
// not-before time of its own place, when it never probed); without an installed settings file nothing is stored and the offset
// stays 0.
ProbeState StoredProbeState(int64_t interval, int64_t now);

// The clock of this tick with the stored schedule and its rules on.
ShotClock CurrentShotClock(bool requested);

// The plan of the next timed probe now, as the tick decides it (the test
// mode's interval included), noted.
ProbePlan CurrentProbePlan();
// Traces and logs the plan, with its reason, when it changed since the
// last one noted.
void NoteProbePlan(const ProbePlan& plan);

// After a probe at `now` whose information file was `fetched` (or not):
// the failures in a row and the not-before time from the server's last
// refusal (a 429 or 503 with a valid Retry-After), stored, traced and
// logged with the next plan. The test mode's probes change nothing.
void RecordProbeOutcome(bool fetched, int64_t now);

}  // namespace kv
