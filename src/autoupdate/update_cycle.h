#pragma once
// The update cycle: questions, download, shut-down of the product, the
// setup's run, the version record, the finish notice and the product's
// restart. Main thread only. Its rules that need no window, file or
// process (which question is put and how, the texts of the questions, the
// shut-down methods, the finish notice, and the command lines the cycle
// and the agent's restart start) are portable.
#include <cstdint>
#include <string>

namespace kv {

// How an update cycle ended.
enum class UpdateOutcome {
    Updated,         // the update setup ran successfully
    NotUpdated,      // declined, not fetched, or the setup failed
    ProductRunning,  // the product did not end when asked: nothing ran, the offer stands
};

// Runs the update cycle.
UpdateOutcome PerformAutoUpdate();

// ---- Texts --------------------------------------------------------------------

// Every "PROG_NAME" (exact case) replaced by the product name.
std::string ReplaceProgName(const std::string& text, const std::string& programName);

// The agent's message texts the questions are made of (s11 to s20).
struct UpdateQuestionTexts {
    std::string s11, s12, s13, s14, s15, s16, s17, s18, s19, s20;
};

// The question before the download: s11, then s13 when a confirmation
// before the install follows, else s12; with the forced download notice
// s19 and s18 take their places. PROG_NAME replaced.
std::string DownloadQuestionText(const UpdateQuestionTexts& t, bool confirmBeforeInstall, bool downloadForced,
                                 const std::string& programName);
// The question before the install: s14, or s20 when forced; PROG_NAME
// replaced.
std::string InstallQuestionText(const UpdateQuestionTexts& t, bool installForced, const std::string& programName);
// The request to close the product: s15 with PROG_NAME replaced by the
// file-name part of the product's path (enclosing double quotes dropped).
std::string CloseProductText(const UpdateQuestionTexts& t, const std::string& processPath);
// The finish notice: s16 with PROG_NAME replaced. The restart question
// adds s17 as it stands.
std::string FinishText(const UpdateQuestionTexts& t, const std::string& programName);
std::string FinishAndRestartText(const UpdateQuestionTexts& t, const std::string& programName);

// ---- Questions -----------------------------------------------------------------

// How a question before the download or the install is put.
enum class UpdatePrompt {
    None,    // not asked: the cycle goes on
    Notice,  // the attention box without Close (mode 2): the cycle goes on whatever the user does
    Ask,     // the confirmation box with its heading (mode 0): No ends the cycle
};

// `ask`: the confirmation setting; `forced`: its Force setting;
// `requested`: a check that another program requested (test-cycle state
// 1), which asks nothing.
UpdatePrompt PromptFor(bool ask, bool forced, bool requested);

// How the end of the cycle is told.
enum class FinishPrompt {
    None,        // nothing is shown
    Notice,      // the attention box (mode 1) with the finish text
    AskRestart,  // the confirmation box (mode 1): finish text + s17; No keeps the product stopped
};

// Told only after a successful update, when InformFinish is on or the
// check was requested; the question when the product is to be restarted.
FinishPrompt FinishPromptFor(bool succeeded, bool informFinish, bool requested, bool restart);

// ---- Shut-down -----------------------------------------------------------------

// The exact texts of ShutDownMethod (case-sensitive).
constexpr const char* ShutDownByMessageBox = "Issue a Message Box";
constexpr const char* ShutDownByClose = "Using WM_CLOSE";
constexpr const char* ShutDownByQuit = "Using WM_QUIT";
constexpr const char* ShutDownByTerminate = "Using Terminate Process";
constexpr const char* ShutDownNever = "Don't Shut Down";

// The kinds of the texts above, in their order.
enum class ShutDownKind {
    AskToClose,    // ask the user again and again until the product has ended
    Close,         // post WM_CLOSE to its main window
    Quit,          // post WM_QUIT to its main window
    Terminate,     // terminate its process with exit code 0
    DontShutDown,  // nothing, and no wait
    Unknown,       // any other text: nothing, but the wait
};

ShutDownKind ParseShutDownMethod(const std::string& text);

// How long the cycle waits at most for the product to end after the
// method: ProductEndDeadlineMs after a method meant to end it (long enough
// for a product that asks its user to save his work), ProductEndWaitMs
// after an unknown text, which asks nothing of the product, and 0 (no
// wait) for "Don't Shut Down".
constexpr uint32_t ProductEndDeadlineMs = 60000;
constexpr uint32_t ProductEndWaitMs = 1000;
uint32_t ProductEndWaitMsFor(ShutDownKind method);

// A method meant to end the product (the message box, close, quit,
// terminate): the update runs only once the product has gone. A product
// still running at the deadline keeps its files; the update is not run.
bool UpdateNeedsProductGone(ShutDownKind method);

// Shown in the finish notice's place when the product did not end.
constexpr const char* ProductStillRunningText = "the product is still running; the update will be offered again";

// The agent shut the product down: it ran before and runs no more.
bool ShutDownByAgent(bool wasRunning, bool runsNow);

// ---- Trace and run log lines -----------------------------------------------------

// "<pid> ==== PerformAutoUpdate-<n> ====" and its inform twin.
std::string UpdateMarkLine(uint32_t pid, int n);
std::string InformMarkLine(uint32_t pid, int n);
// The restart decision: "TRUE FALSE >C:\App\app.exe<".
std::string RestartDecisionLine(bool restart, bool restartAnswer, const std::string& processPath);

// ---- Command lines ---------------------------------------------------------------

// What the update setup's engine is told of the installed product's
// update information: /OriginalInfoFile="<path>".
std::string OriginalInfoArgument(const std::string& infoFilePath);

// The product's program to start again: the path, trimmed, without
// enclosing double quotes (the process start takes full paths only, so
// that a bare name is never looked for along the search path).
std::string ProductProgram(const std::string& processPath);

// The switches of the restarted agent: a new X_ copy after a 10 s wait,
// given this run's override list.
constexpr const char* AgentRestartSwitches = " /_ZZ=99 /WAIT=10 /TRANSIENT=";
// The quoted program, then the switches and the override list.
std::string AgentRestartCommandLine(const std::string& agentProgram, const std::string& overrideList);
// An agent started for a limited time (a positive shutdown countdown)
// does not restart itself.
bool AgentRestartAllowed(int32_t shutdownCountdown);

}  // namespace kv
