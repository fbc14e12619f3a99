#pragma once
// The rules of the agent's shots that need no system: whether a probe is
// due, the question before a check, and what a requested check that
// found nothing tells the user. Portable.
#include <cstdint>
#include <string>

namespace kv {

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
};

// The status of a tick whose probes are armed or whose check was
// requested: a probe once the interval (5 s in test mode) has passed
// since the last one (a sum beyond the 64-bit range never comes); only
// once per start for the interval 0; never by itself for -1; always when
// requested.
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
};
// No connection and a fetch error count only outside the test mode, where
// the network was to be used.
ShotReport ShotReportFor(bool testMode, bool connected, const std::string& fetchError);

// s2 followed by two line breaks and the system's text, when there is one.
std::string NoConnectionText(const std::string& s2, const std::string& systemText);
// s21, in developer mode followed by "<P><P>(code - reason)   ".
std::string NothingDueText(const std::string& s21, bool developerMode, int32_t code, const std::string& reason);

}  // namespace kv
