#include "autoupdate/agent_shot.h"

#include <limits>

#include "autoupdate/eligibility.h"
#include "util/text/text_utils.h"

namespace kv {

const char* const kTestModeNote = "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";

int ShotStatusFor(const ShotClock& clock) {
    const int64_t interval = clock.testMode ? TestModeProbeSeconds : clock.probeInterval;
    int status = ShotNone;
    const bool beyond = interval > 0 && clock.probeLast > std::numeric_limits<int64_t>::max() - interval;
    const bool below = interval < 0 && clock.probeLast < std::numeric_limits<int64_t>::min() - interval;
    if (below || (!beyond && clock.now >= clock.probeLast + interval)) status = ShotProbe;
    if (clock.probeInterval == ProbeOncePerStart && status == ShotProbe) status = ShotProbeOnce;
    if (clock.probeInterval == ProbeOnlyOnRequest) status = ShotNone;
    if (clock.cycleRequested) status = ShotProbe;
    return status;
}

std::string CheckQuestionText(const std::string& base, const std::string& s22, const std::string& s23,
                              const std::string& s24, bool testMode, const std::string& programName) {
    const bool localBase = base.size() < 2 || base[1] == ':';
    const std::string text = s22 + (localBase ? std::string() : s23) + s24 + (testMode ? kTestModeNote : "");
    return ReplaceText(text, "PROG_NAME", programName, 0, 0, false);
}

ShotReport ShotReportFor(bool testMode, bool connected, const std::string& fetchError, int32_t code) {
    if (code == EligibilityHalted) return ShotReport::Halted;
    if (code == EligibilityNotYetOffered) return ShotReport::NotYetOffered;
    if (!testMode && !connected) return ShotReport::NoConnection;
    if (!testMode && !fetchError.empty()) return ShotReport::FetchError;
    return ShotReport::NothingDue;
}

std::string NoConnectionText(const std::string& s2, const std::string& systemText) {
    return systemText.empty() ? s2 : s2 + "<P><P>" + systemText;
}

std::string NothingDueText(const std::string& s21, bool developerMode, int32_t code, const std::string& reason) {
    if (!developerMode) return s21;
    return s21 + "<P><P>(" + std::to_string(code) + " - " + reason + ")   ";
}

}  // namespace kv
