/*
 * Turns a ShotClock into decisions and texts without touching the system. ShotPlanFor picks the
 * planner for the mode and the interval, and ShotStatusFor turns that plan into the tick's status.
 * The text helpers build the question before a check and what a requested check that found nothing
 * shows. Callers in agent_shot_win.cpp fill the clock and pass in the message texts.
 */
#include "autoupdate/agent_shot.h"

#include "autoupdate/eligibility.h"
#include "autoupdate/update_cycle.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {

const char* const kTestModeNote = "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";

ProbePlan ShotPlanFor(const ShotClock& clock) {
    ProbeState state = clock.schedule;
    // The planners read last from the state, so the clock's probeLast replaces whatever the
    // schedule carries.
    state.last = clock.probeLast;
    // Test mode wins over every interval, including -1.
    if (clock.testMode) return PlanTestModeProbe(TestModeProbeSeconds, state);
    if (clock.probeInterval == ProbeOnlyOnRequest) return ProbePlan();
    // Another negative interval probes at every tick, as it always did.
    if (clock.probeInterval < 0) return PlanTestModeProbe(clock.probeInterval, state);
    return PlanTimedProbe(clock.probeInterval, state, clock.now, clock.rules);
}

int ShotStatusFor(const ShotClock& clock) {
    int status = ShotNone;
    const ProbePlan plan = ShotPlanFor(clock);
    // Later steps override earlier ones: with interval 0 and a due plan the result is
    // ShotProbeOnce; with -1 it is ShotNone; a request turns either into ShotProbe.
    if (plan.reason != ProbeReason::None && clock.now >= plan.due) status = ShotProbe;
    if (clock.probeInterval == ProbeOncePerStart && status == ShotProbe) status = ShotProbeOnce;
    if (clock.probeInterval == ProbeOnlyOnRequest) status = ShotNone;
    if (clock.cycleRequested) status = ShotProbe;
    return status;
}

std::string CheckQuestionText(const std::string& base, const std::string& s22, const std::string& s23,
                              const std::string& s24, bool testMode, const std::string& programName) {
    // A base such as "C:\Updates", or one shorter than two characters, counts as local and drops
    // s23; any base whose second character is not a colon keeps it.
    const bool localBase = base.size() < 2 || base[1] == ':';
    const std::string_view internet = localBase ? std::string_view() : std::string_view(s23);
    return ReplaceProgName(Concat({s22, internet, s24, testMode ? kTestModeNote : ""}), programName);
}

ShotReport ShotReportFor(bool testMode, bool connected, const std::string& fetchError, int32_t code) {
    // The rollout verdicts are checked first, so they are reported even without a connection or
    // with a fetch error.
    if (code == EligibilityHalted) return ShotReport::Halted;
    if (code == EligibilityNotYetOffered) return ShotReport::NotYetOffered;
    if (!testMode && !connected) return ShotReport::NoConnection;
    if (!testMode && !fetchError.empty()) return ShotReport::FetchError;
    return ShotReport::NothingDue;
}

std::string NoConnectionText(const std::string& s2, const std::string& systemText) {
    return systemText.empty() ? s2 : Concat({s2, "<P><P>", systemText});
}

std::string NothingDueText(const std::string& s21, bool developerMode, int32_t code, const std::string& reason) {
    if (!developerMode) return s21;
    return Concat({s21, "<P><P>(", IntToStr(code), " - ", reason, ")   "});
}

}  // namespace kv
