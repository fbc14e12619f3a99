// PerformAutoUpdate: the update cycle, from the questions to the restart
// of the product.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "autoupdate/agent_download.h"
#include "autoupdate/agent_trace.h"
#include "autoupdate/product_control_win.h"
#include "autoupdate/update_boxes_win.h"
#include "autoupdate/update_cycle.h"
#include "package/agent_settings.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "setup/stub_setup.h"
#include "setup/temp_folder.h"
#include "util/files/delete_files.h"
#include "util/files/file_exists.h"
#include "util/process/process.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "vars/folder_vars.h"
#include "vars/folder_vars_win.h"
#include "window/agent_notify.h"
#include "window/agent_state.h"
#include "window/main_window.h"
#include "window/private_messages.h"

namespace kv {
namespace {

// Let the box go before the next step shows anything.
constexpr int64_t kAfterDownloadQuestionMs = 500;
constexpr int64_t kAfterInstallQuestionMs = 100;

void Mark(int n) { TraceLine(UpdateMarkLine(GetCurrentProcessId(), n)); }

UpdateQuestionTexts LoadTexts() {
    return {AutoUpdateMessage(11), AutoUpdateMessage(12), AutoUpdateMessage(13), AutoUpdateMessage(14),
            AutoUpdateMessage(15), AutoUpdateMessage(16), AutoUpdateMessage(17), AutoUpdateMessage(18),
            AutoUpdateMessage(19), AutoUpdateMessage(20)};
}

// True when the cycle goes on. A question that was put is given time to
// go before anything else shows.
bool PutQuestion(UpdatePrompt prompt, const std::string& text, int64_t afterMs) {
    bool proceed = true;
    switch (prompt) {
        case UpdatePrompt::None:
            return true;
        case UpdatePrompt::Notice:
            ShowUpdateNotice(kBoxNoClose, text);
            break;
        case UpdatePrompt::Ask:
            proceed = AskUpdateQuestion(kBoxWithHeading, text);
            break;
    }
    WaitMs(0, afterMs);
    return proceed;
}

// The stored update setup: where the download put it.
std::string UpdateSetupFile() { return AgentFolderFile(NameOfUpdateFile()); }

// The product asked to end is still there: its files stay in use, so the
// update does not run. The download goes and the offer stands.
UpdateOutcome KeepRunningProduct(const std::string& shownPath) {
    TraceProcessLine({"product still running, update not run: ", shownPath});
    LogLine("Shut Down Process() - the product is still running: " + shownPath);
    DeleteAgentDownload(UpdateSetupFile());
    // A window that has gone ends the agent's run: nobody reads a box.
    if (!MainWindowEnded()) ShowUpdateNotice(kBoxPlain, ProductStillRunningText);
    return UpdateOutcome::ProductRunning;
}

// The steps from the shut-down on; the download has been accepted.
// `held` keeps the checked update setup from changing until the engine
// has started from it.
UpdateOutcome InstallUpdate(const UpdateQuestionTexts& texts, bool requested, std::unique_ptr<ByteSource> held) {
    Mark(7);
    SetInstallFolders(TargetDir(), SharedDir(), AuxiliaryDir());
    const std::string processPath = ExpandVariables(Utf8FromAnsi(RunningProcess()), "\\", true, true);
    // The path in the lines and boxes.
    const std::string shownPath = PathForText(processPath);
    const bool wasRunning = IsProcessRunning(processPath);

    const std::string methodText = ShutDownMethod();
    const ShutDownKind method = ParseShutDownMethod(methodText);
    LogLine(Concat({"Shut Down Process() - START  (", shownPath, ")  Method: ", methodText}));
    if (method == ShutDownKind::AskToClose) AskProductClosed(processPath, CloseProductText(texts, shownPath));
    Mark(8);
    const bool gone = ApplyShutDownMethod(processPath, method, ProductEndWaitMsFor(method));
    Mark(9);
    LogLine("Shut Down Process() - END");
    if (!gone && UpdateNeedsProductGone(method)) {
        // Let go of the setup first: a held file cannot be deleted.
        held.reset();
        return KeepRunningProduct(shownPath);
    }
    const bool restart = RestartProcess() && ShutDownByAgent(wasRunning, !gone);

    const std::string setupFile = UpdateSetupFile();
    const std::string arguments = OriginalInfoArgument(InfoFilePath());
    SetAgentActivity(AgentUpdating);
    PostNotify(NotifyUpdateRun, NotifyBefore);
    Mark(10);
    bool result = false;
    {
        // The folder the update is extracted into, made afresh for this
        // cycle and removed at the end of the setup's run.
        const ScopedTempFolder tempFolder = MakeSetupTempFolder();
        result = ExtractAndRunEngine(tempFolder.Path(), setupFile, Trim(RunPackage().AgentExeName()),
                                     !BackgroundUpdate(), arguments);
    }
    held.reset();
    Mark(11);
    PostNotify(NotifyUpdateRun, NotifyAfter);

    if (result) WriteVersionOriginal(VersionNew());
    DeleteAgentDownload(setupFile);

    bool restartAnswer = true;
    switch (FinishPromptFor(result, InformFinish(), requested, restart)) {
        case FinishPrompt::None:
            break;
        case FinishPrompt::Notice:
            ShowUpdateNotice(kBoxPlain, FinishText(texts, ProgramNameNew()));
            break;
        case FinishPrompt::AskRestart:
            restartAnswer = AskUpdateQuestion(kBoxPlain, FinishAndRestartText(texts, ProgramNameNew()));
            break;
    }
    Mark(12);
    TraceLine(RestartDecisionLine(restart, restartAnswer, shownPath));
    // Also after a failed setup: the product the agent stopped comes back.
    if (restart && restartAnswer) RestartProduct(processPath);
    return result ? UpdateOutcome::Updated : UpdateOutcome::NotUpdated;
}

UpdateOutcome RunCycle() {
    Mark(5);
    const UpdateQuestionTexts texts = LoadTexts();
    const bool requested = AgentTestCycleState() == TestCycleServing;
    const std::string programName = ProgramNameNew();

    const bool downloadForced = RequestConfirmationBeforeDownloadForce();
    if (!PutQuestion(PromptFor(RequestConfirmationBeforeDownload(), downloadForced, requested),
                     DownloadQuestionText(texts, RequestConfirmationBeforeInstall(), downloadForced, programName),
                     kAfterDownloadQuestionMs))
        return UpdateOutcome::NotUpdated;

    Mark(6);
    SetAgentActivity(AgentDownloading);
    PostNotify(NotifyFileDownload, NotifyBefore);
    std::string error;
    std::unique_ptr<ByteSource> held;
    const bool fetched = DownloadFileAU(DownloadURL_UPDATE(), NameOfUpdateFile(), AgentFile::Setup, error, held);
    PostNotify(NotifyFileDownload, NotifyAfter);
    if (!fetched) return UpdateOutcome::NotUpdated;

    const bool installForced = RequestConfirmationBeforeInstallForce();
    if (!PutQuestion(PromptFor(RequestConfirmationBeforeInstall(), installForced, requested),
                     InstallQuestionText(texts, installForced, programName), kAfterInstallQuestionMs)) {
        // Declined: nothing of the update stays behind in the agent folder.
        held.reset();
        DeleteAgentDownload(UpdateSetupFile());
        return UpdateOutcome::NotUpdated;
    }
    return InstallUpdate(texts, requested, std::move(held));
}

}  // namespace

UpdateOutcome PerformAutoUpdate() {
    LogLine("PerformAutoUpdate() - START");
    Mark(4);
    UpdateOutcome outcome = UpdateOutcome::NotUpdated;
    if (!DownloadURL_UPDATE().empty() && !NameOfUpdateFile().empty()) outcome = RunCycle();
    Mark(13);
    LogLine("PerformAutoUpdate() - END    Result=" + BoolText(outcome == UpdateOutcome::Updated));
    return outcome;
}

}  // namespace kv
