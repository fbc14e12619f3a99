/*
 * Runs the check of a tick on Windows. RunAgentShot asks ShotTimeStatus whether a probe is due,
 * disarms timed probes after a once-per-start probe, may ask the user, and then calls PerformShot.
 * PerformShot fetches the information file, stores the probe time and outcome through
 * agent_schedule, asks whether an update is eligible, and runs the update or the inform page.
 * During a served test cycle it then hides the window and reports a negative result. g_probeArmed
 * is the state carried between ticks.
 */
#include "autoupdate/agent_shot.h"

#include <windows.h>

#include <string>

#include "autoupdate/agent_download.h"
#include "autoupdate/agent_schedule.h"
#include "autoupdate/agent_restart.h"
#include "autoupdate/agent_trace.h"
#include "autoupdate/auto_inform.h"
#include "autoupdate/eligibility_win.h"
#include "autoupdate/test_mode.h"
#include "autoupdate/update_boxes_win.h"
#include "autoupdate/update_cycle.h"
#include "dialogs/standard_boxes_win.h"
#include "inet/http_connect_win.h"
#include "inet/http_refusal.h"
#include "package/agent_settings.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "util/system/developer_mode.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "window/agent_notify.h"
#include "window/agent_state.h"
#include "window/main_window.h"
#include "window/private_messages.h"

namespace kv {
namespace {

// Only RunAgentShot clears this, and nothing here sets it again, so after that only requested
// checks probe in the run.
bool g_probeArmed = true;

// Lets the requested check's last progress be seen before the window goes.
constexpr int64_t kRequestedCheckEndMs = 1000;


// The information file from the package's update address into the agent
// folder, with the listener told before and after.
bool FetchInfoFile(std::string& error) {
    PostNotify(NotifyInfoDownload, NotifyBefore);
    // The listener gets the after notice whether or not the fetch succeeded.
    const bool fetched = DownloadFileAU(RunPackage().UpdateUrl(), InfoFilePath(), AgentFile::Info, error);
    PostNotify(NotifyInfoDownload, NotifyAfter);
    return fetched;
}

// The eligible shot: the offer is recorded, then the update or the page.
// An update the running product kept from its run takes the record back,
// so that the next probe makes the offer again.
void PerformEligibleShot() {
    TraceProcessLine({"==== PerformShot-1 ===="});
    // The offer record is saved before it is overwritten, so that the ProductRunning case can put
    // it back.
    const int64_t reAskBefore = ReAskSecondsLast();
    const int32_t stampBefore = StampOriginal();
    WriteReAskSecondsLast(NowSeconds());
    WriteStampOriginal(StampNew());
    // An AutoInform value of 1 shows the inform page; any other value runs the update.
    if (AutoInform() == 1) {
        PerformAutoInform();
    } else {
        switch (PerformAutoUpdate()) {
            case UpdateOutcome::Updated:
                ReStartAutoUpdateExe();
                break;
            case UpdateOutcome::ProductRunning:
                // With the record restored, the next probe finds the offer still new and makes it
                // again.
                WriteReAskSecondsLast(reAskBefore);
                WriteStampOriginal(stampBefore);
                break;
            case UpdateOutcome::NotUpdated:
                break;
        }
    }
    TraceProcessLine({"==== PerformShot-2 ===="});
}

// A requested check that found nothing due says why.
void ReportNothingDue(int32_t code, const std::string& reason, const std::string& fetchError) {
    const bool testMode = CheckTestMode(false);
    std::string systemText;
    const bool connected = InternetConnected(systemText);
    TraceProcessLine({"TestMode=", BoolText(testMode), " InternetConnected=", BoolText(connected)});
    // The code lets the rollout verdicts Halted and NotYetOffered through to the messages below.
    const ShotReport report = ShotReportFor(testMode, connected, fetchError, code);
    if (report == ShotReport::NoConnection)
        return ShowUpdateError(kBoxWithHeading, NoConnectionText(AutoUpdateMessage(2), systemText));
    if (report == ShotReport::FetchError) return ShowUpdateError(kBoxWithHeading, fetchError);
    // Nothing due, or the staged rollout's verdict.
    const std::string text =
        report == ShotReport::NothingDue
            ? AutoUpdateMessage(21)
            : ReplaceProgName(AutoUpdateMessage(report == ShotReport::Halted ? 25 : 26), ProgramNameOriginal());
    // Halted uses message 25 and NotYetOffered uses 26, each with the product name put in first.
    ShowUpdateNotice(kBoxPlain, NothingDueText(text, DeveloperMode(), code, reason));
}

}  // namespace

bool ProbeArmed() { return g_probeArmed; }

int ShotTimeStatus() {
    int status = ShotNone;
    const bool requested = AgentCycleRequested();
    // The plan is noted even when no probe is due, so the log shows when the next one comes.
    if (g_probeArmed || requested) {
        const ShotClock clock = CurrentShotClock(requested);
        NoteProbePlan(ShotPlanFor(clock));
        status = ShotStatusFor(clock);
    }
    // The request is cleared on every call, so it is used up by this tick whatever the status.
    SetAgentCycleRequested(false);
    return status;
}

void AskCheckNow(int& status) {
    const bool testMode = CheckTestMode(true);
    const std::string base = testMode ? TestModeFolder() : RunPackage().UpdateUrl();
    const std::string question = CheckQuestionText(base, AutoUpdateMessage(22), AutoUpdateMessage(23),
                                                   AutoUpdateMessage(24), testMode, ProgramNameOriginal());
    // A No from the user sets the status to ShotNone, and RunAgentShot then skips PerformShot.
    if (!AskUpdateQuestion(kBoxPlain, question)) status = ShotNone;
}

void PerformShot() {
    TraceProcessLine({"Fire  ", ReadableTimeText(NowSeconds())});
    CheckTestMode(true);
    SetAgentActivity(AgentChecking);
    std::string fetchError;
    // Cleared before the fetch so that RecordProbeOutcome sees only this fetch's refusal.
    ClearHttpRefusal();
    const bool fetched = FetchInfoFile(fetchError);
    // The probe time is taken after the fetch and written before RecordProbeOutcome, which reads
    // the stored state back.
    const int64_t probed = NowSeconds();
    WriteProbeSecondsLast(probed);
    RecordProbeOutcome(fetched, probed);

    int32_t code = 0;
    std::string reason;
    const bool eligible = GetOkToPerformAU(fetched, code, reason);
    if (eligible) PerformEligibleShot();

    if (AgentTestCycleState() == TestCycleServing) {
        // Pauses before hiding the window so the last progress of a served test cycle stays
        // visible.
        WaitMs(0, kRequestedCheckEndMs);
        HideMainWindow();
        if (!eligible) ReportNothingDue(code, reason, fetchError);
    }
}

bool JustDownloadInfoFile() {
    std::string error;
    return FetchInfoFile(error);
}

void RunAgentShot() {
    CheckTestMode(false);
    int status = ShotTimeStatus();
    TraceProcessLine({"ShotTimeStatus=", IntToStr(status)});
    // Disarmed before the question, so timed probes stay off even when the user declines.
    if (status == ShotProbeOnce) g_probeArmed = false;
    // status >= ShotProbe covers both ShotProbe and ShotProbeOnce.
    if (status >= ShotProbe && (AgentTestCycleState() == TestCycleServing || AskBeforeCheck())) AskCheckNow(status);
    if (status >= ShotProbe) PerformShot();
}

}  // namespace kv
