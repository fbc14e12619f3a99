#pragma once
// The check of a tick whose timer count allows one: whether a probe of
// the update server is due, the question before it, and the probe with
// its decision and its update or inform page. Main thread only; every
// operation here pumps messages while it waits. The rules that need no
// system (whether a probe is due, the question before a check, what a
// requested check that found nothing tells the user) are portable.
#include <cstdint>
#include <string>

#include "autoupdate/probe_schedule.h"

namespace kv {

// Runs the check of this tick (the tick's guard is held): reads the test
// mode, decides with ShotTimeStatus, asks first when the check was
// requested or the override list asks for it, then shoots.
void RunAgentShot();

// Whether a probe is due now (ShotStatus, below); uses up a requested
// check.
int ShotTimeStatus();

// Timed probes are allowed; cleared after the one probe of a run whose
// probe interval is 0. Requested checks probe all the same.
bool ProbeArmed();

// Asks the user whether to check now; the user's No (or a box closed
// without an answer) turns the status into "no probe".
void AskCheckNow(int& status);

// One probe: fetches the information file (listener told 40/1, 40/2),
// records ProbeSecondsLast, decides, and for an eligible update records
// ReAskSecondsLast and the Stamp and runs the update cycle or the inform
// page. A requested check that found nothing due tells the user why.
void PerformShot();

// Fetches the information file alone (listener told 40/1, 40/2), without
// deciding and without touching the settings; true when fetched.
bool JustDownloadInfoFile();

// What ShotTimeStatus decides.
enum ShotStatus : int {
    ShotNone = 0,       // no probe
    ShotProbe = 1,      // probe
    ShotProbeOnce = 2,  // probe, then no more timed probes in this run
};

// The probe interval while the test mode is on, in seconds.
constexpr int64_t TestModeProbeSeconds = 5;
// ProbeSecondsInterval values with a meaning of their own.
constexpr int64_t ProbeOncePerStart = 0;
constexpr int64_t ProbeOnlyOnRequest = -1;

struct ShotClock {
    bool testMode = false;
    bool cycleRequested = false;
    int64_t probeInterval = 0;  // ProbeSecondsInterval as read from the file
    int64_t probeLast = 0;      // ProbeSecondsLast
    int64_t now = 0;
    // The rest of the schedule (its `last` is probeLast) and its rules,
    // off unless the caller turns them on: then the interval's probes
    // come as autoupdate/probe_schedule.h plans them.
    ProbeState schedule;
    ProbeRules rules{false, false};
};

// The plan of the next timed probe for the clock (the test mode probes
// every 5 s; a negative interval other than -1 every tick).
ProbePlan ShotPlanFor(const ShotClock& clock);

// The status of a tick whose probes are armed or whose check was
// requested: a probe once the plan's time has come (the interval, 5 s in
// test mode, has passed since the last one, and what the schedule adds;
// a sum beyond the 64-bit range never comes); only once per start for the
// interval 0; never by itself for -1; always when requested.
int ShotStatusFor(const ShotClock& clock);

// The note added to the question in test mode.
extern const char* const kTestModeNote;

// The question before a check: s22 + s23 + s24 (+ the note in test mode)
// with every "PROG_NAME" replaced by the product name. s23 speaks of the
// Internet and is left out when the base address is shorter than 2
// characters or a local folder ("C:...").
std::string CheckQuestionText(const std::string& base, const std::string& s22, const std::string& s23,
                              const std::string& s24, bool testMode, const std::string& programName);

// What a requested check tells the user when nothing is due.
enum class ShotReport {
    NoConnection,  // s2, with the system's reason
    FetchError,    // the error of the information file's download
    NothingDue,    // s21, with the verdict in developer mode
    Halted,        // s25: the publisher halted the release
    NotYetOffered, // s26: a staged rollout has not reached this machine
};
// The staged rollout's verdicts (`code` 7 and 8) come from information
// that was fetched and are told as such; otherwise no connection and a
// fetch error count only outside the test mode, where the network was to
// be used.
ShotReport ShotReportFor(bool testMode, bool connected, const std::string& fetchError, int32_t code);

// s2 followed by two line breaks and the system's text, when there is one.
std::string NoConnectionText(const std::string& s2, const std::string& systemText);
// s21, in developer mode followed by "<P><P>(code - reason)   ". The
// rollout's texts s25 and s26 take the same form, with every "PROG_NAME"
// replaced by the product name first.
std::string NothingDueText(const std::string& s21, bool developerMode, int32_t code, const std::string& reason);

}  // namespace kv
