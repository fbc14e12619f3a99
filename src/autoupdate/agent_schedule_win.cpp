/*
 * Keeps the agent's probe schedule in its settings between ticks. StoredProbeState reads the
 * stored last probe, not-before time, failure count and offset, and draws and writes an offset
 * when none is valid. CurrentShotClock wraps that state with the interval, the clock and the rules
 * for the portable planner. RecordProbeOutcome passes a probe's result and any server refusal
 * through AfterProbe and writes back only the fields that changed. NoteProbePlan and its two
 * globals make repeated ticks log the next plan only when its due time or reason moves.
 */
#include "autoupdate/agent_schedule.h"

#include <string>

#include "autoupdate/agent_trace.h"
#include "autoupdate/test_mode.h"
#include "inet/http_refusal.h"
#include "inet/retry_after.h"
#include "package/agent_settings.h"
#include "util/crypto/random.h"
#include "util/files/file_exists.h"
#include "util/system/clock.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

// The plan last traced, so that a tick traces only a change.
ProbePlan g_tracedPlan;
// False until the first plan is noted, so the first plan is logged even when it equals a default
// ProbePlan.
bool g_planTraced = false;

}  // namespace

void NoteProbePlan(const ProbePlan& plan) {
    // Only the due time and the reason are compared; a plan that differs only in other fields is
    // not noted again.
    if (g_planTraced && plan.due == g_tracedPlan.due && plan.reason == g_tracedPlan.reason) return;
    g_tracedPlan = plan;
    g_planTraced = true;
    NoteAgentLine(plan.reason == ProbeReason::None
                      ? std::string("Next probe: no timed probe")
                      : Concat({"Next probe: ", ReadableTimeText(plan.due), " (", ProbeReasonText(plan.reason), ")"}));
}

namespace {

// Failures beyond the count the rules know are read as that count.
int32_t StoredFailures() {
    // A negative stored count reads as 0 and one above kProbeMaxFailures reads as that maximum;
    // the clamp comes before the narrowing to int32_t, so the cast cannot truncate.
    const int64_t failures = ProbeFailures();
    return failures < 0 ? 0 : failures > kProbeMaxFailures ? kProbeMaxFailures : int32_t(failures);
}

}  // namespace

ProbeState StoredProbeState(int64_t interval, int64_t now) {
    ProbeState state;
    state.last = ProbeSecondsLast();
    state.notBefore = ProbeNotBefore();
    state.failures = StoredFailures();
    state.offset = ProbeOffset();
    // A valid stored offset returns the state as read, and nothing is written.
    if (ValidProbeOffset(state.offset)) return state;
    // Drawn once; a settings file the product did not install is not made
    // here, and its agent plans with offset 0.
    if (!FileExists(OriginalFilePath())) {
        state.offset = 0;
        return state;
    }
    // The draw is bounded by 0 and kProbeOffsetScale - 1; WithDrawnOffset may also move the
    // not-before time.
    const ProbeState drawn = WithDrawnOffset(state, RandomRange64(0, kProbeOffsetScale - 1), interval, now);
    WriteProbeOffset(drawn.offset);
    // The not-before time is written only when the draw moved it.
    if (drawn.notBefore != state.notBefore) WriteProbeNotBefore(drawn.notBefore);
    NoteAgentLine("ProbeOffset drawn: " + IntToStr(drawn.offset));
    return drawn;
}

ShotClock CurrentShotClock(bool requested) {
    ShotClock clock;
    clock.testMode = CheckTestMode(false);
    clock.cycleRequested = requested;
    clock.probeInterval = ProbeSecondsInterval();
    clock.now = NowSeconds();
    // On the first tick this may write the drawn offset, so building the clock can touch the
    // settings file.
    clock.schedule = StoredProbeState(clock.probeInterval, clock.now);
    // ShotPlanFor puts this value back into the schedule's last, so the two must agree.
    clock.probeLast = clock.schedule.last;
    clock.rules = ProbeRules();
    return clock;
}

ProbePlan CurrentProbePlan() {
    const ProbePlan plan = ShotPlanFor(CurrentShotClock(false));
    NoteProbePlan(plan);
    return plan;
}

void RecordProbeOutcome(bool fetched, int64_t now) {
    if (CheckTestMode(false)) return;
    const ProbeState before = StoredProbeState(ProbeSecondsInterval(), now);
    std::string outcome = fetched ? "Probe succeeded" : "Probe failed";
    // -1 means that no Retry-After is usable; it changes only when a status that takes the header
    // carried a value that parsed as valid.
    int64_t retryAfter = -1;
    const HttpRefusal& refusal = LastHttpRefusal();
    // A status of 0 means no refusal was recorded; PerformShot clears it before each fetch, so
    // only this probe's refusal counts.
    if (!fetched && refusal.status != 0) {
        outcome += " (HTTP " + IntToStr(refusal.status) + ")";
        if (StatusTakesRetryAfter(refusal.status) && !refusal.retryAfter.empty()) {
            // Parsed against the current Unix time, because an HTTP Retry-After may be a date as
            // well as a count of seconds.
            const RetryAfter wait = ParseRetryAfter(refusal.retryAfter, UnixSecondsNow());
            outcome += ", Retry-After \"" + refusal.retryAfter + "\": ";
            outcome += wait.valid ? RetryAfterText(wait) : "invalid, ignored";
            if (wait.valid) retryAfter = wait.seconds;
        }
    }
    const ProbeState after = AfterProbe(before, now, fetched, retryAfter);
    // Only the fields that AfterProbe changed are written back.
    if (after.failures != before.failures) WriteProbeFailures(after.failures);
    if (after.notBefore != before.notBefore) WriteProbeNotBefore(after.notBefore);
    if (!fetched) outcome += ", " + IntToStr(after.failures) + " in a row";
    NoteAgentLine(outcome);
    // Recomputes the plan so that the log shows the next probe after this outcome; NoteProbePlan
    // stays quiet when the plan is unchanged.
    CurrentProbePlan();
}

}  // namespace kv
