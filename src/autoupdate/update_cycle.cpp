/*
 * Builds the update cycle's texts from the message texts s11 to s20 by replacing PROG_NAME, picks
 * how each question and the finish are shown, maps shut-down texts to kinds and wait times, and
 * forms the trace and command lines. The Windows cycle calls these in order: the download
 * question, the install question, the shut-down wait, the finish prompt and the restart.
 */
#include "autoupdate/update_cycle.h"

#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {

std::string ReplaceProgName(const std::string& text, const std::string& programName) {
    return ReplaceText(text, "PROG_NAME", programName, 0, 0, false);
}

std::string DownloadQuestionText(const UpdateQuestionTexts& t, bool confirmBeforeInstall, bool downloadForced,
                                 const std::string& programName) {
    // For example, a confirmation before the install with a forced download picks s19, and neither
    // picks s12.
    const std::string& second = confirmBeforeInstall ? (downloadForced ? t.s19 : t.s13)
                                                     : (downloadForced ? t.s18 : t.s12);
    return ReplaceProgName(t.s11 + second, programName);
}

std::string InstallQuestionText(const UpdateQuestionTexts& t, bool installForced, const std::string& programName) {
    return ReplaceProgName(installForced ? t.s20 : t.s14, programName);
}

std::string CloseProductText(const UpdateQuestionTexts& t, const std::string& processPath) {
    // Quotes are dropped before the file name is taken, so a quoted C:\App\app.exe yields app.exe.
    return ReplaceProgName(t.s15, ExtractFileName(Unquote(processPath, false)));
}

std::string FinishText(const UpdateQuestionTexts& t, const std::string& programName) {
    return ReplaceProgName(t.s16, programName);
}

std::string FinishAndRestartText(const UpdateQuestionTexts& t, const std::string& programName) {
    // s17 is appended after the replacement, so any PROG_NAME in it stays as written.
    return FinishText(t, programName) + t.s17;
}

UpdatePrompt PromptFor(bool ask, bool forced, bool requested) {
    // A requested check asks nothing even when confirmation is on, and forced turns the question
    // into a notice that cannot stop the cycle.
    if (!ask || requested) return UpdatePrompt::None;
    return forced ? UpdatePrompt::Notice : UpdatePrompt::Ask;
}

FinishPrompt FinishPromptFor(bool succeeded, bool informFinish, bool requested, bool restart) {
    // A failed update shows nothing, and a requested check informs even with InformFinish off.
    if (!succeeded || !(informFinish || requested)) return FinishPrompt::None;
    return restart ? FinishPrompt::AskRestart : FinishPrompt::Notice;
}

ShutDownKind ParseShutDownMethod(const std::string& text) {
    // In the order of the kinds.
    static const char* const kMethods[] = {ShutDownByMessageBox, ShutDownByClose, ShutDownByQuit, ShutDownByTerminate,
                                           ShutDownNever};
    static_assert(sizeof(kMethods) / sizeof(kMethods[0]) == size_t(ShutDownKind::Unknown), "one text for each kind");
    // An unmatched text runs past the whole table, leaving kind at the count of texts, which is
    // Unknown; the static_assert keeps the table and the enum in step.
    int kind = 0;
    for (const char* method : kMethods) {
        if (text == method) break;
        ++kind;
    }
    return ShutDownKind(kind);
}

uint32_t ProductEndWaitMsFor(ShutDownKind method) {
    // Checked first because UpdateNeedsProductGone is false both here and for Unknown: this gives
    // 0 ms, while Unknown gets 1000 ms.
    if (method == ShutDownKind::DontShutDown) return 0;
    return UpdateNeedsProductGone(method) ? ProductEndDeadlineMs : ProductEndWaitMs;
}

bool UpdateNeedsProductGone(ShutDownKind method) {
    switch (method) {
        case ShutDownKind::AskToClose:
        case ShutDownKind::Close:
        case ShutDownKind::Quit:
        case ShutDownKind::Terminate:
            return true;
        case ShutDownKind::DontShutDown:
        case ShutDownKind::Unknown:
            return false;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

bool ShutDownByAgent(bool wasRunning, bool runsNow) { return wasRunning && !runsNow; }

namespace {

std::string MarkLine(uint32_t pid, const char* cycle, int n) {
    // For example, pid 1234 with n 4 gives "1234 ==== PerformAutoUpdate-4 ====".
    return Concat({IntToStr(pid), " ==== ", cycle, "-", IntToStr(n), " ===="});
}

}  // namespace

std::string UpdateMarkLine(uint32_t pid, int n) { return MarkLine(pid, "PerformAutoUpdate", n); }

std::string InformMarkLine(uint32_t pid, int n) { return MarkLine(pid, "PerformAutoInform", n); }

std::string RestartDecisionLine(bool restart, bool restartAnswer, const std::string& processPath) {
    return Concat({BoolText(restart), " ", BoolText(restartAnswer), " >", processPath, "<"});
}

std::string OriginalInfoArgument(const std::string& infoFilePath) {
    return Concat({"/OriginalInfoFile=\"", infoFilePath, "\""});
}

std::string ProductProgram(const std::string& processPath) { return Unquote(processPath, false); }

std::string AgentRestartCommandLine(const std::string& agentProgram, const std::string& overrideList) {
    // The override list follows /TRANSIENT= directly, with no space between them.
    return Concat({"\"", agentProgram, "\"", AgentRestartSwitches, overrideList});
}

// A zero or negative countdown is no time limit, so the restart is allowed.
bool AgentRestartAllowed(int32_t shutdownCountdown) { return shutdownCountdown <= 0; }

}  // namespace kv
